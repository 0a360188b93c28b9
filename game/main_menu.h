// The first screen of the front end. RunFrontEnd calls RunMainMenu once the
// splash pictures and the menu music are done and input capture is on; it
// returns when the player leaves the main menu, and the program then ends.
//
// The implementation (game/screens/main_menu_screen.cpp) builds the main menu
// screen (dialog 1000, "MainMenuScreen") on graphicsDevice and inputSource,
// runs it and deletes it.
#pragma once

void RunMainMenu();
