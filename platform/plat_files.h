// The files of the data folder and the settings file, apart from the rest of the platform so
// that the simulation can read its data without SDL. No SDL or system header here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Files. Game names are relative, backslashed and of any case ("intro\LOGO.AVI"); they map to
// files under the data folder, case-insensitively per component. Absolute names and ".."
// components are refused (the functions then fail as for a missing file). Every open, create,
// rename and delete resolves beneath the data folder: a link that leads out of it is refused.
// Only regular files open; a FIFO, a device or a folder is refused without blocking.
const char* PlatDataDir();                 // the data folder, without a trailing slash
int   PlatDataDirOpen();                   // 0 when the data folder exists and can be listed
// Forgets the folder found: the next call reads VELMORA_DATA again (a test's folder of its own).
void  PlatDataDirForget();
// 0 when a file can be created in the folder (null or "": the data folder itself).
int   PlatDataDirWritable(const char* gameName);
// Why the last file call failed: "missing", "not a regular file", "a link that leads out of
// the data folder", ...
const char* PlatFileError();
int   PlatResolvePath(const char* gameName, char* out, size_t cap);  // 0 when mapped to an existing file
int   PlatMapPath(const char* gameName, char* out, size_t cap);      // 0 when mapped (file may not exist)
FILE* PlatFileOpen(const char* gameName, const char* mode);
// A file outside the data folder by its host path (the source folder), read-only, regular only.
FILE* PlatHostFileOpen(const char* hostPath);
int64_t PlatFileSize(FILE* f);
int   PlatMakeDir(const char* gameName);   // 0 when the folder exists afterwards
int   PlatRemoveFile(const char* gameName);   // regular files only
int   PlatRenameFile(const char* fromGame, const char* toGame);   // a regular file, replacing to
// Calls fn for every regular file in the folder (names without the folder). Returns the count.
int   PlatListDir(const char* gameName, void (*fn)(const char* name, void* ctx), void* ctx);
// Removes the regular files of the folder; links and subfolders stay. Returns the count.
int   PlatEmptyDir(const char* gameName);
// A folder of the data folder opened beneath it (read-only descriptor), or -1.
int   PlatOpenDirBeneath(const char* gameName);
// Writes a whole file through a new temporary file that replaces the old one only when complete.
int   PlatWriteFileAtomic(const char* gameName, const void* data, size_t size);

// Settings file in the data folder, in place of the registry key. Returns 1 when the value was
// read, 0 when the value is missing (out unchanged), -1 when the settings file itself is missing.
int  PlatSettingsOpen();
int  PlatSettingsRead(const char* key, char* out, size_t cap);
