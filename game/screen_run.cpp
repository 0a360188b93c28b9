#include "game/screen_run.h"

#include "engine/ui/dialog.h"
#include "game/screens/screen_log.h"

int RunScreen(Dialog* screen, int, const char* name) {
  NameScreenForLog(screen, name);
  const int result = screen->RunModal();
  NameScreenForLog(nullptr, nullptr);
  return result;
}
