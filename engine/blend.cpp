#include "engine/blend.h"

void BlendTablesInit() {}
void BlendTablesFree() {}
