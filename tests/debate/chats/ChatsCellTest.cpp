// The debate message cell: its layout by sender and kind of post, the number badges, the
// handlers it calls, and the follow notices every live cell hears.

#include "core/models/BriskoChatMessage.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "peers/base/WebPeer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ScreenTestSupport.h"

#include <thread>

using namespace platform::ui;

namespace {

// Compares the whole text, so a longer toast that only contains it is not counted. The static cast
// checks nothing and relies on the class name belonging to Toast.
size_t toasts(const std::string& text) {
    size_t n = 0;
    for (const auto& v : UiTesting::findByClass("Toast"))
        if (std::static_pointer_cast<Toast>(v)->text() == text) ++n;
    return n;
}

// A view without an image gives "", so a missing picture fails a comparison with its name and does
// not stop the test on a null pointer.
std::string imageName(const std::shared_ptr<ImageView>& view) { return view->image() ? view->image()->name() : ""; }

}  // namespace

// The three handlers write into one list, so comparing the whole vector checks which handler ran,
// with what arguments and in what order.
struct ChatsCellTest : ScreenTest {
    std::vector<std::string> calls;

    // The handlers capture the fixture, so a cell must not outlive it. Cells made by one test all
    // write to the same calls.
    std::shared_ptr<BriskoChatsCell> cell() {
        return BriskoChatsCell::initWithStyleReuseIdentifierSelectHandlerShowImageHandlerAvatarHander(
            TableViewCellStyle::Default, "AllChatCell",
            [this](int tag, const std::string& id, const std::string& name) {
                calls.push_back(fmt::format("select {} {} {}", tag, id, name));
            },
            [this](const std::string& url, const std::shared_ptr<View>&) { calls.push_back("image " + url); },
            [this](const std::string& id, const std::string& name, const std::string& avatar) {
                // An empty avatar address still leaves the space before it, which is why the
                // expected line below ends in a blank.
                calls.push_back(fmt::format("avatar {} {} {}", id, name, avatar));
            });
    }

    // In these tests showType 0 is a voice post, 1 text, 2 a picture and 3 a deleted post;
    // fromType 0 is the user, 1 another user and 2 the host.
    static std::shared_ptr<BriskoChatMessage> post(int32_t showType, int32_t fromType = 1) {
        auto m = std::make_shared<BriskoChatMessage>();
        m->showType = showType;
        m->fromType = fromType;
        m->idx = "2000";
        m->userName = "阿明";
        m->index = 5;
        m->level = 3;
        m->messageContent = "hello";
        return m;
    }
};

// A picture with a side of 200 or 300 is halved, so 100 by 300 gives 50 by 150. One of 100 by 100
// gets the fixed 72 by 98, not 50 by 50. The exact limit between the two is not tested.
TEST_F(ChatsCellTest, PicturesShowAtHalfSizeOrTheSmallSize) {
    struct Case {
        int32_t w, h;
        Size shown;
    } cases[] = {{200, 200, {100, 100}}, {100, 300, {50, 150}}, {100, 100, {72, 98}}, {300, 100, {150, 50}}};
    auto c = cell();
    for (const Case& k : cases) {
        // Joins both sides into one number to name the case in a failure: 100 and 300 give 100300.
        SCOPED_TRACE(k.w * 1000 + k.h);
        auto m = post(2);
        m->picWidth = k.w;
        m->picHeight = k.h;
        m->messageContent = "http://127.0.0.1:9/a_s.jpg";
        c->setMessage(m);
        EXPECT_EQ(c->pictureView()->frame().size, k.shown);
        EXPECT_EQ(c->maskButton()->frame(), c->pictureView()->frame());
        // The bubble frames the picture with 18 points more width and 14 more height, so the small
        // 72 by 98 picture has a bubble of 90 by 112.
        EXPECT_EQ(c->bubbleImageView()->frame().size, (Size{k.shown.width + 18, k.shown.height + 14}));
        EXPECT_TRUE(c->contentLabel()->isHidden());
    }
    // The cell still holds the last post of the loop, whose address ends in a_s.jpg. The handler
    // must receive a.jpg, without the "_s" that stands right before the extension.
    c->maskButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    c->avatarBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    auto plain = post(2);
    // Here "_s" is only the start of "_small", so the address must reach the handler unchanged.
    plain->messageContent = "http://127.0.0.1:9/a_small.jpg";
    c->setMessage(plain);
    c->maskButtonAction(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"image http://127.0.0.1:9/a.jpg", "avatar 2000 阿明 ",
                                               "image http://127.0.0.1:9/a_small.jpg"}));
}

