/*
 * Plays room server reports to an entered room and checks what the screen makes of them: chat
 * lines, marquee posts, pictures and animations. A test passes a report's bytes to arrive, which
 * returns once the screen has handled that code; the lines are then read from the recorder and the
 * marquee requests from MarqueeRecorder. The recorder is cleared by each arrive, while marquee
 * posts pile up for the whole test, so line counts are per report and marquee counts per test. The
 * users, the catalogue and the catalogue's update status live in the global UserStatus, which the
 * fixture fills before each test.
 */
#include "room/RoomTestSupport.h"

#include "core/config/BaseConfig.h"
#include "core/config/Gift.h"
#include "core/session/UserStatus.h"
#include "peers/base/WebPeer.h"
#include "peers/chat/RoomPeer.h"
#include "peers/web/GiftPictureRoutes.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/web/WebView.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "room/chat/AnchorChatLines.h"
#include "room/gifts/AnchorGifts.h"
#include "room/gifts/PMarquee.h"
#include "room/html/MessageUtil.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/screen/AnchorLayout.h"
#include "shell/IBKWorldPropsView.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace roomtest;
namespace pr = peers::room;
namespace ui = platform::ui;

namespace {

// The marquee requests the displays post, on any thread.
class MarqueeRecorder {
public:
    // Registers one observer per name, all under this object as the key, so that a single
    // removeObserversOf call can take them off together.
    MarqueeRecorder() {
        for (const char* name : {"GiftMarquee", "WorldPropsMarquee", "Brisko.PropMarquee"})
            platform::NotificationCenter::defaultCenter().addObserver(name, this,
                                                                      [this](const platform::Notification& n) {
                                                                          // Notified under the lock: a reader that saw
                                                                          // the post may let the recorder go.
                                                                          std::lock_guard lock(m_mutex);
                                                                          m_posts.push_back({n.name, n.userInfo});
                                                                          m_cv.notify_all();
                                                                      });
    }
    // The observers hold a bare pointer to this object, so they must be off the notification
    // centre before the mutex and the vector are destroyed.
    ~MarqueeRecorder() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
    std::vector<std::pair<std::string, platform::Value>> posts() const {
        // Returns a copy made under the lock, so a test can index and compare it while another
        // thread may still be posting.
        std::lock_guard lock(m_mutex);
        return m_posts;
    }
    // A luxury gift's marquee may follow its picture's download.
    bool waitPosts(size_t count) {
        // Satisfied by count or more posts, and false when the wait runs out. A test that needs an
        // exact number must check posts().size() afterwards.
        std::unique_lock lock(m_mutex);
        return testsupport::waitFor(m_cv, lock, [&] { return m_posts.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::pair<std::string, platform::Value>> m_posts;
};

// Builds a catalogue entry. The last argument is only a file name: the displays put the picture
// root in front of it, as the expected IMG addresses show.
std::shared_ptr<Gift> gift(std::string index, std::string name, std::string unit, std::string value, std::string big) {
    auto g = std::make_shared<Gift>();
    g->index = std::move(index);
    g->itemname = std::move(name);
    g->unitname = std::move(unit);
    g->itemvalue = std::move(value);
    g->bigpicname = std::move(big);
    return g;
}

// A user-list entry with an empty table of running gift totals. RunningTotalsPerReceiver reads
// that table back from the sender's entry after the gifts have arrived.
platform::Value listed(int id, std::string name, int level) {
    platform::Value e = person(level);
    e.set("USER_ID", std::to_string(id));
    e.set("USER_NAME", std::move(name));
    e.set("GIFT_SEND_COUNT", platform::Value(platform::Value::Dictionary()));
    return e;
}

// Enters a room with four listed users and three gifts in the catalogue. Ids 0 and 4242 and gifts
// 77 and 999 are left out of both on purpose, since tests use them as the anonymous, unlisted and
// unknown cases.
struct GiftDisplaysTest : RoomScreenTest {
    GiftDisplaysTest() : pictures(web), room(*recorder) {
        drain();
        auto status = UserStatus::getGlobalUserStatus();
        using Map = UserStatus::RoomUserMap;
        // Entries are keyed by the id as a string, and USER_ID inside the entry repeats it. kZhang
        // is 2002, kLi 2003 and kRobot 2004 in the expected texts.
        status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), listed(kMe, "我自己", 3));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kZhang), listed(kZhang, "张三", 5));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kLi), listed(kLi, "李四", 20));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kRobot), listed(kRobot, "小助手", 5));
        // Picture names are unique to this program: pictures are cached on disk by address.
        const auto flower = gift("10", "玫瑰", "朵", "100", "gd_rose_big.png");
        const auto car = gift("61", "跑车", "辆", "1000", "gd_car_big.png");
        const auto star = gift("501", "幸运星", "个", "50", "gd_star_big.png");
        // The map is keyed by the gift's index as a string, so a report's number 61 finds the
        // entry "61". The world props 2001 and 2002 are not in it, and their tests still expect
        // names and pictures.
        status->setDicGiftsMap(platform::Value::dictionary({{"10", platform::Value::object(flower)},
                                                            {"61", platform::Value::object(car)},
                                                            {"501", platform::Value::object(star)}}));
        // The car is the one picture given a route here, because its download is what the luxury
        // gift tests count and delay.
        pictures.addPicture("gd_car_big.png");
        auto config = std::make_shared<BaseConfig>();
        config->itemPicRootUrl = pictures.root();
        status->setBaseConfig(config);
        // Starts at 2, the value that a report with an unknown gift turns into 1; the tests read
        // the status back to see that happen.
        status->setUpdateItemConfigXmlStatus(2);
        // Drops whatever entering the room and filling the lists recorded, so a test starts
        // without lines of its own setup.
        recorder->clear();
    }
    // The hook is static and may hold a lambda over a test's local vector, so it is taken off here
    // and cannot reach into the next test.
    ~GiftDisplaysTest() override { IBKWorldPropsView::setAnimationHook(nullptr); }

    // The room server sends `bytes`; waits until the screen handled the report `code`.
    void arrive(const std::string& bytes, int code) {
        // Cleared before sending: otherwise an earlier report with the same code could satisfy the
        // wait, and its lines would be counted with the new ones.
        recorder->clear();
        room.peer().send(bytes);
        // A failed ASSERT leaves only this helper. The calling test goes on, and its own checks
        // then run against whatever was recorded.
        ASSERT_TRUE(recorder->waitHandled(code));
        settle();
    }
    std::vector<std::string> htmlOf(const std::string& name) const {
        std::vector<std::string> out;
        // Keeps the order of arrival. The name picks the list the line was meant for, such as
        // GiftInfoMessage or PublicMessage.
        for (const Line& l : recorder->lines(name)) out.push_back(l.html);
        return out;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // The order of these members matters: pictures is built on web, so web must come first.
    // Destruction runs the other way, so the marquee observers go before the room and the server
    // goes last.
    peers::WebPeer web;
    peers::GiftPictureRoutes pictures;
    EnteredRoom room;
    MarqueeRecorder marquees;
};

