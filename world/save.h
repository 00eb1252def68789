// Save games ("save\<name>.sav"), planet state files ("save\temp\save%02d.dat") and the
// hooks through which the layers above the simulation write and read their own blocks.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    SAVE_NAME_MAX      = 31,
    SAVE_VERSION       = 5,
    SESSION_BLOCK_SIZE = 1623,
    PLANET_BLOCKS      = 53,
};

// Blocks and fields owned above the simulation (the view, the front end, the network layer).
// Unset hooks: the block is written zero-filled at its size and read back and dropped.
enum {
    SAVE_HOOK_SELECTED,      // planet block 4: selected building and 4 reserved bytes
    SAVE_HOOK_FOCUS,         // planet block 5
    SAVE_HOOK_MOUSE,         // planet block 6
    SAVE_HOOK_BOOKMARKS,     // planet block 53
    SAVE_HOOK_LOG_TEXT,      // save block 13 (UTF-16 lines)
    SAVE_HOOK_LOG_TIMES,     // save block 14
    SAVE_HOOK_LOG_COLOURS,   // save block 15
    SAVE_HOOK_NOTICE_TIMES,  // save block 17
    SAVE_HOOK_ADVISOR_TIME,  // save block 18
    SAVE_HOOK_SESSION,       // the upper layers' fields inside the 1623-byte session block
    SAVE_HOOKS
};

struct SaveBlockHook {
    uint32_t size;                                     // raw size of the block
    void (*pack)(uint8_t* out);                        // writes the block's bytes (for the
                                                       // session hook: its own fields only)
    int  (*check)(const uint8_t* in, const char** why);   // 0 good
    void (*commit)(const uint8_t* in);                 // takes the checked bytes over
};
extern SaveBlockHook gSaveHooks[SAVE_HOOKS];
void SaveHookInstall(int hook, const SaveBlockHook& h);
// The view's planet blocks against the file's own world, set by the view: called while the
// file's units, buildings and control groups (block 3) stand in the live tables and gLocalSide
// is the file's; selected is block 4, focus block 5. 0 good.
extern int (*gPlanetViewCheck)(const uint8_t* selected, const uint8_t* focus, const char** why);

// 1 when the name may become "save\<name>.sav": not empty, at most 31 characters, no
// separator, no "..", no leading '.', no drive or device name, no control character.
int SaveNameCheck(const char* name, const char** why);

int SavePlanetState(int planet);   // 1 written, 0 failed (the planet's old file stays)
int LoadPlanetState(int planet);   // 1 read, 0 refused (the running world stays as it was)
int SaveGame(const char* name);    // 1 written, 0 failed (the old save stays)
int LoadGame(const char* name);    // 1 loaded, 0 refused (the running game stays as it was)

// Why the last save or load failed, for the message the player sees.
extern char gSaveError[256];

// The planet file of a planet in the temp folder; 0 for a planet outside 0..31.
int PlanetFileName(int planet, char* out, size_t cap);
// Reads and checks a planet state file held in memory, changing nothing: 0 good, else 1.
int PlanetFileCheck(const uint8_t* data, size_t size);

// Reads and checks a whole save game held in memory, changing nothing: 0 good, else 1.
int SaveGameCheck(const uint8_t* data, size_t size);

// The session block, little-endian, as the save game holds it.
void SessionBlockPack(uint8_t out[SESSION_BLOCK_SIZE]);

// File access of the save code: whole files, written through a temporary file.
int SaveFileWrite(const char* name, const void* data, size_t size);      // 0 written
int SaveFileRead(const char* name, uint8_t** data, size_t* size);        // 0 read; MemFree it
