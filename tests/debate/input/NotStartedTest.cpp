// The not-started view's countdown and start reminder, and the photo entry up to the
// uploaded photo post, against the manual clock, the local store and the loopback upload
// service.

#include "InputFixture.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsNotStarted.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"

#include "core/session/ServiceRoots.h"
#include "core/store/PDataBase.h"
#include "peers/base/WebPeer.h"
#include "peers/web/UploadRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/views/Image.h"
#include "support/MainTurns.h"
#include "support/Wait.h"

#include <algorithm>
#include <chrono>

using namespace platform::ui;

namespace {

// The server's start-time text `seconds` from the clock's now.
std::string startIn(double seconds) {
    // A negative argument gives a start already passed. The text carries whole seconds only, so
    // any fraction is lost on the way.
    const auto at = platform::Clock::current().wall() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    return platform::formatDate(at, "yyyy-MM-dd HH:mm:ss");
}

// The tag kept for user 1000, room 18 and topic 305: the tests expect 1 after a booking and 0
// without one. It opens and closes a store of its own, so the answer comes from what was written,
// not from the screen. The check on opening is an EXPECT because an ASSERT cannot stand in a
// function that returns a value.
int32_t storedTag() {
    PDataBase store;
    EXPECT_TRUE(store.open());
    const int32_t tag = store.getNotiTagByUidRoomIdTopicId(1000, 18, 305);
    store.close();
    return tag;
}

}  // namespace

struct NotStartedTest : InputTest {};

// The clock is moved by hand, so no time passes between writing the start text and reading the
// label, and the exact seconds can be compared.
TEST_F(NotStartedTest, CountdownTexts) {
    // The rows sit on the edges between the wordings. 7500 seconds is 2 hours 5 minutes; 61
    // seconds drops its odd second and shows 1 minute; exactly 3600 already takes the hour
    // wording, with 0 minutes; 59 is the last value shown in seconds.
    const struct {
        double ahead;
        const char* text;
    } cases[] = {
        {2 * 3600 + 5 * 60, "还剩2小时5分钟开始~"},
        {59, "还剩59秒开始~"},
        {61, "还剩1分钟就开始了奥~"},
        {3600, "还剩1小时0分钟开始~"},
        {-30, "还剩0秒开始~"},  // passed: no time left, not the time since
    };
    for (const auto& c : cases) {
        // All rows run on the same screen, so each call also has to replace the text the row
        // before left in the label.
        info->time1 = startIn(c.ahead);
        screen->briskoWillStart();
        EXPECT_EQ(screen->notStarted().leftTimeLabel()->text(), c.text) << c.ahead;
    }
    info->time1 = "garbage";
    // The label is refreshed here without entering the view again. A start that cannot be read
    // counts as no time left, like one that has passed.
    screen->updataBeginLeftTime();
    EXPECT_EQ(screen->notStarted().leftTimeLabel()->text(), "还剩0秒开始~");
}

TEST_F(NotStartedTest, ViewShowsTopicHostAndStartAndHidesTheInputs) {
    info->time1 = "2026-01-01 20:30:00";
    screen->briskoWillStart();
    ASSERT_TRUE(screen->notStarted().notStartView());
    EXPECT_FALSE(screen->notStarted().notStartView()->isHidden());
    EXPECT_EQ(screen->notStarted().briskoTitile()->text(), "猫好还是狗好");
    EXPECT_EQ(screen->notStarted().userLabel()->text(), "杠主：老杠");
    EXPECT_EQ(screen->notStarted().timeLabel()->text(), "[今日20:30:00开杠]");
    EXPECT_TRUE(screen->voiceRoad().directSpeakButn()->isHidden());
    EXPECT_TRUE(screen->lists().allTableView()->isHidden());
    // The button and its label take turns: the button shows until a reminder is booked, the label
    // afterwards.
    EXPECT_FALSE(screen->notStarted().reminder()->isHidden());
    EXPECT_TRUE(screen->notStarted().reminderLabel()->isHidden());
    // Refreshed, not rebuilt.
    const auto first = screen->notStarted().notStartView();
    info->title = "新题";
    screen->briskoWillStart();
    // The same view object with a new title in it shows that a second call updates the labels in
    // place.
    EXPECT_EQ(screen->notStarted().notStartView(), first);
    EXPECT_EQ(screen->notStarted().briskoTitile()->text(), "新题");
    screen->briskoDidStart();
    EXPECT_TRUE(screen->notStarted().notStartView()->isHidden());
}