// A luxury gift of the sports car (index 61).
pr::Luxury car(int from, int to, std::string fromName, std::string toName) {
    // Only the index, the two ids and the two names are set; count, advice and platforms keep the
    // defaults of pr::Luxury unless the test changes them.
    pr::Luxury lux;
    lux.index = 61;
    lux.from = from;
    lux.to = to;
    lux.fromName = std::move(fromName);
    lux.toName = std::move(toName);
    return lux;
}

// The piece of a line from the count to the total, with the markup between them, so both numbers
// are checked together. totalOf(5, 8) matches five flowers now and eight in all; the unit is fixed
// to the flower's.
std::string totalOf(int count, int total) {
    return std::to_string(count) + "朵, 共</font><font style=\"color:#f13737;font-size:12px;\">" +
           std::to_string(total) + "</font>";
}

// The pixels of a chat page showing `line` drawn in `want`'s colour.
int pixelsInColour(const std::string& line, platform::ui::Rgba want) {
    namespace ui = platform::ui;
    // Renders the line in a real web view, which shows that the style in the markup takes effect
    // and is not just present in the text.
    auto web = ui::WebView::make(ui::Rect(0, 0, 320, 120));
    web->loadHTMLStringBaseURL(line, "");
    // A page that never finishes loading gives -1, which fails any check for a positive number of
    // pixels.
    if (!testsupport::runUntil([&] { return !web->isLoading(); })) return -1;
    const auto picture = ui::ViewRenderer::renderView(*web, 1);
    int count = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            const ui::Rgba p = picture->pixelAt(x, y);
            // Each channel may be off by up to 39, which lets in softened glyph edges. For the red
            // f13737 that means red from 202 up and green and blue from 16 to 94. The comparison
            // adds 1 or 0.
            count += std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 && std::abs(p.b - want.b) < 40;
        }
    return count;
}

