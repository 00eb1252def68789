/*
 * Checks that the byte reader fails for good at the first read past its data, and that zeroed
 * allocation refuses a size that overflows.
 */
#include "engine/base.h"
#include "engine/reader.h"
#include <gtest/gtest.h>

TEST(ByteReader, FailsOnceAndStaysFailed) {
    const uint8_t data[] = {1, 0, 2, 0, 0, 0, 9};
    ByteReader r = RdOpen(data, sizeof data);
    EXPECT_EQ(RdU16(&r), 1u);
    EXPECT_EQ(RdU32(&r), 2u);
    EXPECT_EQ(RdU16(&r), 0u);   // only one byte left
    EXPECT_FALSE(RdOk(&r));
    EXPECT_EQ(RdU8(&r), 0u);    // sticky: even a read that would fit now gives zero
    EXPECT_STREQ(r.error, "data ends early");
}

TEST(ByteReader, CountsAreBoundedByWhatIsLeft) {
    const uint8_t data[16] = {};
    ByteReader r = RdOpen(data, sizeof data);
    // Four items of 4 bytes are exactly the 16 left; five would need 20, though 5 is well under
    // the limit of 100.
    EXPECT_EQ(RdCount(&r, 4, 100, 4), 4u);
    EXPECT_EQ(RdCount(&r, 5, 100, 4), 0u);
    EXPECT_FALSE(RdOk(&r));
}

TEST(MemAllocZeroed, RefusesAnOverflowingProduct) {
    EXPECT_EQ(MemAllocZeroed(SIZE_MAX / 2, 4), nullptr);
    void* p = MemAllocZeroed(3, 5);
    ASSERT_NE(p, nullptr);
    // Byte 14 is the last of 3 * 5.
    EXPECT_EQ(static_cast<uint8_t*>(p)[14], 0);
    MemFree(p);
    MemFree(nullptr);
}
