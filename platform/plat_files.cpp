// The data folder's path layer and the settings file: the part of the platform that needs the
// C library and POSIX only, no SDL; the simulation reads its data through it. Game names map to
// files beneath the data folder without regard to case; every open, create, rename and delete
// resolves beneath the folder's own handle, so no name and no link inside the folder can lead
// the program to a file outside it.
#include "platform/plat_files.h"
#include "engine/reader.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Maps game names to paths relative to the data folder and does file work through descriptors
// opened under it. A name goes through MapRel first, then OpenBeneath, directly or by way of
// OpenParent or OpenRegular, starting from the cached sRootFd. The cached folder path, its handle
// and the last error text are plain statics shared by the whole file, with no lock. The settings
// part reads its file through the same path into a fixed table, which PlatSettingsOpen must fill
// before PlatSettingsRead can find anything.
static char        sDataDir[PATH_MAX];
static int         sRootFd = -1;
static int         sNoOpenat2;      // the kernel lacks openat2: walk with O_NOFOLLOW instead
static const char* sFileError = "";

// An empty sDataDir means not resolved yet, so the environment is read once and the answer kept
// until PlatDataDirForget. Without VELMORA_DATA, a program at /opt/game/velmora gets
// /opt/game/data.
const char* PlatDataDir() {
    if (sDataDir[0]) return sDataDir;
    const char* env = getenv("VELMORA_DATA");
    char tmp[PATH_MAX];
    if (env && *env) {
        snprintf(tmp, sizeof tmp, "%s", env);
    } else {
        // The demo data the build writes next to the program.
        ssize_t n = readlink("/proc/self/exe", tmp, sizeof tmp - 1);
        // readlink writes no terminator, hence the byte held back above and the zero stored here.
        // On failure n is 0, no slash is found, and the result is "./data".
        if (n <= 0) n = 0;
        tmp[n] = 0;
        char* slash = strrchr(tmp, '/');
        if (slash) *slash = 0;
        else snprintf(tmp, sizeof tmp, ".");
        size_t len = strlen(tmp);
        snprintf(tmp + len, sizeof tmp - len, "/data");
    }
    // realpath fails when the folder does not exist; the unresolved text is kept then, so that a
    // later open can report the folder as missing.
    if (!realpath(tmp, sDataDir)) snprintf(sDataDir, sizeof sDataDir, "%s", tmp);
    size_t len = strlen(sDataDir);
    while (len > 1 && sDataDir[len - 1] == '/') sDataDir[--len] = 0;
    return sDataDir;
}

// Path and handle are dropped together: with only one gone, MapRel would look up names in one
// folder while OpenBeneath opened them in another.
void PlatDataDirForget() {
    sDataDir[0] = 0;
    if (sRootFd >= 0) close(sRootFd);
    sRootFd = -1;
}

const char* PlatFileError() { return sFileError; }

static void SetError(int err) {
    switch (err) {
    case ENOENT:  sFileError = "missing"; break;
    // openat2 answers EXDEV when RESOLVE_BENEATH stops a path from leaving the starting folder.
    case EXDEV:   sFileError = "a link that leads out of the data folder"; break;
    case ELOOP:   sFileError = "a link, not followed on this system"; break;
    case ENXIO:
    case ENODEV:  sFileError = "not a regular file"; break;
    case EACCES:
    case EPERM:   sFileError = "permission denied"; break;
    case EROFS:   sFileError = "on a read-only file system"; break;
    case ENOTDIR: sFileError = "missing (a part of its path is not a folder)"; break;
    default:      sFileError = strerror(err); break;
    }
}