// The cases share one room and run in order, and each builds on the totals left by those before
// it: 3 flowers, then 5 more, make 8 for the same pair.
TEST_F(GiftDisplaysTest, RunningTotalsPerReceiver) {
    ASSERT_TRUE(room.entered());
    struct Case {
        int from, to, count, total;
        bool toPublic;
    };
    const Case cases[] = {
        {kZhang, kLi, 3, 3, false},
        {kZhang, kLi, 5, 8, false},     // the same flower from A to B adds up
        {kZhang, kRobot, 2, 2, false},  // to C: a total of its own
        {kLi, kMe, 1, 1, true},         // to the user: also on the public list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " x" << c.count);
        arrive(pr::giftNotice(10, c.from, c.to, c.count, 0), ROOM_MSG_GIFT);
        const auto lines = htmlOf("GiftInfoMessage");
        // One line for one notice: arrive has dropped the line of the previous case.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(has(lines[0], totalOf(c.count, c.total))) << lines[0];
        EXPECT_TRUE(has(lines[0], ">玫瑰</font><IMG SRC='" + pictures.root() + "gd_rose_big.png'")) << lines[0];
        EXPECT_EQ(htmlOf("PublicMessage").size(), c.toPublic ? 1u : 0u);
        // The total shows in its red.
        EXPECT_GT(pixelsInColour(lines[0], {0xf1, 0x37, 0x37, 255}), 10);
    }
    // Totals are kept as strings in the sender's own entry under the gift's index and the
    // receiver's id, joined by an underscore. 10_2003 holds 3 + 5 = 8 and 10_2004 holds 2, so
    // receivers never share a total.
    const platform::Value zhang =
        UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, std::to_string(kZhang));
    EXPECT_EQ(zhang["GIFT_SEND_COUNT"]["10_2003"].stringValue(), "8");
    EXPECT_EQ(zhang["GIFT_SEND_COUNT"]["10_2004"].stringValue(), "2");
}

TEST_F(GiftDisplaysTest, AnonymousUnknownSenderAndUnknownGift) {
    ASSERT_TRUE(room.entered());
    // Sender id 0 is the anonymous sender. The line still appears, with a grey placeholder name in
    // place of a listed one.
    arrive(pr::giftNotice(10, 0, kLi, 4, 0), ROOM_MSG_GIFT);
    auto lines = htmlOf("GiftInfoMessage");
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with the placeholder name.
    EXPECT_EQ(lines[0].rfind("<SPAN><FONT style=\"color:#808080;font-size:12px;\">神秘人</FONT></SPAN> ", 0), 0u)
        << lines[0];
    // An anonymous name must carry no touch link, as there is no user 0 to open.
    EXPECT_FALSE(has(lines[0], "touchAt('0')"));
    // With no earlier flowers from this sender the total equals the count, 4 of 4.
    EXPECT_TRUE(has(lines[0], totalOf(4, 4)));

    arrive(pr::giftNotice(10, 4242, kLi, 1, 0), ROOM_MSG_GIFT);  // sender not in the list
    EXPECT_TRUE(htmlOf("GiftInfoMessage").empty());

    struct Case {
        int before, after;
    };
    // Gift 77 is not in the catalogue, so no line is made. Status 2 falls to 1, while 3 must stay
    // as it is: the unknown gift changes the status only from some values.
    for (const Case c : {Case{2, 1}, Case{3, 3}}) {
        UserStatus::getGlobalUserStatus()->setUpdateItemConfigXmlStatus(c.before);
        arrive(pr::giftNotice(77, kZhang, kLi, 1, 0), ROOM_MSG_GIFT);
        EXPECT_TRUE(htmlOf("GiftInfoMessage").empty());
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->updateItemConfigXmlStatus(), c.after);
    }
}