// The reminder button has no title: its background picture, drawn for the button's place,
// carries what it offers.
TEST_F(NotStartedTest, TheReminderButtonsBackgroundIsDrawnForItsPlace) {
    screen->briskoWillStart();
    const auto& reminder = screen->notStarted().reminder();
    ASSERT_TRUE(reminder);
    const auto picture = reminder->backgroundImageForState(ControlStates::Normal);
    ASSERT_TRUE(picture);
    // Equal sizes mean the picture fills the button without being stretched.
    EXPECT_EQ(picture->size(), reminder->frame().size);
}

TEST_F(NotStartedTest, ReminderFiresAtTheStartInTheDeviceClock) {
    // This value shifts the booking: 600 seconds to the start, these 30 and 2 more make the 632
    // expected below.
    screen->setTimestamp(30);
    info->time1 = startIn(600);
    screen->briskoWillStart();
    // Taken before the tap as the base for the fire date; the manual clock stands still during the
    // tap, so the difference comes out exact.
    const auto now = platform::Clock::current().wall();
    ASSERT_TRUE(UiTesting::tap(screen->notStarted().reminder()));
    const auto& scheduled = Application::sharedApplication().scheduledLocalNotifications();
    // An ASSERT, since reading the first entry of an empty list would be undefined behaviour.
    ASSERT_EQ(scheduled.size(), 1u);
    const LocalNotification& n = scheduled[0];
    ASSERT_TRUE(n.fireDate);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*n.fireDate - now).count(), 632);
    EXPECT_EQ(n.alertBody, "Brisko开始啦");
    EXPECT_EQ(n.alertAction, "看看");
    EXPECT_EQ(n.applicationIconBadgeNumber, 1);
    EXPECT_EQ(n.userInfo["name"].stringValue(), "老杠");
    EXPECT_EQ(n.userInfo["title"].stringValue(), "猫好还是狗好");
    EXPECT_EQ(n.userInfo["idx"].stringValue(), "77");
    // The id begins with the room and the topic, the same 18 and 305 under which the tag is
    // stored.
    EXPECT_EQ(n.userInfo["briskoNotiId"].stringValue(), "18_305_3");
    EXPECT_EQ(n.userInfo["userid"].stringValue(), "1000");
    EXPECT_TRUE(screen->notStarted().reminder()->isHidden());
    EXPECT_FALSE(screen->notStarted().reminderLabel()->isHidden());
    EXPECT_EQ(storedTag(), 1);

    // Leaving and entering again: booked.
    screen.reset();
    // The screen that took the tap is gone, so the booked state shown by this one has to come from
    // something that outlived it.
    screen = makeScreen();
    screen->briskoWillStart();
    EXPECT_TRUE(screen->notStarted().reminder()->isHidden());
    EXPECT_FALSE(screen->notStarted().reminderLabel()->isHidden());
    EXPECT_EQ(screen->notStarted().reminderLabel()->text(), "已经预定");
}

TEST_F(NotStartedTest, NoReminderForAPassedOrUnreadableStart) {
    // The second entry is spelled out as a string because both must have one type for the list to
    // be deduced. Neither round may book anything, as the second would otherwise find the first
    // one's notification.
    for (const std::string& start : {startIn(-600), std::string("garbage")}) {
        info->time1 = start;
        screen->briskoWillStart();
        // Called directly instead of through a tap. A refusal has to leave all three traces
        // untouched: no notification, no stored tag, and the button still on offer.
        screen->notStarted().reminderAction();
        EXPECT_TRUE(Application::sharedApplication().scheduledLocalNotifications().empty()) << start;
        EXPECT_EQ(storedTag(), 0) << start;
        EXPECT_FALSE(screen->notStarted().reminder()->isHidden()) << start;
    }
}

// Puts a loopback server behind the upload host and the file root, then starts the debate so that
// the input is in use. The server is declared before the upload routes because they are built on
// it and must be destroyed first.
struct PhotoTest : InputTest {
    peers::WebPeer web;
    peers::UploadRoutes uploads{web};
    PhotoTest() {
        ServiceRoots::setUploadHost(web.baseUrl());
        ServiceRoots::setFileRoot(web.url("files/"));
        screen->briskoDidStart();
    }

