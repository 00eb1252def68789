// Bitmap fonts.
#pragma once

void FontsLoadAll();
void FontsFree();