// Follows one luxury gift along both of its ways, the marquee with its downloaded picture and the
// line in the gift list, then repeats it to see the cached picture used.
TEST_F(GiftDisplaysTest, LuxuryGiftPostsItsMarqueeAndFetchesThePictureOnce) {
    ASSERT_TRUE(room.entered());
    // The receiver's name contains markup to tell the two ways apart: the marquee's data must
    // carry it raw, the HTML line must carry it escaped.
    pr::Luxury lux = car(kZhang, kLi, "张三", "李<b>四");
    lux.sendNum = 2;
    arrive(pr::luxury(lux), WM_ADD_ITEMMESSAGE_LUXURIOUS);
    // The post may come after arrive has returned, since it waits for the picture. The exact count
    // is checked next, because the wait accepts more than one.
    ASSERT_TRUE(marquees.waitPosts(1));
    auto posts = marquees.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, "GiftMarquee");
    const platform::Value& info = posts[0].second;
    EXPECT_EQ(info["FROM_USER_ID"].stringValue(), "2002");
    EXPECT_EQ(info["FROM_USER_NAME"].stringValue(), "张三");
    EXPECT_EQ(info["TO_USER_ID"].stringValue(), "2003");
    EXPECT_EQ(info["TO_USER_NAME"].stringValue(), "李<b>四");
    EXPECT_EQ(info["GIFT_COUNT"].stringValue(), "2辆");
    EXPECT_EQ(info["GIFT_NAME"].stringValue(), "跑车");
    const auto picture = info.get("GIFT_IMAGE").object<ui::Image>();
    // Stops here when no image came with the post, as the next line would go through a null
    // pointer.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->hasPixels());
    const auto lines = htmlOf("GiftInfoMessage");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(has(lines[0], "<font style=\"color:#808080;font-size:12px;\">李&lt;b&gt;四</font>")) << lines[0];
    EXPECT_TRUE(has(lines[0], "<font style=\"color:#333333;font-size:12px;\">2辆</font><BR>")) << lines[0];
    // Shown on the screen over the video area at y 200.
    ASSERT_TRUE(runUntil([&] { return anchor->gifts().marqueeArea()->viewWithTag(888) != nullptr; }));
    // The tag 888 finds the marquee's view in the area; it is looked up again here, after the wait
    // above has shown that it exists.
    EXPECT_EQ(anchor->gifts().marqueeArea()->viewWithTag(888)->frame().origin.y, 200);
    // The marquee's download, and the gift list's page loading the line's picture by its address
    // as a web view does.
    ASSERT_TRUE(runUntil([] { return ui::WebImageCache::shared().pendingCount() == 0; }));
    EXPECT_EQ(web.requestCount("/item/gd_car_big.png"), 2u);

    arrive(pr::luxury(lux), WM_ADD_ITEMMESSAGE_LUXURIOUS);  // the same kind again: from the cache, at once
    // No waitPosts this time: with the picture in the cache the second post must already be there
    // when arrive returns.
    EXPECT_EQ(marquees.posts().size(), 2u);
    EXPECT_EQ(web.requestCount("/item/gd_car_big.png"), 2u);

    UserStatus::getGlobalUserStatus()->setIsCheck(true);  // review mode: nothing at all
    arrive(pr::luxury(lux), WM_ADD_ITEMMESSAGE_LUXURIOUS);
    // Still 2 posts, the total from the two earlier reports, and the list is empty because arrive
    // cleared it.
    EXPECT_EQ(marquees.posts().size(), 2u);
    EXPECT_TRUE(htmlOf("GiftInfoMessage").empty());
}

