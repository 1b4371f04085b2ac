// A visit to a conversation: deleting, arrivals from the partner and from others, the
// partner's state, faces from the keyboard, and what leaving writes back.
#include "offmsg/chat/ChatTestSupport.h"
#include "platform/ui/lists/TableView.h"

#include "core/config/PFace.h"
#include "core/offchat/OffChatFaceCodes.h"
#include "offmsg/views/EmotionKeyBoardView.h"
#include "offmsg/views/OffChatMessageCell.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace chattest;
namespace off = peers::offchat;
using platform::ui::IndexPath;
using platform::ui::TableViewCellEditingStyle;

namespace {

using VisitTest = ChatTest;

// Writes a conversation with unread count 3 and content "old", values that a test can later see
// replaced or removed.
void addConversation() {
    PDataBase store;
    store.open();
    store
        .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            kUser, kPartner, 2, 3, "old", "2024-06-01 11:00:00", kRoom, "", "小红");
    store.close();
}

// Reads the rows afresh from the store, so a test sees what was really written and not what the
// screen holds in memory.
std::vector<OffMsgListItem> conversations() {
    PDataBase store;
    store.open();
    auto rows = store.getoffMsgListByUid(kUser);
    store.close();
    return rows;
}

// Makes the call the table makes when a deletion is confirmed, without going through editing mode.
void deleteRow(OffChatViewController& screen, int row) {
    screen.tableViewCommitEditingStyleForRowAtIndexPath(*screen.tableView(), TableViewCellEditingStyle::Delete,
                                                        IndexPath::indexPathForRowInSection(row, 0));
}

TEST_F(VisitTest, AMessageSentAndDeletedInOneVisitIsGoneNextTime) {
    storeRow(kPartner, 0, 1, "theirs", "2024-06-01 12:00:00");
    open(partner());
    send("mine");
    ASSERT_EQ(screen->wholeChatArray().size(), 2u);
    // Partner conversations run oldest first, so row 1 is the message just sent. It was not loaded
    // from the store, and its deletion must still reach the stored row, or the second visit would
    // show it again.
    deleteRow(*screen, 1);
    EXPECT_EQ(screen->wholeChatArray().size(), 1u);
    leave();
    open(partner());
    ASSERT_EQ(screen->wholeChatArray().size(), 1u);
    EXPECT_EQ(screen->wholeChatArray()[0]->messageContent, "theirs");
}

TEST_F(VisitTest, DeletingTheLastMessageRemovesTheConversation) {
    // Without this row the last check would pass even if deleting the message left conversations
    // alone.
    addConversation();
    storeRow(kPartner, 0, 1, "theirs", "2024-06-01 12:00:00");
    open(partner());
    deleteRow(*screen, 0);
    EXPECT_TRUE(screen->wholeChatArray().empty());
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(conversations().empty());
}

// Builds a text message as if just received. The sender decides its fate: the partner's is listed
// and stored, another user's is not.
std::shared_ptr<BriskoChatMessage> arrival(int64_t from, const std::string& text) {
    auto m = std::make_shared<BriskoChatMessage>();
    m->fromType = 1;
    m->fromId = static_cast<int32_t>(from);
    m->messageContent = text;
    m->date = "2024-06-01 12:30:00";
    m->msgType = 2;
    m->roomidx = kRoom;
    m->fromsex = 2;
    return m;
}

// Posting does not promise that the message has been handled on return, so callers wait with
// runUntil for the effect they expect.
void post(const std::shared_ptr<BriskoChatMessage>& m, const char* name = "DISPLAY_NEWCHAT_MESSAGE") {
    platform::NotificationCenter::defaultCenter().post(
        name, std::any(), platform::Value::dictionary({{"command", "565"}, {"object", platform::Value::object(m)}}));
}

