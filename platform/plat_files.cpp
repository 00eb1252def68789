// The files of the data folder and the settings file: the part of the platform that needs the
// C library and POSIX only, no SDL. The simulation reads its data through it.
#include "platform/plat_files.h"
#include "engine/reader.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Files ----

static char sDataDir[PATH_MAX];

const char* PlatDataDir() {
    if (sDataDir[0]) return sDataDir;
    const char* env = getenv("VELMORA_DATA");
    char tmp[PATH_MAX];
    if (env && *env) {
        snprintf(tmp, sizeof tmp, "%s", env);
    } else {
        // The demo data the build writes next to the program.
        ssize_t n = readlink("/proc/self/exe", tmp, sizeof tmp - 1);
        if (n <= 0) n = 0;
        tmp[n] = 0;
        char* slash = strrchr(tmp, '/');
        if (slash) *slash = 0;
        else snprintf(tmp, sizeof tmp, ".");
        size_t len = strlen(tmp);
        snprintf(tmp + len, sizeof tmp - len, "/data");
    }
    if (!realpath(tmp, sDataDir)) snprintf(sDataDir, sizeof sDataDir, "%s", tmp);
    size_t len = strlen(sDataDir);
    while (len > 1 && sDataDir[len - 1] == '/') sDataDir[--len] = 0;
    return sDataDir;
}

// Finds name in folder dir without regard to ASCII case; exact matches win.
static int FindEntryNoCase(const char* dir, const char* name, char* out, size_t cap) {
    char path[PATH_MAX];
    struct stat st;
    if (snprintf(path, sizeof path, "%s/%s", dir, name) < int(sizeof path) && lstat(path, &st) == 0) {
        snprintf(out, cap, "%s", name);
        return 1;
    }
    DIR* d = opendir(dir);
    if (!d) return 0;
    int found = 0;
    while (struct dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name) == 0) {
            snprintf(out, cap, "%s", e->d_name);
            found = 1;
            break;
        }
    }
    closedir(d);
    return found;
}

int PlatMapPath(const char* gameName, char* out, size_t cap) {
    if (!gameName || !*gameName || !out || cap == 0) return -1;
    char name[PATH_MAX];
    if (snprintf(name, sizeof name, "%s", gameName) >= int(sizeof name)) return -1;
    for (char* p = name; *p; p++) if (*p == '\\') *p = '/';
    // Absolute names, drive letters and ".." never leave the data folder.
    if (name[0] == '/' || (name[0] && name[1] == ':')) return -1;
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s", PlatDataDir()) >= int(sizeof path)) return -1;
    int resolving = 1;
    char* save = nullptr;
    for (char* comp = strtok_r(name, "/", &save); comp; comp = strtok_r(nullptr, "/", &save)) {
        if (strcmp(comp, ".") == 0) continue;
        if (strcmp(comp, "..") == 0) return -1;
        char real[NAME_MAX + 1];
        if (resolving && FindEntryNoCase(path, comp, real, sizeof real)) comp = real;
        else resolving = 0;   // the rest does not exist yet: keep the names as given
        size_t len = strlen(path);
        if (snprintf(path + len, sizeof path - len, "/%s", comp) >= int(sizeof path - len)) return -1;
    }
    if (snprintf(out, cap, "%s", path) >= int(cap)) return -1;
    return 0;
}

int PlatResolvePath(const char* gameName, char* out, size_t cap) {
    if (PlatMapPath(gameName, out, cap) != 0) return -1;
    struct stat st;
    return stat(out, &st) == 0 ? 0 : -1;
}

FILE* PlatFileOpen(const char* gameName, const char* mode) {
    char path[PATH_MAX];
    if (!mode || PlatMapPath(gameName, path, sizeof path) != 0) return nullptr;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    return fopen(path, mode);
}

int64_t PlatFileSize(FILE* f) {
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0) return -1;
    return int64_t(st.st_size);
}