    // The one photo the upload service received, decoded; its part's name and type are the
    // service's. Null (with a failure) otherwise.
    std::shared_ptr<Image> uploadedPhoto() {
        const auto received = uploads.uploads();
        EXPECT_EQ(received.size(), 1u);
        // The count check above does not end the function, so an empty list still has to be kept
        // from being indexed.
        const auto* file = received.empty() ? nullptr : received[0].part("uploadedfile");
        if (!file) return nullptr;
        EXPECT_EQ(file->filename, "photo.png");
        EXPECT_EQ(file->contentType, "image/jpeg");
        auto decoded = Image::imageWithData(file->content);
        EXPECT_TRUE(decoded && decoded->hasPixels());
        // A picture that decodes without pixels counts as a failure too, so callers need a single
        // check before they read its pixels.
        return decoded && decoded->hasPixels() ? decoded : nullptr;
    }
};

TEST_F(PhotoTest, BeforeAnyPostTheHostIsToldToSpeakFirst) {
    screen->input().buttonAction();
    EXPECT_EQ(toasts("等待杠主发言！"), 1u);
    EXPECT_FALSE(screen->isSendIng());
    // From here the user is the host, who gets a different refusal for the same empty debate. The
    // flag checked in between matters: a refusal that left it set would make the entry ignore
    // further taps.
    UserStatus::getGlobalUserStatus()->setUserid(std::to_string(kHost));
    screen->input().menuImageAction();
    EXPECT_EQ(toasts("第一条必须是语音消息！"), 1u);
    EXPECT_FALSE(screen->isSendIng());
    EXPECT_FALSE(screen->input().photoSheet());
}

TEST_F(PhotoTest, LevelRuleShowsThePhotoAlertWhoseButtonDoesNothing) {
    // Level 3 is one short of the 4 named in the alert. No post is added first, so the level alert
    // has to come up even in an empty debate.
    UserStatus::getGlobalUserStatus()->setBkLevel(3);
    screen->input().menuImageAction();
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 2);
    EXPECT_EQ(alert->message(), "等级不足，需要Brisko等级4，建议听听其他用户的语音增加经验值，获得发言资格");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "去完成");
    alert->tapButtonAtIndex(0);
    EXPECT_EQ(owner->guides, 0);
    EXPECT_FALSE(screen->input().photoSheet());
}

TEST_F(PhotoTest, CancelledMenuLeavesNothingSending) {
    // Without a first post the entry ends in a toast and no sheet appears.
    addPost(post("77", 0));
    screen->input().photoButn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    auto sheet = screen->input().photoSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "打开相册");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    sheet->tapButtonAtIndex(2);
    EXPECT_FALSE(screen->isSendIng());
    EXPECT_TRUE(owner->photoTypes.empty());
}

// A camera picture (3264 × 2448): the screen keeps answering while it is scaled and encoded,
// and the service gets it at 640 pixels on the longer side, under the same name and type.
TEST_F(PhotoTest, ACameraPictureIsScaledAndEncodedOffTheMainLoop) {
    addPost(post("77", 0));
    Image::Pixels pixels;
    pixels.width = 3264;
    pixels.height = 2448;
    // One entry per pixel, row after row: 3264 × 2448 makes 7,990,272.
    pixels.data.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
    // The colours change from pixel to pixel, the casts keeping the low eight bits (x = 40 gives
    // 280, stored as 24), so the encoder has more to do than on a plain area.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.data[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)] = {
                static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3), static_cast<uint8_t>((x ^ y) & 0xff), 255};
    auto picture = Image::imageWithPixels(std::move(pixels));
    uploads.setAnswer({.ret = 1, .url = "pics/big.png", .w = 640, .h = 480});

    // What scaling and encoding the picture costs the thread that does it.
    const auto work = testsupport::cpuTimeOf([&] {
        const auto small = picture->scaledToSize(Size{640, 480}, 1);
        ASSERT_TRUE(small);
        EXPECT_FALSE(small->pngData().empty());
    });
    // The main thread's CPU time, in the call and in its longest turn after it, stays well under
    // that (CPU time: a busy machine stretches neither).
    const auto call = testsupport::cpuTimeOf([&] { screen->uploadBriskoPhotoHeightWidth(picture, 2448, 3264); });
    EXPECT_FALSE(UiTesting::findByText(screen->view(), "图片发送中...").empty());
    // An alert also ends the wait, so a failed upload shows up at once in the checks below.
    const testsupport::Turns turns =
        testsupport::longestMainTurn([&] { return !owner->sent.empty() || topAlert() != nullptr; });
    ASSERT_FALSE(owner->sent.empty());
    ASSERT_FALSE(topAlert());
    // The work could block the main thread inside the call or in a later turn, so the worse of the
    // two is held against the limit. Scaling and encoding there would cost about the full
    // reference, well over half of it.
    const auto longest = std::max(call, turns.longest);
    const auto ms = [](std::chrono::nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count(); };
    EXPECT_LT(longest, work / 2) << "longest turn " << ms(longest) << " ms, scaling and encoding " << ms(work) << " ms";

    auto decoded = uploadedPhoto();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels()->width, 640);
    EXPECT_EQ(decoded->pixels()->height, 480);
    EXPECT_EQ(owner->sent[0]->showType, 2);
}

