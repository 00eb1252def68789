#include "tools/databuild.h"

int DbBuildSound() { return 0; }
