#include "engine/fonts.h"

void FontsLoadAll() {}
void FontsFree() {}
