// CD music tracks and their volume.
#pragma once
#include <cstdint>

int  MusicOpen();
void MusicStop();
void MusicClose();
intptr_t MusicOnNotify(uintptr_t wParam, intptr_t lParam);