// Numbers 0 and 3 have a picture of their own and a blank text; 4, 120 and -1 share one picture
// and write the number out. Only the three-digit number gets the smaller font.
TEST_F(ChatsCellTest, NumberBadgesAndLevels) {
    struct Case {
        int32_t index;
        const char* picture;
        const char* text;
        double points;
    } cases[] = {{0, "zhiding@2x.png", " ", 8},
                 {3, "diban@2x.png", " ", 8},
                 {4, "gangImage@2x.png", "4杠 ", 8},
                 {120, "gangImage@2x.png", "120杠 ", 6.5},
                 {-1, "gangImage@2x.png", "-1杠 ", 8}};
    // One cell serves all the cases in order. As -1 comes after 120, it also checks that the font
    // goes back from 6.5 to 8 when a cell is reused.
    auto c = cell();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        auto m = post(1);
        m->index = k.index;
        c->setMessage(m);
        EXPECT_EQ(imageName(c->countImageView()), k.picture);
        EXPECT_EQ(c->countLabel()->text(), k.text);
        EXPECT_DOUBLE_EQ(c->countLabel()->font().pointSize(), k.points);
    }
    // 99 and 100 lie on either side of the change of file name prefix from "lv" to "ld".
    EXPECT_EQ(BriskoChatsCell::getImageNameWith(99), "lv99.png");
    EXPECT_EQ(BriskoChatsCell::getImageNameWith(100), "ld100.png");
    auto m = post(1);
    m->level = 100;
    c->setMessage(m);
    EXPECT_EQ(imageName(c->levelImageView()), "ld100.png");
}

// The same cell takes each kind of post in turn, so each step also checks that nothing of the one
// before is left, such as the host's tag or the answered number.
TEST_F(ChatsCellTest, LayoutBySender) {
    auto c = cell();
    // A host reply names the answered post in red; the host's coins are not shown.
    auto host = post(1, 2);
    // The answered post's number is put into words the way the badges do it: 2 has a name of its
    // own, while 7 below becomes the number with 杠.
    host->parent = 2;
    host->giftCount = 9;
    host->date = "2014-05-01 20:15:02";
    c->setMessage(host);
    EXPECT_EQ(c->usrLabel()->text(), "阿明: 回复 ");
    EXPECT_EQ(c->resCountLabel()->text(), "板凳");
    EXPECT_EQ(c->resCountLabel()->textColor(), Color::redColor());
    // Setting the message changes the post itself: the 9 coins given above are gone from the
    // shared object, not just left out of the view.
    EXPECT_EQ(host->giftCount, 0);
    EXPECT_TRUE(c->giftView()->coinLabel()->isHidden());
    EXPECT_FALSE(c->gzTagImageView()->isHidden());
    EXPECT_EQ(imageName(c->bubbleImageView()), "Yellow");
    // A full stamp is cut to its time of day. The short "20:16" further down has no date part and
    // is shown as it is.
    EXPECT_EQ(c->dateLabel()->text(), "20:15:02");
    host->parent = 7;
    c->setMessage(host);
    EXPECT_EQ(c->resCountLabel()->text(), "7杠");

    // Another user's post, with a mention and coins.
    auto other = post(1, 1);
    other->atUserName = "我";
    other->giftCount = 4;
    other->date = "20:16";
    c->setMessage(other);
    EXPECT_EQ(c->usrLabel()->text(), "阿明 @ 我");
    EXPECT_EQ(c->resCountLabel()->text(), "");
    EXPECT_EQ(c->giftView()->coinLabel()->text(), "×4");
    EXPECT_TRUE(c->gzTagImageView()->isHidden());
    EXPECT_EQ(c->dateLabel()->text(), "20:16");
    EXPECT_DOUBLE_EQ(c->avatar()->frame().origin.x, 8);
    EXPECT_DOUBLE_EQ(c->contentLabel()->frame().origin.x, 86);
    // The text's size depends on the font, so the bubble is checked against the measured label,
    // with 24 points added each way.
    const Size text = c->contentLabel()->frame().size;
    EXPECT_EQ(c->bubbleImageView()->frame().size, (Size{text.width + 24, text.height + 24}));

    // Own posts are mirrored.
    auto own = post(1, 0);
    own->atUserName = "阿红";
    c->setMessage(own);
    EXPECT_EQ(c->usrLabel()->text(), "我 @ 阿红");
    EXPECT_EQ(c->dateLabel()->text(), "");
    // In a 320-point row the avatar is 56 wide and 8 from the right edge, so it starts at 256 and
    // the bubble must end at 252.
    EXPECT_DOUBLE_EQ(c->avatar()->frame().origin.x, 320 - 8 - 56);
    // The coins go on the side of the bubble away from the avatar, which is the left for own
    // posts.
    EXPECT_LT(c->giftView()->frame().origin.x, c->bubbleImageView()->frame().origin.x);
    EXPECT_EQ(imageName(c->bubbleImageView()), "GreySelf");
    EXPECT_DOUBLE_EQ(c->bubbleImageView()->frame().origin.x + c->bubbleImageView()->frame().size.width,
                     c->avatar()->frame().origin.x - 4);

    // A deleted post stands without a bubble; a voice post leaves the area to its bubble.
    auto deleted = post(3);
    deleted->messageContent = "该条信息已被杠主删除!";
    c->setMessage(deleted);
    EXPECT_EQ(c->bubbleImageView()->frame().size, (Size{0, 0}));
    EXPECT_EQ(c->contentLabel()->text(), "该条信息已被杠主删除!");
    c->setMessage(post(0));
    EXPECT_TRUE(c->contentLabel()->isHidden());
    EXPECT_TRUE(c->bubbleImageView()->isHidden());

    // The bottom bar under the content of the selected row.
    c->setIsShowBottomView(true);
    c->setMessage(post(0));
    EXPECT_FALSE(c->bottomView()->isHidden());
    EXPECT_DOUBLE_EQ(c->bottomView()->frame().origin.y, 90);
    EXPECT_EQ(c->bottomView()->userIdx(), "2000");
    EXPECT_FALSE(c->cellBgImageView()->isHidden());
}

