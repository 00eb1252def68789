// State digest: one hash over every simulation table, so that two runs (or two peers) can
// be compared as a whole. View state inside the records (fog bits of the tile word, the
// seen-by byte, a unit's local control group) and local-only tables are left out.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    DIGEST_UNITS, DIGEST_BUILDINGS, DIGEST_MAP, DIGEST_DEPOSITS, DIGEST_SIDES,
    DIGEST_ORDERS, DIGEST_RANDOM, DIGEST_SIGHT, DIGEST_PATHS, DIGEST_TIME, DIGEST_SESSION,
    DIGEST_COMBAT, DIGEST_AI,
    DIGEST_PARTS
};

struct WorldDigestParts {
    uint64_t part[DIGEST_PARTS];   // one hash per table group, for telling which one differs
    uint64_t all;
};

uint64_t WorldDigest();
void     WorldDigestCompute(WorldDigestParts* out);
const char* WorldDigestPartName(int part);
// Hands `feed` the byte ranges the digest hashes, in its order (the masked copies of units and
// cells included; the region graph, hashed value by value, not). For measuring other hashes.
void     WorldDigestBytes(void (*feed)(const void* data, size_t n, void* ctx), void* ctx);
