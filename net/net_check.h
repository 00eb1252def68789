// What two peers must share to play together: the program version and a check value of the
// resource banks that hold the definitions. The join carries both; a peer whose data differs
// is refused with a message saying so.
#pragma once
#include <cstdint>

enum { NET_PROGRAM_VERSION = 1 };

// CRC-32 over the named files of the data folder, whole, in the order given; a missing file
// counts as its name with no content, so missing and empty still differ from each other.
uint32_t NetDataCheckFiles(const char* const* gameNames, int count);
// The check value of this peer's banks and definitions.
uint32_t NetDataCheckValue();
