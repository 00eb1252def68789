// The demo data builder: every writer adds what it makes to the pending banks or as loose
// files; the bank pairs are written once all writers ran. Tests use the same writers to make
// their fixtures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> DbBytes;

// Output folder of the current run ("" while no run is open).
extern std::string gDbOutDir;
extern std::string gDbSeedDir;   // fuzz seeds folder, "" when seeds are not wanted

// Adds an entry to the pending bank (base name "vl" unless given); pack = LZW-pack it.
void DbBankAdd(const char* name, const void* data, size_t size, bool pack, const char* bank = "vl");
inline void DbBankAdd(const char* name, const DbBytes& b, bool pack, const char* bank = "vl") {
    DbBankAdd(name, b.data(), b.size(), pack, bank);
}
// Writes a file outside the banks, relative to the output folder ('\' or '/' separators).
int  DbWriteLoose(const char* relPath, const void* data, size_t size);
// Keeps a fuzz seed for the fuzz target of that name.
void DbSeed(const char* fuzzer, const char* name, const void* data, size_t size);
// Writes every pending bank pair into the output folder and forgets them. 0 on success.
int  DbFlushBanks();
// Forgets the pending banks without writing them.
void DbReset();

// Little-endian appenders for the writers.
inline void DbPutU8(DbBytes& b, uint32_t v) { b.push_back(uint8_t(v)); }
inline void DbPutU16(DbBytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void DbPutU32(DbBytes& b, uint32_t v) { for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i))); }
inline void DbPutBytes(DbBytes& b, const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p); b.insert(b.end(), s, s + n);
}

// The writers, run in this order. Each returns 0 on success.
int DbBuildShell();     // start-up texts, settings file, loading images, splash
int DbBuildDefs();      // definition files and texts
int DbBuildGfx();       // sprite banks, tile sets, fonts, blend tables
int DbBuildMaps();      // planet and network maps
int DbBuildSound();     // sound.cfg, samples, menu sounds, ambient sets
int DbBuildFilms();     // films, subtitles, FLC animations, music tracks

// Runs every writer into dir (fuzz seeds into seedDir when not empty). 0 on success.
int DbBuildAll(const char* dir, const char* seedDir);
