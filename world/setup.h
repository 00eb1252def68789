// The settings file "setup.dat" (version tag, the packed settings block, the lobby's name
// histories) and the save folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { VERSION_TAG_SIZE = 40, SETUP_BLOCK_SIZE = 88 };

#pragma pack(push, 1)
struct SetupBlock {
    int32_t displayMode;      // 0 640x480, 1 800x600, 2 1024x768
    int32_t musicOn;
    int32_t effectsOn;
    int32_t effectsVolume;    // percent
    int32_t musicVolume;      // percent, also the films' sound
    int32_t flags;            // bit 0: target markers of the selected object shown
    char    playerName[32];
    char    gameName[32];
};
#pragma pack(pop)
static_assert(sizeof(SetupBlock) == SETUP_BLOCK_SIZE);

extern SetupBlock gSetup;

// The 40-byte tag of version 1..5 (5 is current).
void VersionTagMake(int version, uint8_t out[VERSION_TAG_SIZE]);

int  SetupSave();           // 1 on success, 0 when the file cannot be written
int  SetupLoad();           // 1 on success, 0 on failure
void SetupDefaults();
void SaveFoldersCreate();
void TempFolderClear();
