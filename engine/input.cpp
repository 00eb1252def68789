#include "engine/input.h"

void InputOnMessage(const PlatMsg*) {}
int KeyboardStart() { return 0; }
void KeyboardStop() {}
void MouseSetup(int, int) {}
void MouseStop() {}
void InputFlush() {}
