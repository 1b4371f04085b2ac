/*
 * Exercises the gift picker from its layout to the bytes a chosen gift puts on the wire. The
 * picker reads its catalogue, headings, cash and login from the global UserStatus and learns of
 * the chosen person by notification; choosing a gift makes it post a request, which PostRecorder
 * hands to the tests one at a time. The screen's own send road takes the same posts, and its
 * refusals come back as public chat lines. The last fixture adds a room server to read the gift
 * command that is finally sent. Gifts are named by their position in the whole catalogue up to
 * that point, and by their index only in the command.
 */
#include "room/RoomTestSupport.h"

#include "core/config/BaseConfig.h"
#include "core/config/Gift.h"
#include "core/config/GiftHead.h"
#include "core/session/UserStatus.h"
#include "peers/chat/RoomPeer.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomSocket.h"
#include "room/gifts/AnchorGifts.h"
#include "room/gifts/GiftView.h"
#include "room/send/AnchorSendRoad.h"
#include "shell/AppDelegate.h"
#include "shell/views/WDActionSheet.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace roomtest;
namespace ui = platform::ui;

namespace {

// The name and picture are made from g->index, as the parameter has been moved from by then. Index
// 20 gives the picture pic20.png, which the layout test expects.
std::shared_ptr<Gift> gift(std::string index, std::string type, std::string value = "1") {
    auto g = std::make_shared<Gift>();
    g->index = std::move(index);
    g->type = std::move(type);
    g->itemvalue = std::move(value);
    g->itemname = "礼物" + *g->index;
    g->picname = "pic" + *g->index + ".png";
    return g;
}

// A category heading. Its type is matched with Gift::type, so gifts of type 1 appear on the page
// of the heading with type 1.
std::shared_ptr<GiftHead> head(std::string type, std::string name) {
    auto h = std::make_shared<GiftHead>();
    h->giftType = std::move(type);
    h->giftName = std::move(name);
    return h;
}

// Reads four bytes in the host's byte order; memcpy is used because the offset need not be
// aligned. A payload too short for the offset reads as 0.
int32_t i32At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The requests the picker posts, from its workers.
class PostRecorder {
public:
    PostRecorder() {
        for (const char* name : {"SendGift", "SendPublicChatMessage"})
            platform::NotificationCenter::defaultCenter().addObserver(name, this,
                                                                      [this](const platform::Notification& n) {
                                                                          // Notified under the lock: a reader that saw
                                                                          // the post may let the recorder go.
                                                                          std::lock_guard lock(m_mutex);
                                                                          m_posts.push_back({n.name, n.userInfo});
                                                                          m_cv.notify_all();
                                                                      });
    }
    // The observers point at this object, so they are removed before its mutex and queue are
    // destroyed.
    ~PostRecorder() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
    // Takes the oldest post off the queue, so calls see the posts in order and each one once. When
    // the wait runs out it returns an empty name, which fails the caller's comparison.
    std::pair<std::string, platform::Value> next() {
        std::unique_lock lock(m_mutex);
        if (!testsupport::waitFor(m_cv, lock, [&] { return !m_posts.empty(); })) return {};
        auto p = m_posts.front();
        m_posts.erase(m_posts.begin());
        return p;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::pair<std::string, platform::Value>> m_posts;
};

// Signs a user in with two people listed, a catalogue of 13 gifts and eight headings, and installs
// an application delegate with a window, where the count sheet will appear.
struct GiftViewTest : RoomScreenTest {
    GiftViewTest() {
        auto status = UserStatus::getGlobalUserStatus();
        using Map = UserStatus::RoomUserMap;
        for (auto [id, name] : {std::pair{kMe, "我自己"}, std::pair{kZhang, "张三"}}) {
            platform::Value e = person(5);
            e.set("USER_ID", std::to_string(id));
            e.set("USER_NAME", name);
            status->setRoomUser(Map::OnlineUsers, std::to_string(id), e);
        }
        status->setIsLogin(true);
        // Exactly the price of one world prop, and well above 1314 gifts of value 1, the dearest
        // choices the tests make.
        status->setUserCash(100000);
        // Positions 0…10: category 1; 11: category 2; 12: the world prop (category 3).
        std::vector<std::shared_ptr<Gift>> gifts;
        // Positions and indexes differ: position i holds the gift with index 10 + i, so position 3
        // is gift 13.
        for (int i = 0; i < 11; ++i) gifts.push_back(gift(std::to_string(10 + i), "1"));
        gifts.push_back(gift("61", "2"));
        gifts.push_back(gift("2000", "3", "100000"));
        status->setGifts(gifts);
        // Only the first three headings have gifts; the other five give empty pages and make the
        // tab strip wider than its view.
        status->setGiftHeads({head("1", "热门"), head("2", "豪华"), head("3", "道具"), head("4", "四"), head("5", "五"),
                              head("6", "六"), head("7", "七"), head("8", "八")});
        app = AppDelegate::make();
        app->setWindow(ui::Window::make(ui::Screen::mainScreen().bounds()));
        ui::Application::sharedApplication().setDelegate(app);
        // The screen's picker was made with the catalogue of the fixture: a fresh one for layouts.
        picker = anchor->giftView();
    }
    // UserStatus outlives the test, so the headings are taken out again; without them a later
    // picker builds no pages.
    ~GiftViewTest() override { UserStatus::getGlobalUserStatus()->setGiftHeads({}); }

