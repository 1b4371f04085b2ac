/*
 * Checks the text rows that scroll over a room's video area: how long one holds its place, which
 * ones wait for each other and which row each kind takes. The first test calls the time
 * calculation directly; the others post notifications by name, run until the expected text is
 * among the area's subviews, then advance the time and look again. Prize and gift messages share
 * one waiting line and one row, while world props use a row of their own, so two marquees can be
 * up together. The helpers search the live view tree on each call and keep no state.
 */
#include "room/RoomTestSupport.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "room/gifts/AnchorGifts.h"
#include "room/gifts/PMarquee.h"

#include <gtest/gtest.h>

using namespace roomtest;
namespace ui = platform::ui;

namespace {

struct MarqueeTest : RoomScreenTest {
    static void post(const char* name, platform::Value info) {
        platform::NotificationCenter::defaultCenter().post(name, std::any(), std::move(info));
    }
    static void prize(const std::string& content) {
        post("Brisko.PropMarquee", platform::Value::dictionary({{"content", content}}));
    }
    // The marquees over the video area: their texts joined, by position.
    std::vector<std::pair<std::string, double>> shown() const {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& v : anchor->gifts().marqueeArea()->subviews()) {
            auto m = std::dynamic_pointer_cast<PMarquee>(v);
            if (!m) continue;
            // Checked inside the lookup, so each poll through showing() tests the tag as well.
            EXPECT_EQ(m->tag(), 888);
            // A gift message is spread over several labels; joined in subview order they read as
            // one sentence.
            std::string text;
            for (const auto& sub : m->subviews())
                if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) text += label->text();
            out.emplace_back(text, m->frame().origin.y);
        }
        return out;
    }
    // Compares the whole joined text, so a gift row is found only by its full sentence and not by
    // a name in it.
    bool showing(const std::string& text) const {
        for (const auto& [t, y] : shown())
            if (t == text) return true;
        return false;
    }
    // Matches a single label instead of the joined text, so a gift row can be found by its
    // sender's name. Gives null when no label matches, so a test that uses the result directly
    // must first have waited for that text to show.
    std::shared_ptr<PMarquee> marquee(const std::string& text) const {
        for (const auto& v : anchor->gifts().marqueeArea()->subviews())
            if (auto m = std::dynamic_pointer_cast<PMarquee>(v))
                for (const auto& sub : m->subviews())
                    if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && label->text() == text)
                        return m;
        return nullptr;
    }
};

// The time is 16 s per 320 points of row width, at least 16 s, with the fraction dropped. A text
// starts after a gap of 2 points, so 478 characters make 480 points and 480 / 320 × 16 = 24 s.
TEST_F(MarqueeTest, DisplayTimeIsTwoPassesCutToWholeSeconds) {
    const auto texts = [](size_t ascii) {
        // At 2 points an ASCII character is 1 point wide.
        return std::vector<MarqueeText>{
            {std::string(ascii, 'x'), ui::Color::redColor(), ui::Font::fontWithNameSize("Arial", 2)}};
    };
    struct Case {
        const char* what;
        std::optional<MarqueeImage> image;
        size_t chars;
        int seconds;
    };
    // A picture adds its own width and a second gap: 2 + 1.6 + 2 + 484 = 489.6 points, which is
    // 24.48 s. The empty picture has width 0 but keeps both gaps, 4 + 636 = 640 points and 32 s;
    // with one gap it would be 638 points, cut to 31 s.
    const Case cases[] = {
        {"short", std::nullopt, 10, 16},
        {"exactly the screen", std::nullopt, 318, 16},
        {"twice the screen", std::nullopt, 638, 32},
        {"1.5 times", std::nullopt, 478, 24},
        {"1.53 times (24.48 cut)", MarqueeImage{nullptr, 1.6, 0}, 484, 24},
        {"an empty picture keeps its gap", MarqueeImage{}, 636, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PMarquee::calculateShowWidthByImageShowTextsList(c.image, texts(c.chars)), c.seconds);
    }
    EXPECT_EQ(PMarquee::calculateShowWidthByImageShowTextsList(std::nullopt, {}), 16);
}

TEST_F(MarqueeTest, PrizeMarqueesFollowEachOtherWhileAWorldPropShowsAtOnce) {
    prize("第一");
    prize("第二");
    post("WorldPropsMarquee", platform::Value::dictionary({{"content", "环球"}}));
    ASSERT_TRUE(runUntil([&] { return showing("第一") && showing("环球"); }));
    // Means something only after the wait above: the first prize is already up, so the second is
    // being held back.
    EXPECT_FALSE(showing("第二"));
    const auto first = marquee("第一");
    EXPECT_EQ(first->frame().origin.y, 200);
    EXPECT_EQ(first->frame().size.height, 30);
    EXPECT_EQ(marquee("环球")->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(first->passSeconds(), 8);  // a short text: 8 s per pass
    // The frame already holds the end of the pass, one full width left of the edge (-38 here), so
    // it does not tell how far the text has moved.
    EXPECT_EQ(first->frame().origin.x, -first->moveWidth());
    EXPECT_EQ(first->moveWidth(), 2 + 36);  // two "Arial" 18 characters after their gap

    advance(15);  // the queue is held for 16 s
    drain();
    EXPECT_FALSE(showing("第二"));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return showing("第二"); }));
    EXPECT_EQ(marquee("第二")->frame().origin.y, 200);
    EXPECT_FALSE(showing("第一"));  // gone after its two passes
}

