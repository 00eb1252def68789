/*
 * Empty loading steps: no table changes, and DefsLoadAll returns 0 for any argument.
 */
#include "defs/defs.h"

void InitGameData() {}
int DefsLoadAll(int) { return 0; }
void RegisterBuildingKindHandlers() {}
void FinishBuildingTypes() {}
void DefsFree() {}
