/*
 * Forwards each call unchanged to the platform's file layer, so results, failure values and path
 * handling are the platform's and game code need not include its header.
 */
#include "engine/files.h"

#include "platform/plat_files.h"

FILE*       GameFileOpen(const char* gameName, const char* mode) { return PlatFileOpen(gameName, mode); }
int64_t     GameFileSize(FILE* f) { return PlatFileSize(f); }
const char* GameFileError() { return PlatFileError(); }
int         GameFileWrite(const char* gameName, const void* data, size_t size) { return PlatWriteFileAtomic(gameName, data, size); }
int         GameFolderMake(const char* gameName) { return PlatMakeDir(gameName); }
int         GameFolderEmpty(const char* gameName) { return PlatEmptyDir(gameName); }
