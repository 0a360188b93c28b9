#include "game/screens/screen_factory.h"

#include "game/screens/career_select_screen.h"

ScreenFactory DefaultScreenFactory() { return ScreenFactory{RunCareerSelect, nullptr, nullptr}; }

ScreenFactory screenFactory = DefaultScreenFactory();