    // Opens the count sheet from the count button, chooses its row `row` and finishes.
    void chooseCount(int row) {
        // A failed ASSERT in here leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        picker->num_btn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        std::shared_ptr<WDActionSheet> sheet;
        // The sheet is added to the application's window and not to the picker, so it has to be
        // looked for there.
        for (const auto& v : app->window()->subviews())
            if (auto s = std::dynamic_pointer_cast<WDActionSheet>(v)) sheet = s;
        ASSERT_TRUE(sheet);
        sheet->num_picker()->selectRowInComponentAnimated(row, 0, false);
        // Selecting the row does not yet change the count; the finish action hands it to the
        // picker and drain lets that work run.
        sheet->finishSegmentAction(sheet->finishSegment());
        drain();
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<GiftView> picker;
    // Declared last, so its observers are registered after the picker is set up and removed before
    // the other members go.
    PostRecorder posts;
};

TEST_F(GiftViewTest, PagesAndTabs) {
    auto config = std::make_shared<BaseConfig>();
    config->itemPicRootUrl = "http://127.0.0.1:9/item/";
    UserStatus::getGlobalUserStatus()->setBaseConfig(config);
    // A new view, laid out from the fixture's catalogue and the picture root set just above, which
    // the screen's own picker had not seen.
    auto view = GiftView::make(ui::Rect{0, 0, 320, GiftView::kHeight}, nullptr);
    view->setGiftItem();
    const auto pages = view->pages();
    ASSERT_EQ(pages.size(), 8u);
    // Eleven gifts of one category: rows of 5, 5 and 1.
    const auto& first = pages[0];
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(first->frame(), (ui::Rect{0, 50, 320, 255}));
    EXPECT_EQ(first->contentSize(), (ui::Size{320, 255}));
    ASSERT_EQ(first->subviews().size(), 11u);
    // Five cells share the width, 320 / 5 = 64, and rows are 85 high. Cell 10 is in column 10 % 5
    // = 0 of row 10 / 5 = 2, so it starts at y 170, and three rows make the content 255 high.
    const ui::Rect expected[] = {{0, 0, 64, 85}, {256, 0, 64, 85}, {0, 85, 64, 85}, {0, 170, 64, 85}};
    const size_t which[] = {0, 4, 5, 10};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(first->subviews()[which[i]]->frame(), expected[i]);
    auto cell = std::dynamic_pointer_cast<GiftItem>(first->subviews()[10]);
    ASSERT_TRUE(cell);
    // The tag is the position in the whole catalogue and not on the page: the first cell of the
    // second page has tag 11. The picker's send requests use the same number.
    EXPECT_EQ(cell->btnSelected()->tag(), 10);
    EXPECT_EQ(cell->nameLable()->text(), "礼物20");
    EXPECT_EQ(cell->imageView()->imageURL(), "http://127.0.0.1:9/item/pic20.png");
    EXPECT_EQ(cell->imageView()->placeholderImage()->name(), "ic_gift_default.png");
    EXPECT_EQ(pages[1]->subviews().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<GiftItem>(pages[1]->subviews()[0])->btnSelected()->tag(), 11);
    EXPECT_EQ(pages[1]->contentSize(), (ui::Size{320, 85}));
    // A category without gifts still has its page, with a content height of 0, so pages and tabs
    // keep the same numbering.
    EXPECT_EQ(pages[7]->contentSize(), (ui::Size{320, 0}));
    for (size_t i = 1; i < pages.size(); ++i) EXPECT_TRUE(pages[i]->isHidden());

    // Eight categories: a strip 352 wide whose last tab scrolls fully into view.
    const auto strip = view->headView();
    ASSERT_TRUE(strip);
    // Eight tabs of 44 make 352. Bringing the last one into view moves the strip by 52, which
    // leaves its right edge at 352 - 52 = 300, the width that shows.
    EXPECT_EQ(strip->scrollView()->contentSize().width, 352);
    strip->scrollView()->scrollRectToVisibleAnimated(strip->tab(7)->frame(), false);
    EXPECT_EQ(strip->scrollView()->contentOffset().x, 52);

    // The chosen tab changes nothing; another shows its page.
    strip->tab(0)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(strip->selectBtn(), strip->tab(0));
    EXPECT_FALSE(pages[0]->isHidden());
    EXPECT_EQ(strip->tab(0)->currentBackgroundImage()->name(), "giftViewLeftSelected.png");
    strip->tab(7)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(strip->selectBtn(), strip->tab(7));
    // Exactly one page is visible at a time, the one with the chosen tab's number.
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i]->isHidden(), i != 7);
    EXPECT_EQ(strip->tab(7)->currentBackgroundImage()->name(), "giftViewRightSelected.png");
    // The end tabs have images of their own, left and right, and those between share the middle
    // one; the tab that lost the choice goes back to its unselected image.
    EXPECT_EQ(strip->tab(0)->currentBackgroundImage()->name(), "giftViewLeftUnselected.png");
    EXPECT_EQ(strip->tab(3)->currentBackgroundImage()->name(), "giftViewMiddleUnselected.png");
}

TEST_F(GiftViewTest, EmptyCatalogueBuildsNothing) {
    for (bool heads : {false, true}) {
        auto status = UserStatus::getGlobalUserStatus();
        if (!heads)
            status->setGiftHeads({});
        else
            status->setGifts({});
        auto view = GiftView::make(ui::Rect{0, 0, 320, GiftView::kHeight}, nullptr);
        view->setGiftItem();
        // Nothing half-built is left: the page list is empty and there is no tab strip, so users
        // of headView must expect null.
        EXPECT_TRUE(view->pages().empty());
        EXPECT_FALSE(view->headView());
    }
}

TEST_F(GiftViewTest, RefusalsBeforeTheSendRoad) {
    ASSERT_TRUE(picker);
    struct Case {
        const char* what;
        bool login;
        const char* person;  // posted as the chosen person, or nullptr
        const char* notice;
    };
    // The order counts, because a chosen person stays chosen: the case with nobody chosen has to
    // run before the first id is posted. The id -1 stands for everyone and counts as no choice.
    const Case cases[] = {
        {"signed out", false, nullptr, "您未登录！"},
        {"nobody chosen", true, nullptr, "请选择送礼物的对象..."},
        {"everyone", true, "-1", "请选择送礼物的对象..."},
        {"oneself", true, "1000", "不能给自己送礼物..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect the same notice, so without clearing, the third would be satisfied by
        // the line of the second.
        recorder->clear();
        UserStatus::getGlobalUserStatus()->setIsLogin(c.login);
        if (c.person)
            platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonGift", std::string(c.person));
        picker->selectedGift(0);
        const auto [name, info] = posts.next();
        // The picker itself does not check the login: the signed-out request goes out as SendGift
        // and is refused further on. The other three refusals are posted by the picker as a public
        // chat message.
        EXPECT_EQ(name, c.login ? "SendPublicChatMessage" : "SendGift");
        ASSERT_TRUE(runUntil([&] {
            for (const Line& l : recorder->lines("PublicMessage"))
                if (l.html.find(c.notice) != std::string::npos) return true;
            return false;
        }));
        EXPECT_FALSE(anchor->sendRoad().giftShouldSend().load());  // taken by the send road
    }
    // A refusal does not undo the choice: the user's own id, posted last, is still the chosen one
    // and its name is on the button.
    EXPECT_EQ(anchor->gifts().giftPeopleSelectTag(), kMe);
    EXPECT_EQ(picker->people_select_btn()->currentTitle(), "我自己");
}

TEST_F(GiftViewTest, CountsPeopleAndCash) {
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->num_array(), (std::vector<std::string>{"1", "18", "38", "99", "888", "999", "1314", "9999"}));
    EXPECT_EQ(picker->num_btn()->currentTitle(), "1");
    EXPECT_EQ(picker->people_select_btn()->currentTitle(), "所有人");
    // Row 6 of the counts listed above, counted from 0, is 1314.
    ASSERT_NO_FATAL_FAILURE(chooseCount(6));
    EXPECT_EQ(picker->num_btn()->currentTitle(), "1314");

    platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonGift", std::to_string(kZhang));
    EXPECT_EQ(picker->people_select_btn()->tag(), kZhang);
    platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonGift", std::string("4242"));  // not listed
    // An id outside the user list is ignored, and the person chosen before stays.
    EXPECT_EQ(picker->people_select_btn()->tag(), kZhang);
    picker->selectedGift(11);
    auto [name, info] = posts.next();
    EXPECT_EQ(name, "SendGift");
    EXPECT_EQ(info["TO_USER_ID"].stringValue(), "2002");
    EXPECT_EQ(info["TO_USER_NAME"].stringValue(), "张三");
    EXPECT_EQ(info["GIFT_POSITION"].stringValue(), "11");
    // The count chosen earlier is still in force, and all of the request's values are strings.
    EXPECT_EQ(info["GIFT_NUM"].stringValue(), "1314");

    // The world prop needs no person.
    platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonGift", std::string("-1"));
    picker->selectedGift(12);
    std::tie(name, info) = posts.next();
    EXPECT_EQ(name, "SendGift");
    // With everyone chosen an ordinary gift is refused, but the world prop at position 12 goes out
    // with -1 as the receiver.
    EXPECT_EQ(info["TO_USER_ID"].stringValue(), "-1");
    EXPECT_EQ(info["GIFT_POSITION"].stringValue(), "12");
    picker->selectedGift(13);  // past the catalogue: nothing
    // This also proves that position 13 posted nothing: its post would be first in the queue, and
    // next would return it instead of the refusal.
    picker->selectedGift(0);
    std::tie(name, info) = posts.next();
    EXPECT_EQ(name, "SendPublicChatMessage");

    // The first value is the cash and the second the score; the score arrives as 56.0 and is shown
    // without decimals.
    platform::NotificationCenter::defaultCenter().post(
        "UpdateUserCash", platform::Value::array({platform::Value(int64_t{1234}), platform::Value(56.0)}));
    EXPECT_EQ(picker->goldLabel()->text(), "1234");
    EXPECT_EQ(picker->scoreLabel()->text(), "56");
}

TEST_F(GiftViewTest, BelowItsPagesThePickerShowsWhereItsFieldsAre) {
    ASSERT_TRUE(picker);
    // At scale 1 a pixel is a point, so the boxes below can be given in the picker's own
    // coordinates.
    const auto picture = ui::ViewRenderer::renderView(*picker, 1);
    const ui::Rgba background = picture->pixelAt(160, 200);
    // The coins' and score's marks, the recharge button, the captions and the person and count
    // fields: each shows something besides the panel's background.
    struct Place {
        const char* what;
        ui::Rect box;
    };
    for (const Place& place : {Place{"coins mark", {28, 321, 16, 16}}, Place{"score mark", {152, 321, 16, 16}},
                               Place{"recharge button", {260, 316, 40, 28}}, Place{"送给", {6, 360, 40, 30}},
                               Place{"person field", {50, 360, 100, 30}}, Place{"数量", {156, 360, 40, 30}},
                               Place{"count field", {200, 360, 100, 30}}}) {
        // A pixel counts when its three channel differences add up to more than 60: 20 in each is
        // not enough, 21 is. More than 20 such pixels must be found, so a stray one does not pass
        // for a field.
        int shown = 0;
        for (int y = static_cast<int>(place.box.minY()); y < static_cast<int>(place.box.maxY()); ++y)
            for (int x = static_cast<int>(place.box.minX()); x < static_cast<int>(place.box.maxX()); ++x) {
                const ui::Rgba p = picture->pixelAt(x, y);
                shown +=
                    std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60;
            }
        EXPECT_GT(shown, 20) << place.what;
    }
    // Writes the picture for viewing only when the variable names a directory; the checks above do
    // not depend on it.
    if (const char* shots = std::getenv("CORVINA_SHOTS"))
        ui::UiTesting::writePng(std::filesystem::path(shots) / "gift-picker.png", picker);
}

// The base fixture fills the catalogue and lists before the room is entered; drain then runs what
// entering left queued.
struct GiftViewRoomTest : GiftViewTest {
    GiftViewRoomTest() : room(*recorder) { drain(); }
    EnteredRoom room;
};

TEST_F(GiftViewRoomTest, TheChosenCountReachesTheRoomServer) {
    ASSERT_TRUE(room.entered());
    UserStatus::getGlobalUserStatus()->setUserCash(100000);
    platform::NotificationCenter::defaultCenter().post("UpdateSelectPersonGift", std::to_string(kZhang));
    ASSERT_NO_FATAL_FAILURE(chooseCount(6));
    picker->selectedGift(3);
    // Waiting for the request comes first, because the picker posts it from a worker; draining
    // earlier could find nothing to send.
    ASSERT_EQ(posts.next().first, "SendGift");
    drain();  // the send road sends on the main thread
    // A probe after it: everything sent before has arrived once the probe has.
    RoomSocket_SendColourBar(99, 99);
    std::optional<peers::Frame> sent;
    // Goes through the frames in the order received, keeps the latest gift command and stops at
    // the probe, known by its 99 at offset 4. A missing probe fails the test instead of looping
    // on.
    for (size_t i = 0;; ++i) {
        auto frame = room.peer().waitFrame(i);
        ASSERT_TRUE(frame) << "the probe never arrived";
        if (frame->command == ROOM_CMD_GIFT) sent = frame;
        if (frame->command == ROOM_CMD_COLOR_WORD && i32At(frame->payload, 4) == 99) break;
    }
    ASSERT_TRUE(sent);
    // The command carries the gift's index and not its position: position 3 was chosen and 13 is
    // sent. The receiver is at offset 24 and the count at offset 44.
    EXPECT_EQ(i32At(sent->payload, 4), 13);
    EXPECT_EQ(i32At(sent->payload, 24), kZhang);
    EXPECT_EQ(i32At(sent->payload, 44), 1314);
}

}  // namespace
