// Game definitions: parser, linker and the definition tables.
#pragma once

void InitGameData();
int  DefsLoadAll(int full);
void RegisterBuildingKindHandlers();
void FinishBuildingTypes();
void DefsFree();