int PlatMakeDir(const char* gameName) {
    char path[PATH_MAX];
    if (PlatMapPath(gameName, path, sizeof path) != 0) return -1;
    struct stat st;
    if (stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 0 : -1;
    return mkdir(path, 0755) == 0 || errno == EEXIST ? 0 : -1;
}

int PlatRemoveFile(const char* gameName) {
    char path[PATH_MAX];
    if (PlatMapPath(gameName, path, sizeof path) != 0) return -1;
    return unlink(path) == 0 ? 0 : -1;
}

int PlatListDir(const char* gameName, void (*fn)(const char* name, void* ctx), void* ctx) {
    char path[PATH_MAX];
    if (PlatMapPath(gameName, path, sizeof path) != 0) return 0;
    DIR* d = opendir(path);
    if (!d) return 0;
    // Names first, so that fn may delete what it is given.
    enum { LIST_MAX = 4096 };
    static char names[LIST_MAX][NAME_MAX + 1];
    int n = 0;
    while (struct dirent* e = readdir(d)) {
        if (n >= LIST_MAX) break;
        char full[PATH_MAX];
        struct stat st;
        if (snprintf(full, sizeof full, "%s/%s", path, e->d_name) >= int(sizeof full)) continue;
        if (lstat(full, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        snprintf(names[n++], NAME_MAX + 1, "%s", e->d_name);
    }
    closedir(d);
    for (int i = 0; i < n; i++) if (fn) fn(names[i], ctx);
    return n;
}

int PlatWriteFileAtomic(const char* gameName, const void* data, size_t size) {
    char path[PATH_MAX], tmp[PATH_MAX + 8];
    if (PlatMapPath(gameName, path, sizeof path) != 0) return -1;
    snprintf(tmp, sizeof tmp, "%s.new", path);
    FILE* f = fopen(tmp, "wb");
    if (!f) return -1;
    int bad = size && fwrite(data, 1, size, f) != size;
    bad |= fflush(f) != 0;
    bad |= fsync(fileno(f)) != 0;
    bad |= fclose(f) != 0;
    if (bad || rename(tmp, path) != 0) {
        unlink(tmp);
        return -1;
    }
    return 0;
}

// ---- Settings file ----

enum { SETTINGS_MAX = 32, SETTINGS_KEY = 64, SETTINGS_VALUE = 1024, SETTINGS_FILE_MAX = 64 * 1024 };
static struct { char key[SETTINGS_KEY]; char value[SETTINGS_VALUE]; } sSettings[SETTINGS_MAX];
static int sSettingsCount = -1;   // -1: no settings file

static void Trim(char* s) {
    size_t n = strlen(s);
    while (n && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r')) s[--n] = 0;
    size_t k = 0;
    while (s[k] == ' ' || s[k] == '\t') k++;
    if (k) memmove(s, s + k, n - k + 1);
}

int PlatSettingsOpen() {
    sSettingsCount = -1;
    FILE* f = PlatFileOpen("velmora.cfg", "rb");
    if (!f) return -1;
    int64_t size = PlatFileSize(f);
    static uint8_t buf[SETTINGS_FILE_MAX];
    size_t got = size > 0 ? fread(buf, 1, size_t(size < SETTINGS_FILE_MAX ? size : SETTINGS_FILE_MAX), f) : 0;
    fclose(f);
    sSettingsCount = 0;
    ByteReader r = RdOpen(buf, got);
    while (RdLeft(&r) > 0) {
        char line[SETTINGS_KEY + SETTINGS_VALUE + 2];
        size_t n = 0;
        while (RdLeft(&r) > 0) {
            char c = char(RdU8(&r));
            if (c == '\n') break;
            if (n < sizeof line - 1) line[n++] = c;
        }
        line[n] = 0;
        char* eq = strchr(line, '=');
        if (!eq || line[0] == '#' || line[0] == ';') continue;
        *eq = 0;
        Trim(line);
        Trim(eq + 1);
        if (!line[0] || strlen(line) >= SETTINGS_KEY || sSettingsCount >= SETTINGS_MAX) continue;
        snprintf(sSettings[sSettingsCount].key, SETTINGS_KEY, "%s", line);
        snprintf(sSettings[sSettingsCount].value, SETTINGS_VALUE, "%s", eq + 1);
        sSettingsCount++;
    }
    return 0;
}

int PlatSettingsRead(const char* key, char* out, size_t cap) {
    if (sSettingsCount < 0) return -1;
    if (!key || !out || cap == 0) return 0;
    const char* env = strcasecmp(key, "Lang") == 0 ? getenv("VELMORA_LANG") : nullptr;
    if (env && *env) {
        snprintf(out, cap, "%s", env);
        return 1;
    }
    for (int i = 0; i < sSettingsCount; i++) {
        if (strcasecmp(sSettings[i].key, key) != 0) continue;
        snprintf(out, cap, "%s", sSettings[i].value);
        return 1;
    }
    return 0;
}