// The road never waits for a luxury gift's picture: leaving the room while the picture is on
// its way returns, and the road tears the room down, while the download is still under way
// (its server holds the answer; only the download's ten-second time-out would end it); no
// marquee of the room left follows the picture.
TEST_F(GiftDisplaysTest, LeavingWhileAGiftPictureIsSlowReturnsAtOnce) {
    ASSERT_TRUE(room.entered());
    // The picture's answer waits until the test releases it.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
        bool answered = false;
        void release() {
            {
                // The flag is set under the mutex so that the server's thread cannot miss the
                // change between testing it and going to sleep.
                std::lock_guard lock(mutex);
                open = true;
            }
            cv.notify_all();
        }
        bool wasAnswered() {
            std::lock_guard lock(mutex);
            return answered;
        }
    };
    // Shared, because the route's handler keeps its own reference and may still be using the gate
    // on the server's thread after the test body has ended.
    auto gate = std::make_shared<Gate>();
    struct ReleaseAtEnd {
        std::shared_ptr<Gate> gate;
        // Opens the gate on every way out, including a failed ASSERT, so the server is not left
        // holding its answer while the fixture is taken down.
        ~ReleaseAtEnd() { gate->release(); }
    } releaseAtEnd{gate};
    web.route("/item/gd_car_big.png", [gate](const peers::WebRequest&) {
        // The wait gives up the mutex while it sleeps, so release and wasAnswered can still be
        // called from the test. It is bounded, so the answer goes out in the end even if nobody
        // opens the gate.
        std::unique_lock lock(gate->mutex);
        gate->cv.wait_for(lock, testsupport::kWaitBound, [&] { return gate->open; });
        gate->answered = true;
        return peers::WebReply::text(peers::GiftPictureRoutes::samplePicture(), "image/png");
    });
    platform::LogCapture log;
    // A download can end in two ways, with an answer or with a logged error such as a time-out. It
    // counts as under way only while neither has happened.
    const auto downloading = [&] {
        return !gate->wasAnswered() && !log.contains("get image by url from intent error");
    };
    // Sent without arrive, because the next step has to wait for the picture's request to reach
    // the server, not just for the report to be handled.
    room.peer().send(pr::luxury(car(kZhang, kLi, "张三", "李四")));
    ASSERT_TRUE(web.waitPath("/item/gd_car_big.png"));  // the download has begun
    anchor->quitRoom();
    // Asked twice: here to show that quitRoom did not wait for the picture, and after settle to
    // show that tearing the room down did not either.
    EXPECT_TRUE(downloading());
    settle();
    EXPECT_TRUE(downloading());
    // No room info is left once the teardown is through, so the checks below concern a room that
    // is really gone.
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(htmlOf("GiftInfoMessage").size(), 1u);  // the line went before the picture

    gate->release();
    const auto giftsMap = UserStatus::getGlobalUserStatus()->sharedDicGiftsMap();
    ASSERT_TRUE(runUntil([&] {  // the picture is in the cache: its download has ended
        return MessageUtil::getGiftImageByGiftIndexGiftsMapGiftRootUrl(61, *giftsMap, pictures.root(), false) !=
               nullptr;
    }));
    // Runs what the finished download may have queued, so that a late marquee would have been
    // recorded before the list is found empty.
    drain();
    EXPECT_TRUE(marquees.posts().empty());
}

