#include "tools/databuild.h"

int DbBuildMaps() { return 0; }
