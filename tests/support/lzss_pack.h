// A greedy LZSS packer for test fixtures: the program itself never writes this packing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The whole block: u32 packed size, u32 raw size, the stream.
std::vector<uint8_t> LzssPackForTest(const void* data, size_t size);
// The block header (packed size, raw size) in front of a hand-made stream.
std::vector<uint8_t> LzssBlockForTest(const std::vector<uint8_t>& stream, uint32_t rawSize);