TEST_F(PhotoTest, PickedPictureTravelsAsPngAndComesBackAsAPhotoPost) {
    addPost(post("77", 0));
    screen->input().buttonAction();
    ASSERT_TRUE(screen->input().photoSheet());
    screen->input().photoSheet()->tapButtonAtIndex(1);
    // The owner gets its own numbers, not button indexes: button 1, the camera, is type 2 and
    // button 0, the album, is type 1.
    EXPECT_EQ(owner->photoTypes, std::vector<int>{2});
    EXPECT_TRUE(screen->isSendIng());
    const auto firstSheet = screen->input().photoSheet();
    screen->input().buttonAction();  // while sending: nothing
    EXPECT_EQ(screen->input().photoSheet(), firstSheet);
    // Until the flag is lowered, the next tap would be ignored like the one above.
    screen->setIsSendIng(false);  // the owner's picker was cancelled
    screen->input().buttonAction();
    ASSERT_NE(screen->input().photoSheet(), firstSheet);
    screen->input().photoSheet()->tapButtonAtIndex(0);
    EXPECT_EQ(owner->photoTypes, (std::vector<int>{2, 1}));

    Image::Pixels pixels;
    pixels.width = 4;
    pixels.height = 3;
    // Twelve pixels for 4 × 3, their red running from 0 to 220 in steps of 20, so no two are alike
    // and a misplaced one is noticed.
    for (int i = 0; i < 12; ++i) pixels.data.push_back({static_cast<uint8_t>(i * 20), 100, 200, 255});
    // The answered size differs from the picture's 4 × 3 so that the post's 640 × 480 can be
    // traced to the service.
    uploads.setAnswer({.ret = 1, .url = "pics/p1.png", .w = 640, .h = 480});
    // The pixels are copied in, not moved, because they are compared again below.
    screen->uploadBriskoPhotoHeightWidth(Image::imageWithPixels(pixels), 3, 4);
    EXPECT_FALSE(UiTesting::findByText(screen->view(), "图片发送中...").empty());
    ASSERT_TRUE(runUntil([&] { return !owner->sent.empty() || topAlert(); }));
    ASSERT_FALSE(topAlert());

    auto decoded = uploadedPhoto();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels()->width, 4);
    // Column 3 of row 2 is entry 2 × 4 + 3 = 11, the last one. Exact equality holds because PNG is
    // lossless and a picture this small is not scaled.
    EXPECT_EQ(decoded->pixelAt(3, 2), pixels.data[11]);

    const BriskoChatMessage& sent = *owner->sent[0];
    EXPECT_EQ(sent.showType, 2);
    // The service answers with a relative path; the post carries it with the file root in front,
    // in both address fields.
    EXPECT_EQ(sent.messageContent, ServiceRoots::fileRoot() + "pics/p1.png");
    EXPECT_EQ(sent.voiceURL, sent.messageContent);
    EXPECT_EQ(sent.picWidth, 640);
    EXPECT_EQ(sent.picHeight, 480);
    EXPECT_EQ(sent.recordTime, "0");
    // The flag has to be down again once the post is out, or the entry would stay closed to the
    // next photo.
    EXPECT_FALSE(screen->isSendIng());
}
