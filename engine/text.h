// Text helpers: the CRC-32 step, 8-bit string helpers, ANSI <-> UTF-16 conversions and a small
// UTF-16 printf. The ANSI code page is Windows-1252, by a fixed table, so every peer converts
// alike whatever the host's locale.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

enum { TEXT_TEMP_CHARS = 1024 };   // the temp buffers hold 1023 characters and the terminator

extern char     gAnsiTemp[TEXT_TEMP_CHARS];
extern char16_t gWideTemp[TEXT_TEMP_CHARS];

// One step of the standard reflected CRC-32 (0xEDB88320, as zlib). Lobby messages start at
// 0xFFFFFFFF and complement the result; the caller does both.
uint32_t Crc32Step(uint32_t crc, uint8_t byte);

// dst must hold src and its terminator. Returns the address of the terminator written.
char* StrCopyEnd(char* dst, const char* src);
char*       StrEnd(char* text);
const char* StrEnd(const char* text);
// Appends '\' to a non-empty path that does not end in one; path must have room for one more
// character. Returns the new end (its terminator).
char* PathAddSlash(char* path);

// ANSI (Windows-1252) <-> UTF-16. Characters outside the code page become a blank.
// WideToAnsiN converts exactly n characters (dst holds n + 1 bytes), stopping early at a 0.
void      WideToAnsiN(char* dst, const char16_t* src, size_t n);
// Whole zero-terminated src into dst of cap units (cap >= 1); the result is truncated to fit
// and always terminated.
char*     WideToAnsi(char* dst, size_t cap, const char16_t* src);
char16_t* AnsiToWide(char16_t* dst, size_t cap, const char* src);
char16_t  AnsiCharToWide(uint8_t c);
uint8_t   WideCharToAnsi(char16_t c);      // ' ' when unmappable
// Into gWideTemp / gAnsiTemp, truncated at 1023 characters; null for a null src. The next
// call overwrites the result.
char16_t* AnsiToWideTemp(const char* src);
char*     WideToAnsiTemp(const char16_t* src);

// UTF-16 string helpers.
size_t    U16Len(const char16_t* s);
// Copies at most cap - 1 characters and terminates (cap >= 1). Returns dst.
char16_t* U16Copy(char16_t* dst, size_t cap, const char16_t* src);
int       U16Cmp(const char16_t* a, const char16_t* b);

// printf into a UTF-16 buffer of cap characters, always terminated, never past cap.
// %s UTF-16 string, %S 8-bit (ANSI) string, %c UTF-16 character, %d %i %u %x %X with the
// length modifiers l, ll and z, %%; flags '-' and '0', width and precision (also '*').
// Returns the length written (without the terminator).
size_t U16Format(char16_t* buf, size_t cap, const char16_t* fmt, ...);
size_t U16FormatV(char16_t* buf, size_t cap, const char16_t* fmt, va_list ap);
// Upper-cases a..z in place (console input); other bytes stay as they are.
void TextUpperCase(char* text);
