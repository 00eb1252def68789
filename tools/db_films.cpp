#include "tools/databuild.h"

int DbBuildFilms() { return 0; }