TEST_F(VisitTest, ArrivalsFromThePartnerAreStoredOthersOnlyMarkItOnline) {
    // Partner state 0 is offline: the label says so and the cover lies over the input bar.
    open(partner(0));
    EXPECT_EQ(screen->anthorName()->text(), "离线");
    EXPECT_FALSE(screen->sending().unablebtn()->isHidden());
    post(arrival(30001, "someone else"));
    // The message of another user turns the label to online and lifts the cover, but leaves no
    // trace in the list or in either store.
    ASSERT_TRUE(runUntil([&] { return screen->anthorName()->text() == "在线"; }));
    EXPECT_TRUE(screen->sending().unablebtn()->isHidden());
    EXPECT_TRUE(screen->wholeChatArray().empty());
    EXPECT_TRUE(stored(30001).empty());

    auto gift = arrival(kPartner, "赠送给你1个花");
    gift->msgType = 3;
    post(gift, "DISPLAY_OFFCHAT_MESSAGE");
    ASSERT_TRUE(runUntil([&] { return screen->wholeChatArray().size() == 1; }));
    // The screen changes the very object that was posted: fromsex goes from 2 to 3 for a gift, and
    // the stored row has the same 3.
    EXPECT_EQ(gift->fromsex, 3);
    EXPECT_EQ(gift->fromType, 1);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].fromsex, 3);
    // Kept its row id: deleting it reaches the store.
    deleteRow(*screen, 0);
    EXPECT_TRUE(stored().empty());
}

TEST_F(VisitTest, AStatusWithoutThePartnersKeyMarksItOfflineAndTheCoverAlerts) {
    open(partner(1));
    EXPECT_EQ(screen->anthorName()->text(), "在线");
    EXPECT_TRUE(screen->sending().unablebtn()->isHidden());
    // Keys have the form 1_user_room. This one names another user, and the lack of the partner's
    // own key is what counts as offline.
    platform::NotificationCenter::defaultCenter().post("UPDETA_OFFLISTUSERS_STATUS",
                                                       platform::Value::dictionary({{"1_30001_1", "1"}}));
    ASSERT_TRUE(runUntil([&] { return screen->anthorName()->text() == "离线"; }));
    EXPECT_EQ(screen->buddy()->state, 0);
    EXPECT_FALSE(screen->sending().unablebtn()->isHidden());
    // While the partner is offline the cover takes the tap in place of the input bar and explains
    // why nothing can be sent.
    EXPECT_TRUE(platform::ui::UiTesting::tap(screen->sending().unablebtn()));
    EXPECT_TRUE(alertSays(alert(), {"无法发送消息", "该用户已经离线", "确定"}));
    // Now both the partner's id and room are in the key, so the partner is online again and the
    // cover goes.
    platform::NotificationCenter::defaultCenter().post(
        "UPDETA_OFFLISTUSERS_STATUS", platform::Value::dictionary({{fmt::format("1_{}_{}", kPartner, kRoom), "1"}}));
    ASSERT_TRUE(runUntil([&] { return screen->anthorName()->text() == "在线"; }));
    EXPECT_TRUE(screen->sending().unablebtn()->isHidden());
}

TEST_F(VisitTest, APickedFaceGoesToTheEndAndTravelsAsItsHotKey) {
    // The face list of the bundle (1 to 82 without 67), as the configuration loads it.
    std::vector<std::shared_ptr<PFace>> faces;
    for (int n = 1; n <= 82; ++n) {
        if (n == 67) continue;
        auto face = std::make_shared<PFace>();
        face->fp = fmt::format("{}@2x.png", n);
        // The number is padded to two digits, so face 5 becomes "/[MRF_100005", the key expected
        // in the request below.
        face->hk = fmt::format("/[MRF_1000{:02}", n);
        faces.push_back(face);
    }
    // The face list belongs to the global user status and outlives this test, so it is emptied
    // again at the end.
    UserStatus::getGlobalUserStatus()->setFaces(faces);
    open(partner());
    type("ab");
    screen->sending().showPhraseInfo();
    ASSERT_TRUE(screen->sending().emotionKeyBoardView());
    EXPECT_EQ(screen->sending().inputTextView()->inputView(), screen->sending().emotionKeyBoardView());
    EXPECT_EQ(screen->sending().emotionKeyBoardView()->frame().size, (platform::ui::Size{320, 216}));
    const std::string code = OffChatFaceCodes::codeForFaceNumber("5");
    screen->sending().emotionKeyBoardEmotion(*screen->sending().emotionKeyBoardView(), code);
    // The field shows the code and not the hot key; the exchange happens only on the way to the
    // peer.
    EXPECT_EQ(screen->sending().inputTextView()->text(), "ab" + code);
    screen->sending().sendMessage_Click();
    const auto request = chatRequest();
    ASSERT_TRUE(request);
    EXPECT_NE(request->xml.find("<Tx>ab/[MRF_100005</Tx>"), std::string::npos) << request->xml;
    // The store keeps the code as typed, so the two forms of one message differ: code here, hot
    // key in the request.
    EXPECT_EQ(stored()[0].messageContent, "ab" + code);
    UserStatus::getGlobalUserStatus()->setFaces({});
}

