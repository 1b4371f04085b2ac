/*
 * Pins down how a buffer keeps two things apart: its storage, whose size is the capacity, and a
 * range of offset and end within it that marks the current data. The tests build buffers by size,
 * from bytes or by copy, then check storage and range separately after setting the range or
 * writing.
 */
#include "base/CBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string bytes(const CBuffer& b) {
    // Takes the whole storage, not just the range, and passes the length so that zero bytes inside
    // are kept.
    return std::string(reinterpret_cast<const char*>(b.GetBuffer()), b.GetBufferLen());
}

TEST(BufferTest, NewBufferIsZeroFilledWithASpareZero) {
    CBuffer empty(0);
    EXPECT_EQ(empty.GetBufferLen(), 0u);
    EXPECT_EQ(empty.GetBuffer()[0], 0);
    CBuffer b(5);
    EXPECT_EQ(bytes(b), std::string(5, '\0'));
    EXPECT_EQ(b.GetBuffer()[5], 0);
    EXPECT_EQ(b.GetRemainLen(), 0u);
    CBuffer copy("abc", 3);
    EXPECT_EQ(bytes(copy), "abc");
    // Built from bytes, the range covers them all; built from a size alone, it starts empty.
    EXPECT_EQ(copy.GetRemainLen(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(copy.GetBuffer()), "abc");
}

TEST(BufferTest, RangeAndCapacityAreIndependent) {
    CBuffer b(10);
    b.SetRange(2, 6);
    EXPECT_EQ(b.GetBufferLen(), 10u);
    EXPECT_EQ(b.GetRemainLen(), 4u);
    EXPECT_EQ(b.GetCurrent(), b.GetBuffer() + 2);
}

TEST(BufferTest, WriteCases) {
    struct Case {
        const char* name;
        std::string initial;  // written at 0 first
        std::string source;
        uint32_t position;
        std::string expected;  // whole storage after
        uint32_t offset, end;
    };
    // A write sets the range to what it wrote, and storage grows only if the end passes the
    // capacity. "XY" at 2 ends at 4 of 6, so "ef" survives; "Z" at 4 in two bytes needs five, and
    // bytes 2 and 3 become zero.
    const Case cases[] = {
        {"inside", "abcdef", "XY", 2, "abXYef", 2, 4},
        {"past capacity at 0 replaces", "abc", "WXYZ", 0, "WXYZ", 0, 4},
        {"past capacity inside keeps the head", "abcd", "XYZ", 2, "abXYZ", 2, 5},
        {"past capacity beyond the end zero-fills the gap", "ab", "Z", 4, std::string("ab\0\0Z", 5), 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBuffer b(c.initial.data(), static_cast<uint32_t>(c.initial.size()));
        ASSERT_TRUE(b.Write(c.source.data(), static_cast<uint32_t>(c.source.size()), c.position));
        EXPECT_EQ(bytes(b), c.expected);
        // The spare zero past the capacity must also survive growth.
        EXPECT_EQ(b.GetBuffer()[b.GetBufferLen()], 0);
        EXPECT_EQ(b.GetOffset(), c.offset);
        EXPECT_EQ(b.GetDataEnd(), c.end);
    }
}

TEST(BufferTest, WriteOfNothingEmptiesTheRangeAndKeepsTheBytes) {
    CBuffer b("abc", 3);
    b.SetRange(1, 3);
    EXPECT_TRUE(b.Write("zz", 0, 1));
    EXPECT_EQ(b.GetRemainLen(), 0u);
    // The offset goes back to 0, not to the position 1 that was passed.
    EXPECT_EQ(b.GetOffset(), 0u);
    EXPECT_EQ(bytes(b), "abc");
}

TEST(BufferTest, WriteThatWouldWrapIsRefused) {
    CBuffer b("abc", 3);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would seem to fit in three bytes.
    EXPECT_FALSE(b.Write("z", 2, 0xFFFFFFFFu));
    EXPECT_EQ(bytes(b), "abc");
}

TEST(BufferTest, CopyIsIndependent) {
    CBuffer a("hello", 5);
    a.SetRange(1, 4);
    CBuffer b(a);
    EXPECT_EQ(b.GetOffset(), 1u);
    EXPECT_EQ(b.GetDataEnd(), 4u);
    b.Write("J", 1, 0);
    EXPECT_EQ(bytes(a), "hello");
    EXPECT_EQ(bytes(b), "Jello");
    EXPECT_EQ(b.GetBuffer()[5], 0);
}

}  // namespace
