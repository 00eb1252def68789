#include "tools/databuild.h"

int DbBuildGfx() { return 0; }
