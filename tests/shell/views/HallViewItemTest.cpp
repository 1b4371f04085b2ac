// The room tile of the room lists: its layout, what a room fills in, and a tap handing the
// room to the delegate.
#include "shell/ScreenTestSupport.h"

#include "core/models/Room.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/views/HallViewItem.h"

using namespace platform::ui;

namespace {

// Checks one room tile from its layout to the tap that hands over its room. The tile is put on a
// shown screen, since the touches are sent to its button there. Setting a room fills the labels,
// the image address and the button's tag; pressing the button then passes the room to the
// delegate, which records its id, or 0 for a null room.
struct Rooms : HallViewItemDelegate {
    std::vector<int64_t> pushed;
    void pushToRoom(const std::shared_ptr<Room>& room) override { pushed.push_back(room ? room->roomId() : 0); }
};

struct HallViewItemTest : ScreenTest {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    HallViewItemTest() { show(screen); }
};

TEST_F(HallViewItemTest, ShowsTheRoomAndHandsItToTheDelegateOnATap) {
    auto item = HallViewItem::initWithFrame({12.5, 100, 90, 105});
    screen->view()->addSubview(item);
    // The picture ends at 5 + 75 = 80. The dark strip, 66 + 14, ends on the same line, and the
    // title starts there.
    EXPECT_EQ(item->iConImage()->frame(), (Rect{0, 5, 90, 75}));
    EXPECT_EQ(item->blackImage()->frame(), (Rect{0, 66, 90, 14}));
    EXPECT_EQ(item->roomTitleLabel()->frame(), (Rect{0, 80, 90, 20}));
    EXPECT_EQ(item->peopleNumberLabel()->textAlignment(), TextAlignment::Right);
    EXPECT_EQ(item->button()->frame(), (Rect{0, 0, 90, 105}));
    // The button is the topmost subview and as large as the tile, so a touch anywhere on the tile
    // lands on it.
    EXPECT_EQ(item->subviews().back(), item->button());

    auto room = std::make_shared<Room>();
    room->setRoomId(10666);
    room->setTitle("@星城 一族@");
    room->setMemberCount(28);
    room->setIconUrl("http://127.0.0.1:9/uploads/10666_523518.jpg");
    item->setHallItem(room);
    EXPECT_EQ(item->roomIdLabel()->text(), "10666");
    EXPECT_EQ(item->peopleNumberLabel()->text(), "28");
    EXPECT_EQ(item->roomTitleLabel()->text(), "@星城 一族@");
    EXPECT_EQ(item->iConImage()->imageURL(), room->iconUrl());
    EXPECT_EQ(item->button()->tag(), 10666);
    EXPECT_EQ(item->pRoom(), room);

    auto rooms = std::make_shared<Rooms>();
    item->setDelegate(rooms);
    // Press and release are sent apart so that the highlight can be seen in between; the returned
    // number ties the release to its press.
    const int touch = UiTesting::touchDown(item->button(), {45, 50});
    EXPECT_EQ(item->button()->backgroundColor(), Color::colorWithWhiteAlpha(1, 0.2));
    UiTesting::touchUp(item->button(), touch, {45, 50});
    EXPECT_EQ(item->button()->backgroundColor(), Color::clearColor());
    EXPECT_EQ(rooms->pushed, std::vector<int64_t>{10666});
}

}  // namespace