TEST_F(ChatsCellTest, AvatarFromTheWebOrTheDefault) {
    // Declared before the cell so that it is destroyed after it, and the server is still there for
    // as long as the cell may load from it.
    peers::WebPeer web;
    web.route("/face.png", peers::WebReply::text("png", "image/png"));
    auto c = cell();
    auto m = post(1);
    c->setMessage(m);
    EXPECT_EQ(imageName(c->avatar()), "boy.bmp");
    m->avatarUrl = web.url("face.png");
    c->setMessage(m);
    EXPECT_EQ(c->avatar()->imageURL(), web.url("face.png"));
    // The address on the view only tells what was set; waiting for the path proves that the
    // request was really sent.
    EXPECT_TRUE(web.waitPath("/face.png").has_value());
}

// Both cells must stay alive through the test, since the toast counts of 2 stand for one toast
// from each.
TEST_F(ChatsCellTest, FollowNoticesReachEveryLiveCell) {
    auto first = cell(), second = cell();
    first->setIsShowBottomView(true);
    first->setMessage(post(1));
    auto other = post(1);
    other->idx = "3000";
    second->setMessage(other);
    auto& center = platform::NotificationCenter::defaultCenter();

    // User 4000 is in neither cell, yet both show the toast. The toast does not depend on the
    // cell's post, while the change of the bar does.
    center.post("brisko.updatefollow", std::any(),
                platform::Value::dictionary({{"nToUseridx", "4000"}, {"nType", "2"}}));
    EXPECT_EQ(toasts("关注成功！"), 2u);
    EXPECT_EQ(first->bottomView()->followType(), -1);  // another user: no bar changes

    // The user number comes as a number here and as text above, and the cell must match its post's
    // text "2000" with either.
    center.post("brisko.updatefollow", std::any(), platform::Value::dictionary({{"nToUseridx", 2000}, {"nType", "2"}}));
    EXPECT_EQ(first->bottomView()->followType(), 2);
    EXPECT_EQ(first->bottomView()->supportBtn()->imageForState(ControlStates::Normal)->name(),
              "cellBtnBothFollow@2x.png");

    // This notice names the user by another key and carries the mention count as well; its follow
    // type 0 replaces the 2 set just before.
    center.post("brisko.updateAtRel", std::any(),
                platform::Value::dictionary({{"uid", "2000"}, {"nAtNum", 7}, {"nFan", 0}}));
    EXPECT_EQ(first->bottomView()->atCountLabel()->text(), "7");
    EXPECT_EQ(first->bottomView()->followType(), 0);

    // With this setting on, a follow notice brings the thanks text instead of the plain success
    // text.
    platform::UserDefaults::standard().setBoolForKey(true, "FollowDefault");
    center.post("brisko.updatefollow", std::any(), platform::Value::dictionary({{"nToUseridx", "-1"}}));
    EXPECT_EQ(toasts("您已经关注了该用户！"), 0u);
    // The count of 2 covers this notice and the one for -1 before it, so -1 must have raised no
    // thanks toast either.
    center.post("brisko.updatefollow", std::any(), platform::Value::dictionary({{"nToUseridx", "5000"}}));
    EXPECT_EQ(toasts("谢谢参与您已经成为杠主的粉丝！"), 2u);
}

