// Between the window layer and the message queue (not for the game): what the
// process was told from outside (a second start asking for the front, the
// system asking the program to end) turned into messages on the window thread.
#pragma once

// Installs the handlers for SIGINT, SIGTERM (the system closes the window)
// and SIGUSR1 (another start asks for the front).
void InstallWindowSignals();
// Posts WM_CLOSE for a termination request and runs the foreground hook for a
// front request; called by GetMessageW and PeekMessageW.
void DeliverWindowSignals();
