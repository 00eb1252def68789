#include "tools/databuild.h"

int DbBuildDefs() { return 0; }