TEST_F(ChatsCellTest, FollowButtonWaitsForTheFollowState) {
    auto c = cell();
    c->setIsShowBottomView(true);
    c->setMessage(post(1));
    auto bar = c->bottomView();
    bar->supportBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);  // state not told yet
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(toasts("您已经关注了该用户！"), 1u);
    // A bar that was told nothing also reports type -1, as the test above shows, so it is being
    // told the state that opens the button, not the value.
    bar->updateFollowFollowType(-1, 0);
    bar->supportBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    bar->atBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The follow button reaches the select handler with tag 3 and the mention button with tag 1,
    // both with the post's user number and name.
    EXPECT_EQ(calls, (std::vector<std::string>{"select 3 2000 阿明", "select 1 2000 阿明"}));
}

TEST_F(ChatsCellTest, CoinBadgeHiddenAtZero) {
    auto gift = BriskoCellGiftView::initWithFrame({0, 0, 40, 40});
    gift->setGiftCount(0);
    EXPECT_TRUE(gift->coinView()->isHidden());
    EXPECT_TRUE(gift->coinLabel()->isHidden());
    gift->setGiftCount(3);
    EXPECT_FALSE(gift->coinView()->isHidden());
    EXPECT_EQ(gift->coinLabel()->text(), "×3");
}

// The unread mark goes by voice address: a notice for 2.mp3 leaves this bubble alone and one for
// 1.mp3 clears it.
TEST_F(ChatsCellTest, VoiceBubbleHidesItsMarks) {
    auto bubble = BriskoVoiceButton::initWithFrame({71, 40, 100, 40});
    auto m = std::make_shared<BriskoChatMessage>();
    m->voiceURL = "http://files/1.mp3";
    m->recordTime = "12";
    m->fromType = 1;
    bubble->setVoice(m);
    EXPECT_EQ(bubble->voiceTime(), 12);
    EXPECT_EQ(bubble->voiceTimeLabel()->text(), "12''");
    EXPECT_FALSE(bubble->isSelfReadImageView()->isHidden());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post("HideSelfUnreadImage", std::string("http://files/2.mp3"));
    EXPECT_FALSE(bubble->isSelfReadImageView()->isHidden());
    center.post("HideSelfUnreadImage", std::string("http://files/1.mp3"));
    EXPECT_TRUE(bubble->isSelfReadImageView()->isHidden());
    bubble->showLoading();
    EXPECT_FALSE(bubble->playBtn()->isEnabled());
    // The notice is posted from a second thread. Draining after the join lets the work it queued
    // for the main thread run before the bubble is checked.
    std::thread upload([&] { center.post("BRISKOVOICESTOPLOADING"); });
    upload.join();
    drain();
    EXPECT_FALSE(bubble->isLoading());
    EXPECT_TRUE(bubble->playBtn()->isEnabled());
    // A post created heard shows no mark.
    m->isSelfRead = true;
    auto heard = BriskoVoiceButton::initWithFrame({});
    heard->setVoice(m);
    EXPECT_TRUE(heard->isSelfReadImageView()->isHidden());
}
