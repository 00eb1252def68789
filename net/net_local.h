// The network layer's own entry points, shared with its tests.
#pragma once
#include <cstdint>

// Applies one received datagram of the sender with that network id: 0 applied (or passed
// over for a dropped player), -1 refused as malformed or foreign (counted in gNetBadMessages).
int NetDatagramApply(int32_t senderId, const uint8_t* data, int32_t length);
