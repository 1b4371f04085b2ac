/*
 * Checks how a byte stream is cut into messages by the length in each 16-byte header. The helper
 * feeds a stream in pieces of a chosen size and collects the messages up to a bad length, the way
 * a receiver would see them. Two tests instead fill the cutter's own space and commit the bytes,
 * which shows how much it asks for next.
 */
#include "peers/base/Frame.h"
#include "protocol/base/CMessageCutter.h"
#include "protocol/base/MsgHead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Cut {
    std::vector<std::string> messages;
    // Status of the latest Feed; it tells whether the stream ended on a whole message, inside one,
    // or at a bad length.
    CMessageCutter::Status last = CMessageCutter::kNeedMore;
};

// Feeds `stream` in pieces of `piece` bytes, collecting messages until a bad length.
Cut feed(const std::string& stream, size_t piece) {
    Cut cut;
    CMessageCutter cutter;
    size_t at = 0;
    while (at < stream.size() && cut.last != CMessageCutter::kBadLength) {
        const size_t n = std::min(piece, stream.size() - at);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(stream.data() + at);
        size_t left = n;
        // One piece can hold several messages, so Feed is called until the piece is used up. It
        // moves p and lowers left itself; the loop changes neither.
        while (left > 0) {
            cut.last = cutter.Feed(p, left);
            if (cut.last == CMessageCutter::kMessage) {
                auto m = cutter.TakeMessage();
                // The byte just past the message must exist and be zero.
                EXPECT_EQ(m->GetBuffer()[m->GetBufferLen()], 0);
                EXPECT_EQ(m->GetDataEnd(), m->GetBufferLen());
                cut.messages.emplace_back(reinterpret_cast<const char*>(m->GetBuffer()), m->GetBufferLen());
            } else if (cut.last == CMessageCutter::kBadLength) {
                // Leaves only the inner loop; the outer condition then sees kBadLength and ends
                // the feeding.
                break;
            }
        }
        at += n;
    }
    return cut;
}

TEST(MessageCutterTest, JoinsPiecesOfAnySize) {
    const std::string a = peers::makeFrame(1, std::string(40, 'a'));
    const std::string b = peers::makeFrame(2);
    const std::string c = peers::makeFrame(3, "c");
    // The frames are 56, 16 and 17 bytes long. The pieces split headers, match a header exactly,
    // overrun it by one, or carry all 89 bytes at once.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{16}, size_t{17}, size_t{1000}}) {
        SCOPED_TRACE(piece);
        const Cut cut = feed(a + b + c, piece);
        EXPECT_EQ(cut.messages, (std::vector<std::string>{a, b, c}));
        EXPECT_EQ(cut.last, CMessageCutter::kMessage);
    }
}

TEST(MessageCutterTest, HeaderOnlyMessageNeedsNoFurtherBytes) {
    CMessageCutter cutter;
    const std::string head = peers::makeFrame(7);
    std::copy(head.begin(), head.end(), cutter.Space());
    ASSERT_EQ(cutter.SpaceLen(), 16u);
    ASSERT_EQ(cutter.Commit(16), CMessageCutter::kMessage);
    EXPECT_EQ(cutter.TakeMessage()->GetBufferLen(), 16u);
}

TEST(MessageCutterTest, AsksOnlyForWhatTheMessageLacks) {
    CMessageCutter cutter;
    const std::string frame = peers::makeFrame(7, std::string(100, 'p'));
    EXPECT_EQ(cutter.SpaceLen(), 16u);
    std::copy(frame.begin(), frame.begin() + 16, cutter.Space());
    EXPECT_EQ(cutter.Commit(16), CMessageCutter::kNeedMore);
    // The header announces 116 bytes and 16 are in, so 100 are lacking.
    EXPECT_EQ(cutter.SpaceLen(), 100u);
    EXPECT_EQ(cutter.PendingLength(), 116u);
}

TEST(MessageCutterTest, BadLengthsStopTheStream) {
    struct Case {
        uint32_t length;
        bool bad;
    };
    // Lengths from 16 to 0xA00000 are valid, and both ends are tried with their outer neighbours.
    for (const Case c : {Case{0, true}, Case{15, true}, Case{16, false}, Case{0xA00000, false}, Case{0xA00001, true},
                         Case{0xFFFFFFFF, true}}) {
        SCOPED_TRACE(c.length);
        // A good frame follows in the same piece, so a bad length must also keep the bytes behind
        // it from being cut. With 0xA00000 the stream merely ends early, which is not bad.
        const Cut cut = feed(peers::makeHeader(c.length, 1, 0, 0) + peers::makeFrame(2), 64);
        EXPECT_EQ(cut.last == CMessageCutter::kBadLength, c.bad);
        if (c.bad) {
            EXPECT_TRUE(cut.messages.empty());
        }
    }
}

}  // namespace
