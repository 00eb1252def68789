// Input library: keyboard and mouse events into two rings.
#pragma once
#include "platform/plat.h"

void InputOnMessage(const PlatMsg* msg);
int  KeyboardStart();
void KeyboardStop();
void MouseSetup(int width, int height);
void MouseStop();
void InputFlush();