// The face button puts the face keyboard on the screen in place of the keyboard, with the input
// bar above it, on a phone and beside a desktop's keyboard alike; a face tapped there goes into
// the text, and the button again takes the faces away.
TEST_F(VisitTest, TheFaceButtonShowsTheFacesAboveWhichTheBarStands) {
    // Resets the global keyboard setting in a destructor, so it is undone even when a failed
    // ASSERT leaves the test early.
    struct PhoneKeyboardAfter {
        ~PhoneKeyboardAfter() { platform::ui::Keyboard::setHardware(false); }
    } phoneKeyboardAfter;
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "desktop keyboard" : "phone keyboard");
        platform::ui::Keyboard::setHardware(hardware);
        open(partner());
        auto& sending = screen->sending();
        type("ab");
        ASSERT_TRUE(platform::ui::UiTesting::tap(sending.faceButton()));
        auto faces = sending.emotionKeyBoardView();
        ASSERT_TRUE(faces);
        ASSERT_TRUE(faces->window());
        const auto panel = faces->convertRectToView(faces->bounds(), nullptr);
        // The panel reaches the bottom of the screen in both keyboard modes, and the bar must end
        // exactly where the panel begins.
        EXPECT_EQ(panel.maxY(), platform::ui::Screen::mainScreen().bounds().height());
        EXPECT_EQ(panel.height(), 216);
        const auto bar = sending.toolbarView()->convertRectToView(sending.toolbarView()->bounds(), nullptr);
        EXPECT_EQ(bar.maxY(), panel.y());
        auto key = faces->scrollView()->subviews()[0]->subviews()[0];
        ASSERT_TRUE(platform::ui::UiTesting::tap(key));
        EXPECT_EQ(sending.inputTextView()->text(), "ab" + OffChatFaceCodes::codeForFaceNumber("1"));

        // The second tap has to take the panel out of its superview, not just cover it.
        ASSERT_TRUE(platform::ui::UiTesting::tap(sending.faceButton()));
        EXPECT_FALSE(faces->superview());
        // Ends the visit so that the next round, with the other keyboard setting, opens a fresh
        // screen.
        leave();
    }
}

// A conversation whose room number is 0 (the partner was in no room) is still a conversation:
// each message is a bubble, none a blank row or a notice.
TEST_F(VisitTest, AConversationFromRoomZeroShowsABubblePerMessage) {
    // The last argument is the room. Notices are stored with partner 0 and room 0, so the room
    // alone must not make a row a notice; here the partner is a real one.
    storeRow(kPartner, 0, 1, "来自房间零", "2024-06-01 12:00:00", 0);
    storeRow(kPartner, 1, 1, "我的回答", "2024-06-01 12:01:00", 0);
    auto buddy = partner();
    buddy->roomid = 0;
    open(buddy);
    ASSERT_EQ(screen->wholeChatArray().size(), 2u);
    // The table gives a cell only for a row it has laid out, so layout comes before the lookup.
    screen->tableView()->layoutIfNeeded();
    for (int row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<OffChatMessageCell>(
            screen->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(row, 0)));
        ASSERT_TRUE(cell) << "row " << row;
        // The search covers all bubbles on the screen; comparing the superview with this cell's
        // content view picks out the one of this row.
        const auto bubbles = platform::ui::UiTesting::findByClass("OffChatFaicalView");
        EXPECT_TRUE(std::any_of(bubbles.begin(), bubbles.end(),
                                [&](const auto& bubble) { return bubble->superview() == cell->contentView(); }))
            << "row " << row;
        // The bubble lays its text out a character a label.
        std::string shown;
        for (const auto& bubble : bubbles)
            if (bubble->superview() == cell->contentView())
                for (const auto& part : bubble->subviews())
                    if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(part)) shown += label->text();
        // Joining the labels in subview order must give the whole text, so a missing or misplaced
        // character fails.
        EXPECT_EQ(shown, row == 0 ? "来自房间零" : "我的回答") << cell->describe();
    }
    platform::ui::UiTesting::writePng(std::filesystem::path(std::getenv("CORVINA_HOME")) / "room-zero.png");
}

