#include "engine/graphics/font.h"

#include <cstdlib>
#include <cstring>

Font::Font() { std::memset(header, 0, sizeof header); }

Font::~Font() { std::free(strip); }

int Font::Load(ByteStream*) { return -1; }

int Font::DrawTextFast(int, int, DWORD, const WCHAR*) { return 0; }

int Font::DrawText(int, int, DWORD, const WCHAR*, BYTE, const Rect*) { return 0; }

int Font::DrawTextTurned(int, int, DWORD, const WCHAR*, BYTE, const Rect*) { return 0; }