// World props differ from other luxury gifts by index: 2001 carries advice and posts no marquee,
// while 2002 posts a marquee text of its own. Each starts its own animation, kind 0 for 2001 and
// kind 1 for 2002.
TEST_F(GiftDisplaysTest, WorldProps) {
    ASSERT_TRUE(room.entered());
    std::vector<int> played;
    IBKWorldPropsView::setAnimationHook([&](int kind) { played.push_back(kind); });
    anchor->layout().setIsInRoomView(true);
    struct Case {
        int index, fromPlatform, toPlatform;
        const char* advice;
        const char* marquee;  // nullptr: none
        const char* ending;
        int kind;
    };
    // The platform numbers turn into the bracketed names of the marquee, so the two 2002 rows use
    // different pairs. Their advice is empty in one and a single space in the other, and both
    // lines must end with the time alone, without advice.
    const Case cases[] = {
        {2001, 1, 7, "一路顺风", nullptr,
         "<BR><font style=\"color:#ff0000; font-size:12px; \">赠言：一路顺风 12:00</font><BR>", 0},
        {2002, 1, 9, "", "[Vemora]张三(2002)送给[Orvelle]李四(2003)一枚巡航导弹",
         "<u>打开/关闭动画</u></font></span><font style=\"color:#ff0000; font-size:12px; \"> 12:00</font><BR>", 1},
        {2002, 3, 11, " ", "[Tessiva]张三(2002)送给[Kestrin]李四(2003)一枚巡航导弹",
         "<u>打开/关闭动画</u></font></span><font style=\"color:#ff0000; font-size:12px; \"> 12:00</font><BR>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Marquee posts are never cleared between cases, so each case compares with the count it
        // started from.
        const size_t before = marquees.posts().size();
        played.clear();
        pr::Luxury lux;
        lux.index = c.index;
        lux.from = kZhang;
        lux.to = kLi;
        lux.fromName = "张三";
        lux.toName = "李四";
        lux.advice = c.advice;
        lux.fromPlatform = c.fromPlatform;
        lux.toPlatform = c.toPlatform;
        arrive(pr::luxury(lux), WM_ADD_ITEMMESSAGE_LUXURIOUS);
        const auto lines = htmlOf("GiftInfoMessage");
        ASSERT_EQ(lines.size(), 1u);
        const std::string prop = c.index == 2001 ? "一艘宇宙飞船" : "一枚巡航导弹";
        EXPECT_TRUE(has(lines[0], prop + "</font><IMG SRC='" + pictures.root() + std::to_string(c.index) + "_1.gif'"))
            << lines[0];
        // An ends-with check. The size is tested first because a line shorter than the ending
        // would make the subtraction wrap around and compare throw.
        EXPECT_TRUE(lines[0].size() >= std::string(c.ending).size() &&
                    lines[0].compare(lines[0].size() - std::string(c.ending).size(), std::string::npos, c.ending) == 0)
            << lines[0];
        const auto posts = marquees.posts();
        if (c.marquee) {
            ASSERT_EQ(posts.size(), before + 1);
            EXPECT_EQ(posts.back().first, "WorldPropsMarquee");
            EXPECT_EQ(posts.back().second["content"].stringValue(), c.marquee);
        } else {
            EXPECT_EQ(posts.size(), before);
        }
        // The animation may start after the report is handled, so the hook's list is waited for
        // before it is compared.
        ASSERT_TRUE(runUntil([&] { return !played.empty(); }));
        EXPECT_EQ(played, std::vector<int>{c.kind});
    }
}

TEST_F(GiftDisplaysTest, LuckyWins) {
    ASSERT_TRUE(room.entered());
    // Another user: 2 wins at 10 times and 1 at 100 times.
    arrive(pr::addMoney({0, 0, 0, 501, kZhang, 0, 0, 2, 0, 1, 0}), ROOM_MSG_LUCKY_WIN);
    // One post for each multiple that was won, in rising order: the 10 times wins and then the 100
    // times win. Multiples with no wins post nothing.
    auto posts = marquees.posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].first, "Brisko.PropMarquee");
    EXPECT_EQ(posts[0].second["content"].stringValue(), "用户2002送出的幸运星带来了好运，获赠10倍奖金2次!");
    EXPECT_EQ(posts[1].second["content"].stringValue(), "用户2002送出的幸运星带来了好运，获赠100倍奖金1次!");
    auto pub = htmlOf("PublicMessage");
    ASSERT_EQ(pub.size(), 1u);
    // The public line adds the wins up, 2 + 1 = 3. The sum of 150 equals three times the star's
    // value of 50, while the report's seventh field is 0.
    EXPECT_TRUE(has(pub[0], " 恭喜用户2002送出幸运星共中奖3次,所得到奖金共150币!")) << pub[0];
    EXPECT_TRUE(htmlOf("PrivateMessage").empty());

    // The user's own: both panels, the own texts.
    arrive(pr::addMoney({0, 0, 0, 501, kMe, 0, 300, 0, 1, 0, 0}), ROOM_MSG_LUCKY_WIN);
    posts = marquees.posts();
    // The two posts of the other user's win plus one for this report's single 50 times win.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].second["content"].stringValue(), "您送出的幸运星带来了好运，获赠50倍奖金1次!");
    pub = htmlOf("PublicMessage");
    const auto priv = htmlOf("PrivateMessage");
    ASSERT_EQ(pub.size(), 1u);
    ASSERT_EQ(priv.size(), 1u);
    EXPECT_EQ(pub[0], priv[0]);
    // For the user's own win the sum is the 300 that the report carries in its seventh field.
    EXPECT_TRUE(has(pub[0], " 您送出幸运星共中奖1,您所得到奖金共300币!")) << pub[0];

    // A sender outside the list, and a gift outside the catalogue.
    arrive(pr::addMoney({0, 0, 0, 501, 4242, 0, 0, 1, 0, 0, 0}), ROOM_MSG_LUCKY_WIN);
    arrive(pr::addMoney({0, 0, 0, 999, kZhang, 0, 0, 1, 0, 0, 0}), ROOM_MSG_LUCKY_WIN);
    // Neither report may add a marquee, so the count stays at the 3 reached above.
    EXPECT_EQ(marquees.posts().size(), 3u);
    EXPECT_TRUE(htmlOf("PublicMessage").empty());
    // The fixture left the status at 2; the gift outside the catalogue has turned it into 1, as it
    // does for a plain gift notice.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->updateItemConfigXmlStatus(), 1);
}