// Where a chat row's parts stand in the window: the bubble's content and picture, the avatar
// and the date line; and the row's delete control, in editing mode.
struct RowParts {
    platform::ui::Rect content, picture, avatar, date;
    // Empty outside editing mode, so its absence shows that the mode has been left.
    std::optional<platform::ui::Rect> control;
};

// Measures visible chat rows in window coordinates after forcing layout. A row is entered only if
// its cell has a bubble, so the callers' size checks also catch a message drawn without one.
std::map<int, RowParts> rowsInWindow(OffChatViewController& screen) {
    using platform::ui::View;
    auto inWindow = [](const View& part) { return part.convertRectToView(part.bounds(), nullptr); };
    screen.view()->window()->layoutIfNeeded();
    std::map<int, RowParts> rows;
    for (const auto& shown : screen.tableView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<OffChatMessageCell>(shown);
        const auto path = cell ? screen.tableView()->indexPathForCell(*cell) : std::nullopt;
        if (!path) continue;
        const auto& parts = cell->contentView()->subviews();
        // The bubble's content is found by its type among the content view's parts, since its
        // place among them is not fixed by this test.
        const auto content = std::find_if(parts.begin(), parts.end(), [](const auto& part) {
            return std::dynamic_pointer_cast<OffChatFaicalView>(part) != nullptr;
        });
        if (content == parts.end()) continue;
        RowParts row{inWindow(**content), inWindow(*cell->bubbleImageView()), inWindow(*cell->avatar()),
                     inWindow(*cell->dataLabel()), std::nullopt};
        if (cell->editingControl()) row.control = inWindow(*cell->editingControl());
        rows[path->row] = row;
    }
    return rows;
}