TEST_F(MarqueeTest, AWideRowHoldsItsQueueLonger) {
    const std::string wide(71, 'w');  // 71 × 9 + 2 = 641 points: twice the screen
    prize(wide);
    prize("下一条");
    ASSERT_TRUE(runUntil([&] { return showing(wide); }));
    // The pass time keeps its fraction, 16.025 s here. Only the hold is cut: 2 × 16.025 = 32.05
    // becomes 32 s, hence the checks at 31 s and one second later.
    EXPECT_DOUBLE_EQ(marquee(wide)->passSeconds(), 8.0 * 641 / 320);
    advance(31);
    drain();
    EXPECT_FALSE(showing("下一条"));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return showing("下一条"); }));
}

TEST_F(MarqueeTest, AGiftMarqueeReplacesTheOneOnItsRow) {
    // 54 × 9 + 2 = 488 points: the queue moves on after 24 s, the passes last 24.4 s.
    const std::string longer(54, 'a');
    const std::string top(54, 'b');  // first among the marquees, and as long
    post("WorldPropsMarquee", platform::Value::dictionary({{"content", top}}));
    prize(longer);
    auto picture = ui::Image::imageWithColor(ui::Color::redColor(), ui::Size{20, 20});
    post("GiftMarquee", platform::Value::dictionary({{"FROM_USER_NAME", "张三"},
                                                     {"TO_USER_NAME", "李四"},
                                                     {"GIFT_COUNT", "2辆"},
                                                     {"GIFT_NAME", "跑车"},
                                                     {"GIFT_IMAGE", platform::Value::object(picture)}}));
    ASSERT_TRUE(runUntil([&] { return showing(longer) && showing(top); }));
    advance(24);
    ASSERT_TRUE(runUntil([&] { return showing("张三送给李四2辆跑车"); }));
    EXPECT_FALSE(showing(longer));  // replaced before its passes ended
    EXPECT_TRUE(showing(top));      // the top row is not the gift's
    const auto gift = marquee("张三");
    ASSERT_TRUE(gift);
    std::shared_ptr<ui::ImageView> image;
    // The picture is looked up by type, but the name below by position: it is subview 2 here and
    // subview 1 in a row without a picture.
    for (const auto& sub : gift->subviews())
        if (auto i = std::dynamic_pointer_cast<ui::ImageView>(sub)) image = i;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frame(), (ui::Rect{2, 0, 20, 20}));
    const auto name = std::dynamic_pointer_cast<ui::Label>(gift->subviews().at(2));
    ASSERT_TRUE(name);
    // Gap, picture, gap: 2 + 20 + 2 = 24.
    EXPECT_EQ(name->frame().origin.x, 24);
    EXPECT_EQ(name->font(), ui::Font::fontWithNameSize("Arial", 15));
}

TEST_F(MarqueeTest, IncompleteGiftRequests) {
    // Without "GIFT_COUNT": dropped, so the queue is free for the next.
    post("GiftMarquee",
         platform::Value::dictionary({{"FROM_USER_NAME", "张三"}, {"TO_USER_NAME", "李四"}, {"GIFT_NAME", "跑车"}}));
    // Without "GIFT_IMAGE": no picture, only its gap.
    post("GiftMarquee",
         platform::Value::dictionary(
             {{"FROM_USER_NAME", "王五"}, {"TO_USER_NAME", "李四"}, {"GIFT_COUNT", "1辆"}, {"GIFT_NAME", "跑车"}}));
    ASSERT_TRUE(runUntil([&] { return showing("王五送给李四1辆跑车"); }));
    // The dropped request leaves no empty row behind.
    EXPECT_EQ(shown().size(), 1u);
    const auto gift = marquee("王五");
    for (const auto& sub : gift->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(sub));
    // Both gaps stay around a picture of width 0: 2 + 0 + 2 = 4.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(gift->subviews().at(1))->frame().origin.x, 4);
}

TEST_F(MarqueeTest, LeavingTheRoomDropsTheMarqueesNotYetStarted) {
    prize("第一");
    prize("第二");
    ASSERT_TRUE(runUntil([&] { return showing("第一"); }));
    anchor->ExitHangupRoom();
    // Well past the 16 s after which the second prize would have had its turn.
    advance(40);
    drain();
    EXPECT_FALSE(showing("第二"));
}

}  // namespace
