// The credits: "info\CREDITS.TXT" scrolling up over their picture at 30 pixels a second until
// the text ends or a key or click, then fading out with the picture.
#pragma once
#include "frontend/frontend.h"

extern MenuScreen CreditsScreen;
int  MenuCredits();
// Opens the scroller on a UTF-16 text file of the banks with its per-frame hook.
int  ScrollTextStart(const char* file, MenuStepFn hook);
int  ScrollTextFrame();
void CreditsDraw(MenuItem* item);
// The scroller's state, for tests.
const char16_t* ScrollTextFirstLine();
int  ScrollTextPosition();
