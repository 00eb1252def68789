// The small keyed text files the headless runs are started from (a battle, a network game): read
// whole up to a limit, then handed over line by line.
#pragma once
#include <cstddef>

enum { LINE_FILE_MAX = 64 * 1024, LINE_FILE_LINE_MAX = 512 };

// Calls line() for every line (without its line end; '\r' dropped) of the file at path; what
// names the file in the messages. 0, or -1 with a message on stderr when the file cannot be
// opened, is longer than max bytes (at most LINE_FILE_MAX), has a line longer than
// LINE_FILE_LINE_MAX - 1 or a line that line() refuses with non-zero.
int LineFileRead(const char* path, const char* what, size_t max, int (*line)(char* text));