// Opened on first use. A failed open leaves -1 behind, so the next call tries again.
static int RootFd() {
    if (sRootFd < 0) sRootFd = open(PlatDataDir(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return sRootFd;
}

// Opens the folder for reading instead of reusing RootFd, because an O_PATH handle is granted
// without read permission on the folder and would not show that it is unreadable.
int PlatDataDirOpen() {
    int fd = open(PlatDataDir(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetError(errno);
        if (errno == ENOTDIR) sFileError = "not a folder";
        return -1;
    }
    close(fd);
    return 0;
}

// Opens rel ('/'-separated, relative, no "..") beneath the data folder. A link is followed only
// while it stays inside; without openat2 no link is followed at all.
static int OpenBeneath(const char* rel, int flags, mode_t mode) {
    int root = RootFd();
    if (root < 0) { SetError(ENOENT); return -1; }
    // An empty rel means the data folder itself. The caller gets a duplicate it can close without
    // closing sRootFd; it stays an O_PATH handle whatever flags ask for, which is enough as a base
    // for openat, mkdirat and the like.
    if (!*rel) return fcntl(root, F_DUPFD_CLOEXEC, 0);
    if (!sNoOpenat2) {
        open_how how = {};
        how.flags = uint64_t(flags | O_CLOEXEC);
        // openat2 rejects a nonzero mode when nothing is to be created. O_TMPFILE contains the
        // O_DIRECTORY bit, so folder opens take the first branch too; their callers pass mode 0.
        how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        int fd = int(syscall(SYS_openat2, root, rel, &how, sizeof how));
        if (fd >= 0) return fd;
        // Only a missing system call leads to the walk below. Any other error is final, so a link
        // refused here is not tried again by other means.
        if (errno != ENOSYS) { SetError(errno); return -1; }
        sNoOpenat2 = 1;
    }
    char buf[PATH_MAX];
    if (snprintf(buf, sizeof buf, "%s", rel) >= int(sizeof buf)) { SetError(ENAMETOOLONG); return -1; }
    int dir = root;
    char* p = buf;
    // Opens one folder at a time, each relative to the one before. For "save/slot/a.dat" it opens
    // "save", then "slot", and leaves p at "a.dat". Each intermediate handle is closed once it has
    // been used, but never root, which is shared.
    for (;;) {
        char* slash = strchr(p, '/');
        if (!slash) break;
        *slash = 0;
        int next = openat(dir, p, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int err = errno;
        struct stat st;
        // With O_DIRECTORY and O_NOFOLLOW a link fails as ENOTDIR, so a second look is needed to
        // report it as a link. err was saved before, since this call and close may change errno.
        if (next < 0 && fstatat(dir, p, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) err = ELOOP;
        if (dir != root) close(dir);
        if (next < 0) { SetError(err); return -1; }
        dir = next;
        p = slash + 1;
    }
    int fd = openat(dir, p, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    int err = errno;
    struct stat st;
    if (fd < 0 && fstatat(dir, p, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) err = ELOOP;
    // O_PATH with O_NOFOLLOW can succeed on a link and return a handle to the link itself, so
    // success is checked as well.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
        close(fd);
        fd = -1;
        err = ELOOP;
    }
    if (dir != root) close(dir);
    if (fd < 0) SetError(err);
    return fd;
}

// Finds name in folder dir without regard to ASCII case; exact matches win.
static int FindEntryNoCase(const char* dir, const char* name, char* out, size_t cap) {
    char path[PATH_MAX];
    struct stat st;
    // An exact name needs no scan of the folder. lstat also counts a link whose target is missing
    // as existing.
    if (snprintf(path, sizeof path, "%s/%s", dir, name) < int(sizeof path) && lstat(path, &st) == 0) {
        snprintf(out, cap, "%s", name);
        return 1;
    }
    DIR* d = opendir(dir);
    if (!d) return 0;
    int found = 0;
    // If "SAVE.DAT" and "Save.dat" both exist and "save.dat" is asked for, the first in readdir
    // order is taken, and that order is not sorted.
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

// The game name as a path relative to the data folder, with the case of what exists.
static int MapRel(const char* gameName, char* out, size_t cap) {
    // Set ahead for all the early returns below and cleared only on success.
    sFileError = "not a name inside the data folder";
    if (!gameName || !*gameName || !out || cap == 0) return -1;
    char name[PATH_MAX];
    if (snprintf(name, sizeof name, "%s", gameName) >= int(sizeof name)) return -1;
    for (char* p = name; *p; p++) if (*p == '\\') *p = '/';
    // Absolute names, drive letters and ".." never leave the data folder.
    if (name[0] == '/' || (name[0] && name[1] == ':')) return -1;
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s", PlatDataDir()) >= int(sizeof path)) return -1;
    size_t rootLen = strlen(path);
    int resolving = 1;
    char* save = nullptr;
    // strtok_r skips empty parts, so "a//b/" gives "a" and "b". A ".." is refused even where it
    // would stay inside, as in "a/../b".
    for (char* comp = strtok_r(name, "/", &save); comp; comp = strtok_r(nullptr, "/", &save)) {
        if (strcmp(comp, ".") == 0) continue;
        if (strcmp(comp, "..") == 0) return -1;
        char real[NAME_MAX + 1];
        // Once one part is missing nothing below it can exist, so the lookups stop. With a folder
        // "gfx" present, "GFX/New/A.bmp" becomes "gfx/New/A.bmp".
        if (resolving && FindEntryNoCase(path, comp, real, sizeof real)) comp = real;
        else resolving = 0;   // the rest does not exist yet: keep the names as given
        size_t len = strlen(path);
        if (snprintf(path + len, sizeof path - len, "/%s", comp) >= int(sizeof path - len)) return -1;
    }
    // Cuts the data folder's own path off the front. A name such as "." leaves nothing and fails,
    // so a successful result is never empty.
    const char* rel = path[rootLen] == '/' ? path + rootLen + 1 : path + rootLen;
    if (!*rel || snprintf(out, cap, "%s", rel) >= int(cap)) return -1;
    sFileError = "";
    return 0;
}

// Works on names alone: the file need not exist, and nothing is opened.
int PlatMapPath(const char* gameName, char* out, size_t cap) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return -1;
    return snprintf(out, cap, "%s/%s", PlatDataDir(), rel) < int(cap) ? 0 : -1;
}

// The folder holding rel, opened beneath the data folder, and rel's last component.
static int OpenParent(const char* rel, const char** last) {
    char dir[PATH_MAX];
    snprintf(dir, sizeof dir, "%s", rel);
    // last points into rel, not into the local copy, so rel must outlive it. "save/a.dat" opens
    // "save" and gives "a.dat"; a bare "a.dat" opens the data folder itself.
    char* slash = strrchr(dir, '/');
    *last = slash ? rel + (slash - dir) + 1 : rel;
    if (slash) *slash = 0;
    else dir[0] = 0;
    return OpenBeneath(dir, O_RDONLY | O_DIRECTORY, 0);
}

// Opens a regular file without blocking on what is none (a FIFO, a device) and refuses the rest.
static int OpenRegular(const char* rel, int flags, mode_t mode) {
    // With O_NONBLOCK, opening a FIFO for reading returns at once, and for writing without a
    // reader it fails with ENXIO. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = OpenBeneath(rel, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        sFileError = "not a regular file";
        errno = EINVAL;
        return -1;
    }
    // The flag was wanted for the open only; the others are read back and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Unlike PlatMapPath, this succeeds only if the name can be opened for reading as a regular file.
int PlatResolvePath(const char* gameName, char* out, size_t cap) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return -1;
    int fd = OpenRegular(rel, O_RDONLY, 0);
    if (fd < 0) return -1;
    close(fd);
    return snprintf(out, cap, "%s/%s", PlatDataDir(), rel) < int(cap) ? 0 : -1;
}

// Takes over fd: it belongs to the stream afterwards, or is closed here if fdopen fails. A
// negative fd passes through as null, so an open can be nested in the call.
static FILE* FdToFile(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

FILE* PlatFileOpen(const char* gameName, const char* mode) {
    char rel[PATH_MAX];
    if (!mode || MapRel(gameName, rel, sizeof rel) != 0) return nullptr;
    // Translates the fopen mode to open flags, since the descriptor comes first and fdopen neither
    // creates nor truncates. "r+b" gives O_RDWR; an unknown first letter returns null before
    // anything is opened.
    int plus = strchr(mode, '+') != nullptr, flags;
    switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default:  return nullptr;
    }
    return FdToFile(OpenRegular(rel, flags, 0644), mode);
}

// The path is used as given, without MapRel or the data folder's handle, and for reading only.
FILE* PlatHostFileOpen(const char* hostPath) {
    if (!hostPath || !*hostPath) return nullptr;
    int fd = open(hostPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) { SetError(errno); return nullptr; }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        sFileError = "not a regular file";
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return FdToFile(fd, "rb");
}

// Asks the descriptor, so the stream position is not moved, but bytes still in the stream's write
// buffer are not counted.
int64_t PlatFileSize(FILE* f) {
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0) return -1;
    return int64_t(st.st_size);
}

// Creates the last part only; the folders above it must exist.
int PlatMakeDir(const char* gameName) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return -1;
    const char* last;
    int dir = OpenParent(rel, &last);
    if (dir < 0) return -1;
    int made = mkdirat(dir, last, 0755);
    int err = errno;
    close(dir);
    if (made != 0 && err != EEXIST) { SetError(err); return -1; }
    // EEXIST was let through above, so this open decides whether the name really is a folder. An
    // existing file of that name gives -1.
    int fd = OpenBeneath(rel, O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return -1;
    close(fd);
    return 0;
}

int PlatRemoveFile(const char* gameName) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return -1;
    const char* last;
    int dir = OpenParent(rel, &last);
    if (dir < 0) return -1;
    struct stat st;
    int r = fstatat(dir, last, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            unlinkat(dir, last, 0) == 0 ? 0 : -1;
    close(dir);
    return r;
}

// Calls fn(name, ctx) for each regular file of the opened folder; names first, so that fn
// may delete what it is given.
static int ListRegular(int fd, void (*fn)(int dirFd, const char* name, void* ctx), void* ctx) {
    // On success the DIR owns fd and closedir closes it; only the failure path closes it by hand.
    // Callers must not close it either way.
    DIR* d = fdopendir(fd);
    if (!d) { close(fd); return 0; }
    enum { LIST_MAX = 4096 };
    // About 1 MiB, too much for the stack, so it is static. fn must therefore not start another
    // listing, which would overwrite the names still to be visited. Files past LIST_MAX are left
    // out.
    static char names[LIST_MAX][NAME_MAX + 1];
    int n = 0;
    while (struct dirent* e = readdir(d)) {
        if (n >= LIST_MAX) break;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        snprintf(names[n++], NAME_MAX + 1, "%s", e->d_name);
    }
    for (int i = 0; i < n; i++) fn(dirfd(d), names[i], ctx);
    closedir(d);
    return n;
}

// Carries the public callback, which takes no folder handle, through ListRegular's signature. A
// null fn is allowed and simply counts the files.
struct ListCall { void (*fn)(const char*, void*); void* ctx; };
static void ListCallOne(int, const char* name, void* c) {
    ListCall* l = static_cast<ListCall*>(c);
    if (l->fn) l->fn(name, l->ctx);
}

// Returns the number of files listed; 0 stands both for a folder without files and for one that
// could not be opened.
int PlatListDir(const char* gameName, void (*fn)(const char* name, void* ctx), void* ctx) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return 0;
    int fd = OpenBeneath(rel, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return 0;
    ListCall l = {fn, ctx};
    return ListRegular(fd, ListCallOne, &l);
}

static void UnlinkOne(int dirFd, const char* name, void* removed) {
    // Checked again at the moment of removal: only a regular file goes, never a link or folder.
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        unlinkat(dirFd, name, 0) == 0)
        ++*static_cast<int*>(removed);
}

int PlatEmptyDir(const char* gameName) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return 0;
    int fd = OpenBeneath(rel, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return 0;
    int removed = 0;
    // The returned count is ignored, because it covers files listed; removed counts those actually
    // deleted.
    ListRegular(fd, UnlinkOne, &removed);
    return removed;
}

// Writes a new file beside the target and renames it over the target at the end, so a reader finds
// the old content or the complete new one. Size 0 writes an empty file.
int PlatWriteFileAtomic(const char* gameName, const void* data, size_t size) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return -1;
    const char* last;
    int dir = OpenParent(rel, &last);
    if (dir < 0) return -1;
    // The temporary file is always a new one: a name that exists already (a stale file, a
    // link planted there) is passed over, never written through.
    char tmp[NAME_MAX + 1];
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; i++) {
        // The cut at 240 characters leaves room for the suffix: the longest, ".new99", makes 246
        // plus the terminator.
        if (i == 0) snprintf(tmp, sizeof tmp, "%.240s.new", last);
        else snprintf(tmp, sizeof tmp, "%.240s.new%d", last, i);
        fd = openat(dir, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another number; any other error would repeat.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetError(errno);
        close(dir);
        return -1;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int bad = 0;
    for (size_t done = 0; done < size && !bad;) {
        ssize_t n = write(fd, p + done, size - done);
        if (n <= 0) { if (n < 0 && errno == EINTR) continue; bad = 1; break; }
        done += size_t(n);
    }
    // Uses |= rather than ||, so close runs even after a failed write or sync. The sync comes
    // before the rename so that the final name is not given to data that has not reached the disk.
    bad |= fsync(fd) != 0;
    bad |= close(fd) != 0;
    if (bad || renameat(dir, tmp, dir, last) != 0) {
        SetError(errno);
        unlinkat(dir, tmp, 0);
        close(dir);
        return -1;
    }
    close(dir);
    return 0;
}

// A null or empty name tests the data folder itself.
int PlatDataDirWritable(const char* gameName) {
    char rel[PATH_MAX] = "";
    if (gameName && *gameName && MapRel(gameName, rel, sizeof rel) != 0) return -1;
    int dir = OpenBeneath(rel, O_RDONLY | O_DIRECTORY, 0);
    if (dir < 0) return -1;
    // A real write, not access(): a read-only mount or an immutable folder refuses root too.
    char probe[64];
    // The process id keeps two running programs from colliding on the same probe name.
    snprintf(probe, sizeof probe, ".velmora-write-%ld", long(getpid()));
    int fd = openat(dir, probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int err = errno;
    if (fd >= 0) {
        close(fd);
        unlinkat(dir, probe, 0);
    }
    close(dir);
    if (fd < 0) { SetError(err); return -1; }
    return 0;
}

// The target name is matched without case too: renaming to "save.dat" where "SAVE.DAT" exists
// replaces that file and keeps its spelling. Only regular files are moved, not folders or links.
int PlatRenameFile(const char* fromGame, const char* toGame) {
    char from[PATH_MAX], to[PATH_MAX];
    if (MapRel(fromGame, from, sizeof from) != 0 || MapRel(toGame, to, sizeof to) != 0) return -1;
    const char *fromLast, *toLast;
    int fromDir = OpenParent(from, &fromLast);
    if (fromDir < 0) return -1;
    int toDir = OpenParent(to, &toLast);
    if (toDir < 0) { close(fromDir); return -1; }
    struct stat st;
    int r = fstatat(fromDir, fromLast, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            renameat(fromDir, fromLast, toDir, toLast) == 0 ? 0 : -1;
    if (r != 0) SetError(errno);
    close(fromDir);
    close(toDir);
    return r;
}

// The descriptor belongs to the caller, who must close it.
int PlatOpenDirBeneath(const char* gameName) {
    char rel[PATH_MAX];
    if (MapRel(gameName, rel, sizeof rel) != 0) return -1;
    return OpenBeneath(rel, O_RDONLY | O_DIRECTORY, 0);
}

// ---- Settings file ----

enum { SETTINGS_MAX = 32, SETTINGS_KEY = 64, SETTINGS_VALUE = 1024, SETTINGS_FILE_MAX = 64 * 1024 };
static struct { char key[SETTINGS_KEY]; char value[SETTINGS_VALUE]; } sSettings[SETTINGS_MAX];
static int sSettingsCount = -1;   // -1: no settings file

// Trims in place, tail first, so a string of blanks is already empty when the front is scanned.
// The moved length n - k + 1 includes the terminator. The '\r' case handles files with CRLF line
// ends.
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
    // Bytes past SETTINGS_FILE_MAX are not read. An empty file reads nothing and still counts as
    // opened, with no settings.
    size_t got = size > 0 ? fread(buf, 1, size_t(size < SETTINGS_FILE_MAX ? size : SETTINGS_FILE_MAX), f) : 0;
    fclose(f);
    sSettingsCount = 0;
    ByteReader r = RdOpen(buf, got);
    int lineNo = 0, bad = 0;
    while (RdLeft(&r) > 0) {
        lineNo++;
        char line[SETTINGS_KEY + SETTINGS_VALUE + 2];
        size_t n = 0;
        while (RdLeft(&r) > 0) {
            char c = char(RdU8(&r));
            if (c == '\n') break;
            // Excess characters of an overlong line are read and dropped, so the next line still
            // starts in the right place.
            if (n < sizeof line - 1) line[n++] = c;
        }
        line[n] = 0;
        // Splits at the first '=', so "Path = a=b" gives the key "Path" and the value "a=b".
        char* eq = strchr(line, '=');
        // Tested before trimming, so a comment mark counts only in the first column.
        if (line[0] == '#' || line[0] == ';') continue;
        if (eq) *eq = 0;
        Trim(line);
        if (eq) Trim(eq + 1);
        if (!eq && !line[0]) continue;   // a blank line
        // Refuses text without '=', an empty name, a name of 64 or more characters, and all
        // settings after the 32nd.
        if (!eq || !line[0] || strlen(line) >= SETTINGS_KEY || sSettingsCount >= SETTINGS_MAX) {
            // A damaged line is left out, and said: its setting keeps its default.
            if (++bad <= 4) fprintf(stderr, "velmora: velmora.cfg line %d is not a setting (name=value), ignored\n", lineNo);
            continue;
        }
        snprintf(sSettings[sSettingsCount].key, SETTINGS_KEY, "%s", line);
        snprintf(sSettings[sSettingsCount].value, SETTINGS_VALUE, "%s", eq + 1);
        sSettingsCount++;
    }
    return 0;
}

// Returns 1 when found, 0 when not, with out left untouched, and -1 when no settings file is open.
// That last test comes first, so it holds even if VELMORA_LANG is set.
int PlatSettingsRead(const char* key, char* out, size_t cap) {
    if (sSettingsCount < 0) return -1;
    if (!key || !out || cap == 0) return 0;
    const char* env = strcasecmp(key, "Lang") == 0 ? getenv("VELMORA_LANG") : nullptr;
    if (env && *env) {
        snprintf(out, cap, "%s", env);
        return 1;
    }
    // Repeated keys are all stored, and the first one in the file wins.
    for (int i = 0; i < sSettingsCount; i++) {
        if (strcasecmp(sSettings[i].key, key) != 0) continue;
        snprintf(out, cap, "%s", sSettings[i].value);
        return 1;
    }
    return 0;
}
