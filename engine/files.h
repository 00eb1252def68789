// The data folder's files as the game sees them: names in the game's form ("save\temp\x.dat"),
// resolved beneath the data folder by the platform's path layer. The simulation reaches files
// only through here and the resource banks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

FILE*       GameFileOpen(const char* gameName, const char* mode);   // nullptr: GameFileError says why
int64_t     GameFileSize(FILE* f);
const char* GameFileError();                                         // "missing", "not a regular file", ...
int         GameFileWrite(const char* gameName, const void* data, size_t size);   // 0: whole, through a temporary file
int         GameFolderMake(const char* gameName);                    // 0 when the folder exists afterwards
int         GameFolderEmpty(const char* gameName);                   // its regular files only; the count removed
