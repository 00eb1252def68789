// The film player: one film at a time, full screen, as the menu step callback; its sound streams
// from a thread of its own and drives the picture's clock.
#pragma once
#include <cstdint>

#include "engine/video.h"

// Settable end handler of the next film: made the menu step callback and called when the film
// ends (cleared then). Null: VideoFinish returns 1.
typedef int (*VideoEndFn)();
extern VideoEndFn gVideoEndCallback;

void AviLibExit();
// Starts a film ("intro\LOGO.AVI") from "res\" of the data folder, else of the source folder;
// subtitle names a UTF-16 text of the banks or null; letterbox rows stay black above and below.
// A film that cannot be opened shows start-up text 11 with its name and ends at once (the end
// handler then runs). Returns 0.
int  VideoPlayFile(const char* name, const char* subtitle, int letterbox, int skippable);
int  VideoFrameLoop();            // the menu step while a film plays: 0 while it runs
int  VideoFinish();               // 1, or 0 after handing over to the end handler
int  VideoPlayIntro();
int  VideoIntroEnd();
int  VideoTitleCallback();
int  VideoIsPlaying();
