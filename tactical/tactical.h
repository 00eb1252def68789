// Tactical assault mode: entry and leave, its frame, its blend tables, and the rebuild of the
// main view's tables afterwards.
#pragma once

void TacFrame();
void TacMarkAllDirty();
void TacEnter();
void TacTablesInit();
void TacLeave();
