// The settings file "setup.dat" (version tag, the packed settings block, the lobby's name
// histories) and the save folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/settings.h"

enum { VERSION_TAG_SIZE = 40 };

// The settings block itself (gSetup) is engine/settings.h: the sound, music and film players read it.

// The 40-byte tag of version 1..5 (5 is current).
void VersionTagMake(int version, uint8_t out[VERSION_TAG_SIZE]);

// One packed block: u32 packed size, u32 raw size, the stream. 0 on success, 1 on failure.
int  SetupWriteBlock(const void* data, uint32_t rawSize, FILE* f);
int  SetupReadBlock(void* data, uint32_t expectedSize, FILE* f);

void SaveFoldersCreate();
void TempFolderClear();
