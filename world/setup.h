// The version tag of "setup.dat" and the save games, and the save folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/settings.h"

enum { VERSION_TAG_SIZE = 40 };

// The settings block itself (gSetup) is engine/settings.h: the sound, music and film players read it.

// The 40-byte tag of version 1..5 (5 is current).
void VersionTagMake(int version, uint8_t out[VERSION_TAG_SIZE]);

// The packed blocks themselves: world/block.h (WriteBlock, ReadBlock).

void SaveFoldersCreate();
void TempFolderClear();