// In editing mode every row stays in the window beside its delete control: an own message where
// it was, at the right edge, the partner's moved right by the control; a message arriving
// meanwhile (the table loaded again) is placed alike, and leaving editing mode puts every row
// back.
TEST_F(VisitTest, EditingModeKeepsTheRowsInTheWindowBesideTheirDeleteControls) {
    storeRow(kPartner, 0, 1, "你好，在吗？", "2024-06-01 12:00:00");
    open(partner());
    send("我今晚一定来看");
    const auto before = rowsInWindow(*screen);
    ASSERT_EQ(before.size(), 2u);
    const double windowWidth = screen->view()->window()->bounds().width();
    auto tapEdit = [&] {
        return platform::ui::UiTesting::tap(screen->navigationItem().rightBarButtonItem()->customView());
    };

    ASSERT_TRUE(tapEdit());
    ASSERT_TRUE(screen->isEditing());
    // Row 2 arrives while the table is in editing mode, so its cell is laid out for the first time
    // with the controls already showing.
    post(arrival(kPartner, "收到啦"));
    ASSERT_TRUE(runUntil([&] { return screen->wholeChatArray().size() == 3; }));
    const auto editing = rowsInWindow(*screen);
    ASSERT_EQ(editing.size(), 3u);
    for (const auto& [row, parts] : editing) {
        SCOPED_TRACE(row);
        // In the list an own message has fromType 0; the partner's has 1 when it arrives live and
        // 2 when loaded, so only the comparison with 0 separates the sides.
        const bool own = screen->wholeChatArray()[static_cast<size_t>(row)]->fromType == 0;
        ASSERT_TRUE(parts.control);
        for (const auto& part : {parts.content, parts.picture, parts.avatar, parts.date}) {
            EXPECT_GE(part.minX(), parts.control->maxX()) << platform::ui::toString(part);
            EXPECT_LE(part.maxX(), windowWidth) << platform::ui::toString(part);
        }
        // The row that arrived during editing has no earlier position; it is compared with row 0
        // after the loop.
        if (!before.count(row)) continue;
        const auto& was = before.at(row);
        // An own message already has room on its left and stays put. The partner's starts at the
        // left edge and must move by exactly the table's editing indent to clear the control.
        const double moved = own ? 0 : platform::ui::TableViewCell::kEditingIndent;
        EXPECT_EQ(parts.content, was.content.offsetBy(moved, 0));
        EXPECT_EQ(parts.picture, was.picture.offsetBy(moved, 0));
        EXPECT_EQ(parts.avatar, was.avatar.offsetBy(moved, 0));
    }
    // The one that arrived stands as the partner's other one does.
    EXPECT_EQ(editing.at(2).avatar.minX(), editing.at(0).avatar.minX());
    EXPECT_EQ(editing.at(2).content.minX(), editing.at(0).content.minX());

    ASSERT_TRUE(tapEdit());
    ASSERT_FALSE(screen->isEditing());
    const auto after = rowsInWindow(*screen);
    // Compares the two rows measured before editing. Here the date line must match as well, though
    // during editing it was only held to the window and the control.
    for (const auto& [row, was] : before) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(after.count(row));
        const auto& parts = after.at(row);
        EXPECT_FALSE(parts.control);
        EXPECT_EQ(parts.content, was.content);
        EXPECT_EQ(parts.picture, was.picture);
        EXPECT_EQ(parts.avatar, was.avatar);
        EXPECT_EQ(parts.date, was.date);
    }
}

TEST_F(VisitTest, LeavingWritesTheLastMessageIntoTheConversation) {
    addConversation();
    open(partner());
    // For the length of the visit the manager holds the partner's id as current, and leaving sets
    // it back to 0.
    EXPECT_EQ(manager.currentUID(), kPartner);
    send("bye");
    // Read before leaving, while the screen still has its list.
    const std::string date = screen->wholeChatArray().back()->date;
    leave();
    EXPECT_EQ(manager.currentUID(), 0);
    const auto rows = conversations();
    // Still one row: leaving updates the existing conversation, replacing "old" and bringing the
    // unread count from 3 to 0.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].content, "bye");
    EXPECT_EQ(rows[0].strTime, date);
    EXPECT_EQ(rows[0].unReadCount, 0);
}

TEST_F(VisitTest, TheInputBarRefusesReturnAndGrows) {
    open(partner());
    auto text = screen->sending().inputTextView();
    ASSERT_TRUE(text->becomeFirstResponder());
    // A return inserted by itself is refused, yet a return that replaces one character is let in
    // below, and the second line makes the bar grow.
    EXPECT_FALSE(text->insertText("\n"));
    ASSERT_TRUE(text->insertText("a"));
    EXPECT_EQ(screen->sending().toolbarView()->frame().size.height, 44);
    EXPECT_TRUE(text->replaceText({0, 1}, "\n"));  // replacing one character
    EXPECT_GT(screen->sending().toolbarView()->frame().size.height, 44);
    // Far more text than the bar can show, so growth must stop: the bar at 98 and the text view
    // inside it at 88.
    for (int i = 0; i < 12; ++i) text->insertText("长长长长长长长长长长长长长长长");
    EXPECT_EQ(screen->sending().toolbarView()->frame().size.height, 98);
    EXPECT_EQ(text->frame().size.height, 88);
    const auto bar = screen->sending().toolbarView()->frame();
    // The bar grows upward: its lower edge stays on top of the keyboard however tall it gets.
    EXPECT_EQ(bar.origin.y + bar.size.height,
              screen->view()->bounds().size.height - screen->sending().keyBoardHeight());
}

}  // namespace
