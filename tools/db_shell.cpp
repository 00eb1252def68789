#include "tools/databuild.h"

int DbBuildShell() { return 0; }
