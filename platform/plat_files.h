// The files of the data folder and the settings file, apart from the rest of the platform so
// that the simulation can read its data without SDL. No SDL or system header here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Files. Game names are relative, backslashed and of any case ("intro\LOGO.AVI"); they map to
// files under the data folder, case-insensitively per component. Absolute names and ".."
// components are refused (the functions then fail as for a missing file).
const char* PlatDataDir();                 // the data folder, without a trailing slash
int   PlatResolvePath(const char* gameName, char* out, size_t cap);  // 0 when mapped to an existing file
int   PlatMapPath(const char* gameName, char* out, size_t cap);      // 0 when mapped (file may not exist)
FILE* PlatFileOpen(const char* gameName, const char* mode);
int64_t PlatFileSize(FILE* f);
int   PlatMakeDir(const char* gameName);   // 0 when the folder exists afterwards
int   PlatRemoveFile(const char* gameName);
// Calls fn for every plain file in the folder (names without the folder). Returns the count.
int   PlatListDir(const char* gameName, void (*fn)(const char* name, void* ctx), void* ctx);
// Writes a whole file through a temporary file that replaces the old one only when complete.
int   PlatWriteFileAtomic(const char* gameName, const void* data, size_t size);

// Settings file in the data folder, in place of the registry key. Returns 1 when the value was
// read, 0 when the value is missing (out unchanged), -1 when the settings file itself is missing.
int  PlatSettingsOpen();
int  PlatSettingsRead(const char* key, char* out, size_t cap);
