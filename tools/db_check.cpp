// The data checker: everything of a data folder the game reads, through the game's own
// readers: the banks and every entry, the definitions with the linker, sound.cfg and its
// samples, the maps of the banks and of Maps/, the films and the music tracks. Failures by name.
#include "net/lobby.h"
#include "tools/databuild.h"
#include "defs/defs.h"
#include "defs/planets.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/flc.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/sound.h"
#include "engine/tiles.h"
#include "engine/wav.h"
#include "platform/plat.h"
#include "platform/plat_media.h"
#include "tactical/tac_draw.h"
#include "tactical/tac_panel.h"
#include "tactical/tac_rules.h"
#include "world/map.h"
#include "world/block.h"
#include "world/setup.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

// Wave files: the game's wave reader.
static int DbCheckWav(const char*, const uint8_t* data, size_t size, std::string* why) {
    int32_t bytes = 0;
    WaveFormatEx fmt;
    uint8_t* pcm = nullptr;
    int st = WaveLoadImage(data, uint32_t(size), &bytes, &fmt, &pcm);
    MemFree(pcm);
    if (st == 0) return 0;
    *why = WaveErrorText(st);
    return 1;
}

// FLC animations: the header and the first frame decoded.
static int DbCheckFlc(const char*, const uint8_t* data, size_t size, std::string* why) {
    FlcPlayer p{};
    int st = FlcOpen(data, uint32_t(size), &p);
    if (st == FLC_OK) {
        std::vector<uint8_t> frame(size_t(p.pixelCount > 0 ? p.pixelCount : 1));
        st = FlcNextFrame(&p, frame.data(), 0);
    }
    if (st == FLC_OK) return 0;
    *why = st == FLC_BAD_MAGIC ? "not an FLC animation" : st == FLC_BAD_DEPTH ? "not 8 bits a pixel"
         : st == FLC_BAD_HEADER ? "header cut short" : "the first frame is damaged";
    return 1;
}

// Samples are raw sound: only an empty one is of no use.
static int DbCheckSample(const char*, const uint8_t*, size_t size, std::string* why) {
    if (size) return 0;
    *why = "empty sample";
    return 1;
}

// A whole map as the game's map reader checks it, and the tile set it names.
static int DbCheckMapImage(const uint8_t* data, size_t size, std::string* why) {
    MapInfo info{};
    if (MapCheck(data, size) != 0) { *why = MapLastError(); return 1; }
    MapLoadInfoFromMemory(&info, data, size);
    char tileSet[17];
    memcpy(tileSet, info.tileSetName, 16);
    tileSet[16] = 0;
    if (!tileSet[0]) return 0;
    if (!ResBankFind(tileSet)) { *why = std::string("its tile set ") + tileSet + " is not in the banks"; return 1; }
    return 0;
}

static int DbCheckBankMap(const char* name, const uint8_t*, size_t, std::string* why) {
    // Through the file reader the game uses: folder and name apart, version 2 required.
    std::string n = name, folder;
    size_t cut = n.rfind('\\');
    if (cut != std::string::npos) { folder = n.substr(0, cut + 1); n = n.substr(cut + 1); }
    char tileSet[32] = {0};
    int maxTile = 0;
    int rc = MapCheckFile(folder.c_str(), n.c_str(), tileSet, &maxTile);
    if (rc < 0) { *why = MapLastError(); return 1; }
    if (rc == 0) { *why = "unreadable"; return 1; }
    if (tileSet[0] && !ResBankFind(tileSet)) { *why = std::string("its tile set ") + tileSet + " is not in the banks"; return 1; }
    uint32_t size = ResSize(tileSet);
    int tiles = size >= TILESET_PALETTE_BYTES + TILESET_TILE_BYTES ? int((size - TILESET_PALETTE_BYTES) / TILESET_TILE_BYTES) : 0;
    if (tileSet[0] && maxTile >= tiles) {
        *why = "it uses tile " + std::to_string(maxTile) + " but tile set " + tileSet + " holds " + std::to_string(tiles);
        return 1;
    }
    return 0;
}