TEST_F(GiftDisplaysTest, TemporaryNotice) {
    ASSERT_TRUE(room.entered());
    arrive(pr::tempPost(1, 4242, "今晚<八点>开会"), ROOM_MSG_NOTICE);
    auto pub = htmlOf("PublicMessage");
    ASSERT_EQ(pub.size(), 1u);
    // Compared whole, so the escaping and the order of the parts are both fixed. Sender 4242 is
    // not listed, and the id stands where the name would be.
    EXPECT_EQ(pub[0],
              "<IMG SRC='announcement.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>"
              "<font style=\"color:#7d899f;font-size:12px;\">今晚&lt;八点&gt;开会 -- [</font>"
              "<SPAN><FONT style=\"color:#808080;font-size:12px;\">4242</FONT></SPAN>"
              "<font style=\"color:#7d899f;font-size:12px;\">]发布</font><BR>");
    anchor->chatLines().setM_bShowPubChat(false);  // shown whatever the flag says, with the listed name
    arrive(pr::tempPost(1, kLi, "散会"), ROOM_MSG_NOTICE);
    pub = htmlOf("PublicMessage");
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_TRUE(has(pub[0], "李四")) << pub[0];
    // Both notices count as new messages, including the one that came while the public chat flag
    // was off.
    ASSERT_TRUE(runUntil([&] { return anchor->chatPanels().new_message_count() == 2; }));
}

}  // namespace

namespace {

// With the public chat flag off, sends a flower to the user, a car from the user and a world prop.
// In other tests such reports give lines; here only the car's marquee and the prop's animation may
// be seen.
TEST_F(GiftDisplaysTest, WithThePanelsOffOnlyMarqueesAndTheAnimationGo) {
    ASSERT_TRUE(room.entered());
    std::vector<int> played;
    IBKWorldPropsView::setAnimationHook([&](int kind) { played.push_back(kind); });
    anchor->layout().setIsInRoomView(true);
    anchor->chatLines().setM_bShowPubChat(false);
    arrive(pr::giftNotice(10, kZhang, kMe, 1, 0), ROOM_MSG_GIFT);
    pr::Luxury lux = car(kMe, kLi, "我自己", "李四");
    arrive(pr::luxury(lux), WM_ADD_ITEMMESSAGE_LUXURIOUS);
    // Turns the same report into the world prop 2001, whose animation is kind 0, the single value
    // expected at the end.
    lux.index = 2001;
    arrive(pr::luxury(lux), WM_ADD_ITEMMESSAGE_LUXURIOUS);
    EXPECT_TRUE(recorder->lines("GiftInfoMessage").empty());
    EXPECT_TRUE(recorder->lines("PublicMessage").empty());
    ASSERT_TRUE(marquees.waitPosts(1));
    ASSERT_EQ(marquees.posts().size(), 1u);  // the luxury gift's; platform 0 names no platform of the service
    EXPECT_EQ(marquees.posts()[0].first, "GiftMarquee");
    ASSERT_TRUE(runUntil([&] { return !played.empty(); }));
    EXPECT_EQ(played, std::vector<int>{0});
}

}  // namespace
