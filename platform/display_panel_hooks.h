// Call counting between the display calls and the panel (not for the game).
#pragma once

void PanelNoteOpen();
void PanelNoteClose();
void PanelNoteBeginDraw();
void PanelNoteEndDraw();
void PanelNoteBlit();