// The assault's scenarios are parsed whole, with the interior map, tile set and portraits
// they name taken from the open banks; the interior maps alone get the map checks.
static int DbCheckTacScenario(const char* name, const uint8_t* data, size_t size, std::string* why) {
    if (TacScenarioParseText(name, data, size) == 0) return 0;
    *why = TacErrorText();
    return 1;
}
static int DbCheckTacMap(const char*, const uint8_t* data, size_t size, std::string* why) {
    const char* r = TacMapCheck(data, size);
    if (r) *why = r;
    return r ? 1 : 0;
}
static int DbCheckTacFog(const char* name, const uint8_t* data, size_t size, std::string* why) {
    const char* base = strrchr(name, '\\') ? strrchr(name, '\\') + 1 : name;
    const char* r = TacFogTableCheck(base, data, uint32_t(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    if (r) *why = r;
    return r ? 1 : 0;
}
static int DbTacRegister() {
    int r = DbCheckAddReader(".tac", DbCheckTacMap);
    for (const char* m : {"polalfa1.dat", "polalfa2.dat", "polalfa3.dat", "polalfax.dat"}) r += DbCheckAddReader(m, DbCheckTacFog);
    for (const char* e : {"tabprze1.dat", "tabprze2.dat"}) r += DbCheckAddReader(e, DbCheckTacFog);
    for (int sys = 0; sys < MAX_STAR_SYSTEMS; sys++)
        for (const char* side : {"l", "o"}) {
            char n[16];
            snprintf(n, sizeof n, "poz%d%s.dat", sys, side);
            r += DbCheckAddReader(n, DbCheckTacScenario);
        }
    return r;
}
static int sDbTacReg = DbTacRegister();

// The HUD reads its 41 pictures by name: each must be there, whole, and fit the panel.
static int DbCheckTacPanel() {
    int failed = 0;
    if (!ResBankFind("poz0l.dat") && !ResBankFind("poz0o.dat")) return 0;   // no assault in this data
    for (int i = 0; i < TAC_PANEL_IMAGES; i++) {
        char name[48];
        snprintf(name, sizeof name, "panelb\\%s.gfx", kTacPanelImageNames[i]);
        uint32_t size = 0;
        uint8_t* d = static_cast<uint8_t*>(ResLoad(name, &size));
        std::string why;
        if (!d) why = "missing";
        else if (DbCheckGfxImage(name, d, size, &why) == 0) {
            uint16_t wh[2];
            memcpy(wh, d, 4);
            if (wh[0] > TAC_PANEL_W || wh[1] > TAC_PANEL_H) why = "wider or taller than the panel";
        }
        if (d) MemFree(d);
        if (!why.empty()) { printf("%s: %s\n", name, why.c_str()); failed++; }
    }
    return failed;
}

static int sDbMoreReg = DbCheckAddReader(".wav", DbCheckWav) + DbCheckAddReader(".flc", DbCheckFlc) +
                        DbCheckAddReader(".smp", DbCheckSample) + DbCheckAddReader(".map", DbCheckBankMap);

static bool DbEndsWith(const char* name, const char* suffix) {
    size_t n = strlen(name), s = strlen(suffix);
    return n >= s && strcmp(name + n - s, suffix) == 0;   // bank names are lower-cased
}

// Names the raw index stores without a terminator (the reader cuts them at 51 characters).
static int DbCheckNames(const char* dir, const char* base) {
    std::string p = std::string(dir) + "/" + base + ".nam";
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return 0;
    int bad = 0;
    uint8_t e[64];
    long index = 0;
    while (fread(e, 1, 64, f) == 64) {
        if (!memchr(e, 0, 52)) {
            printf("%s.nam: entry %ld: name without its terminator (\"%.51s\")\n", base, index, (const char*)e);
            bad++;
        }
        index++;
    }
    long tail = ftell(f) % 64;
    if (tail) printf("%s.nam: %ld bytes after the last whole entry are ignored\n", base, tail);
    fclose(f);
    return bad;
}

// The definitions as the game loads them: both files from the banks, parsed, linked and
// checked for what a battle needs, and every planet's map present.
static int DbCheckDefinitions() {
    uint32_t initSize = 0, langSize = 0;
    void* init = ResLoad("init\\INIT.CFG", &initSize);
    if (!init) {
        printf("init\\INIT.CFG: %s\n", ResBankFind("init\\INIT.CFG") ? "damaged" : "missing from the banks");
        return 1;
    }
    void* lang = ResLoad("init\\INITLANG.CFG", &langSize);
    DefsClearTables();
    ResetGameTexts();
    int quiet = gDefsQuiet;
    gDefsQuiet = 1;
    int r = DefsLoadImages(init, initSize, lang, langSize);
    if (r == 0) r = DefsCheckPlayable();
    gDefsQuiet = quiet;
    MemFree(init);
    MemFree(lang);
    int failed = 0;
    if (r != 0) {
        printf("definitions: %s\n", gDefsError);
        failed++;
    } else {
        for (int32_t p = 1; p < gPlanetCount && p < NETGAME_PLANET; p++) {
            if (!DefsPlanetMapMissing(p)) continue;
            printf("definitions: the map %s%s of planet %d is missing\n", gPlanets[p].mapFolder, gPlanets[p].mapName, p);
            failed++;
        }
    }
    if (gDefsWarningCount) printf("definitions: %d warnings (%s)\n", gDefsWarningCount, gDefsLastWarning);
    DefsFree();
    return failed;
}

// sound.cfg through the game's reader, and every sample it names present in the banks.
static int DbCheckSoundConfig() {
    uint32_t size = 0;
    char* text = static_cast<char*>(ResLoad("sound.cfg", &size));
    if (!text) {
        if (ResBankFind("sound.cfg")) { printf("sound.cfg: damaged\n"); return 1; }
        return 0;   // the game runs silent without one
    }
    int n = SndReadConfig(text, size, 0);
    MemFree(text);
    int failed = 0;
    for (int i = 0; i < n; i++) {
        const SoundEffectDef* e = &gSoundEffects[i];
        if (!e->name[0] || ResBankFind(e->name)) continue;
        printf("sound.cfg: effect %d: sample %s is not in the banks\n", i, e->name);
        failed++;
    }
    gSoundEffectCount = 0;
    // Nothing was started (samples were not loaded); the call also links the sound library
    // ahead of the reader in the data services, which calls into it.
    SndShutdown();
    return failed;
}

static int DbFail(const std::string& what, const std::string& why) {
    printf("%s: %s\n", what.c_str(), why.c_str());
    return 1;
}

static bool DbNameEndsNoCase(const std::string& n, const char* suffix) {
    size_t s = strlen(suffix);
    return n.size() >= s && strcasecmp(n.c_str() + n.size() - s, suffix) == 0;
}

// A loose file: a regular file inside the folder, whole and at most cap bytes.
static int DbReadLoose(const std::filesystem::path& p, size_t cap, std::vector<uint8_t>* out, std::string* why) {
    FILE* f = PlatHostFileOpen(p.c_str());
    if (!f) { *why = PlatFileError(); return 1; }
    int64_t size = PlatFileSize(f);
    if (size < 0 || uint64_t(size) > cap) { fclose(f); *why = "larger than any such file"; return 1; }
    out->resize(size_t(size));
    size_t got = size ? fread(out->data(), 1, size_t(size), f) : 0;
    fclose(f);
    if (got != size_t(size)) { *why = "cannot be read whole"; return 1; }
    return 0;
}

// A film or a music track: opened by the media layer and its first frame or block decoded.
static int DbCheckMedia(const std::filesystem::path& p, bool film, std::string* why) {
    FILE* f = PlatHostFileOpen(p.c_str());
    if (!f) { *why = PlatFileError(); return 1; }
    fclose(f);
    int slot = -1;
    if (film) {
        PlatVideoInfo vi{};
        if (PlatVideoOpen(p.c_str(), &slot, &vi) != 0) { *why = "not a film the decoder reads"; return 1; }
        std::vector<uint16_t> px(size_t(vi.width > 0 ? vi.width : 1) * size_t(vi.height > 0 ? vi.height : 1));
        int st = vi.frameCount > 0 ? PlatVideoDecode(slot, 0, 0, px.data(), vi.width * 2, 0) : -1;
        PlatVideoClose(slot);
        if (st < 0) { *why = "its first frame does not decode"; return 1; }
        return 0;
    }
    PlatAudioInfo ai{};
    if (PlatAudioOpen(p.c_str(), &slot, &ai) != 0) { *why = "not a sound file the decoder reads"; return 1; }
    std::vector<uint8_t> pcm(size_t(4096) * size_t(ai.blockAlign > 0 ? ai.blockAlign : 4));
    int got = PlatAudioRead(slot, 0, 4096, pcm.data());
    PlatAudioClose(slot);
    if (got <= 0) { *why = "its first block does not decode"; return 1; }
    return 0;
}

// What the game reads outside the banks: settings, start-up texts, the splash, the maps of
// network games, the films and the music tracks. A link that leads out of the folder is
// refused by the game, so it is a failure here too.
static int DbCheckLoose(const char* dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(dir, ec);
    int failed = 0;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        std::string rel = p.lexically_relative(dir).generic_string();
        std::string top = rel.substr(0, rel.find('/'));
        std::string name = p.filename().string();
        bool maps = strcasecmp(top.c_str(), "Maps") == 0 && rel != top;
        bool music = strcasecmp(top.c_str(), "music") == 0 && rel != top;
        bool films = strcasecmp(top.c_str(), "res") == 0 && DbNameEndsNoCase(name, ".avi");
        bool known = rel == top && (strcasecmp(name.c_str(), "Msgs.dat") == 0 || strcasecmp(name.c_str(), "velmora.cfg") == 0 ||
                                    strcasecmp(name.c_str(), "splash.gfx") == 0 || strcasecmp(name.c_str(), "setup.dat") == 0 ||
                                    DbNameEndsNoCase(name, ".nam") || DbNameEndsNoCase(name, ".rsr"));
        fs::file_status ls = it->symlink_status(ec);
        if (fs::is_symlink(ls)) {
            fs::path target = fs::weakly_canonical(p, ec);
            std::string t = target.string(), r = root.string() + "/";
            if (t.compare(0, r.size(), r) != 0) failed += DbFail(rel, "a link that leads out of the data folder");
            it.disable_recursion_pending();
            continue;
        }
        if (fs::is_directory(ls)) continue;
        if (!(maps || music || films || known)) continue;
        std::string why;
        std::vector<uint8_t> data;
        if (!fs::is_regular_file(ls)) { failed += DbFail(rel, "not a regular file"); continue; }
        if (maps && DbNameEndsNoCase(name, ".map")) {
            if (DbReadLoose(p, 16u << 20, &data, &why) || DbCheckMapImage(data.data(), data.size(), &why))
                failed += DbFail(rel, why);
        } else if (maps && DbNameEndsNoCase(name, ".mpm")) {
            // A network map: a whole map, with the record the lobby publishes for it.
            MapInfo info;
            memset(&info, 0, sizeof info);
            if (DbReadLoose(p, 16u << 20, &data, &why) || DbCheckMapImage(data.data(), data.size(), &why))
                failed += DbFail(rel, why);
            else if (MapLoadInfoFromMemory(&info, data.data(), data.size()) != 0 || info.width <= 0 ||
                     info.startCount < 2)
                failed += DbFail(rel, "a network map needs two player places at least");
            else if (LobbyChunkCount(uint32_t(data.size())) > LOBBY_CHUNKS_MAX)
                failed += DbFail(rel, "too large for the lobby's map transfer");
        } else if (music || films) {
            if (DbCheckMedia(p, films, &why)) failed += DbFail(rel, why);
        } else if (strcasecmp(name.c_str(), "splash.gfx") == 0) {
            if (DbReadLoose(p, 16u << 20, &data, &why) || DbCheckGfxImage(name.c_str(), data.data(), data.size(), &why))
                failed += DbFail(rel, why);
        } else if (strcasecmp(name.c_str(), "setup.dat") == 0) {
            FILE* f = PlatHostFileOpen(p.c_str());
            uint8_t tag[VERSION_TAG_SIZE];
            SetupBlock block;
            int bad = !f || fread(tag, 1, sizeof tag, f) != sizeof tag || ReadBlock(&block, sizeof block, f) != 0;
            if (f) fclose(f);
            if (bad) failed += DbFail(rel, "damaged (the game keeps it as setup.dat.bad and uses the defaults)");
        } else if (!DbNameEndsNoCase(name, ".nam") && !DbNameEndsNoCase(name, ".rsr") &&
                   DbReadLoose(p, 1u << 20, &data, &why)) {
            failed += DbFail(rel, why);   // the banks themselves were read above
        }
    }
    return failed;
}

int DbCheck(const char* dir) {
    (void)sDbMoreReg;
    (void)sDbTacReg;
    ResBankCloseAll();
    int failed = 0;
    const char* bases[] = {"vl_ex", "vl"};
    for (const char* base : bases) {
        if (ResBankOpenIn(dir, base) != 0) {
            if (strcmp(base, "vl") == 0) {
                printf("%s: cannot open the bank pair %s.nam / %s.rsr\n", dir, base, base);
                failed++;
            }
            continue;
        }
        failed += DbCheckNames(dir, base);
        // The main bank's index holds the game's definitions: an empty one is no data folder.
        if (strcmp(base, "vl") == 0 && gResBanks[gResBankCount - 1].count == 0) {
            printf("%s.nam: the index is empty\n", base);
            failed++;
        }
    }
    long entries = 0;
    for (int b = 0; b < gResBankCount; b++) {
        for (uint32_t i = 0; i < gResBanks[b].count; i++) {
            const ResBankEntry* e = &gResBanks[b].entries[i];
            entries++;
            void* data = nullptr;
            uint32_t size = 0;
            if (ResLoadEntry(b, i, &data, &size) != 0) {
                printf("%s\n", gResError);
                failed++;
                continue;
            }
            for (int k = 0; k < DbCheckReaderCount(); k++) {
                if (!DbEndsWith(e->name, DbCheckReaderSuffix(k))) continue;
                std::string why;
                if (DbCheckReaderFn(k)(e->name, static_cast<const uint8_t*>(data), size, &why) != 0) {
                    printf("%s.rsr: %s: %s\n", gResBanks[b].base, e->name, why.empty() ? "unreadable" : why.c_str());
                    failed++;
                }
            }
            MemFree(data);
        }
    }
    if (gResBankCount) {
        failed += DbCheckDefinitions();
        failed += DbCheckSoundConfig();
        failed += DbCheckTacPanel();
    }
    failed += DbCheckLoose(dir);
    printf("%s: %ld entries in %d banks, %d failed\n", dir, entries, gResBankCount, failed);
    failed += DbCheckSaves(dir);
    ResBankCloseAll();
    return failed;
}
