// The player's settings as "setup.dat" keeps them (world/setup.h reads and writes the file).
// Local to this peer: the sound, music and film players read them, the simulation never does.
#pragma once
#include <cstdint>

enum { SETUP_BLOCK_SIZE = 88 };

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
