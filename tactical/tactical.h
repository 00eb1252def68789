// Tactical assault mode: entry and leave, its frame. The outcome goes back through the
// transfer list and the building's strength; the program above sets the two hooks.
#pragma once

void TacFrame();
void TacMarkAllDirty();
void TacEnter();
void TacTablesInit();
void TacLeave();
int  TacDefenderRace();
void TacSetBankBases();   // the bank bases of the tactical numbering
// The end of the battle (the program's AssaultFinish), and the message of a refused assault.
extern int  (*gTacFinishHook)();
extern void (*gTacRefusedHook)(const char* message);
