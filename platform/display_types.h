// Handles and records shared by the handset's display calls (the game-API frame
// buffer and the GDI calls of the "GDI" render mode).
#pragma once

#include "platform/types.h"

using HWND = HANDLE;
using HDC = HANDLE;
using HBITMAP = HANDLE;
using HGDIOBJ = HANDLE;
