// The conversation row: badge sizes, the time, the picture rules and the picture lookup.
#include "shell/ScreenTestSupport.h"

#include "offmsg/views/OffChatFaicalView.h"
#include "offmsg/views/OffMsgClassCell.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Paths.h"
#include "platform/http/Http.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/TextMetrics.h"

using namespace platform::ui;

namespace {

// Keeps each report of a found picture as a pair of URL and row index, so a test can check that a
// report came, what it said, or that none came.
struct Told : OffMsgClassCellDelegate {
    std::vector<std::pair<std::string, int>> calls;
    void OffMsgCellDidDownloadAvatarCellIndex(const std::string& url, int index) override {
        calls.emplace_back(url, index);
    }
};

// Points the web root at a local peer, so that a row's picture lookup arrives there and can be
// counted or given a scripted answer. `users` is built from `web` and must stay declared after it.
// The user id set here is the one whose conversation list the store test fills and reads.
struct RowTest : ScreenTest {
    peers::ServiceWebPeer web;
    peers::UserRoutes users{web};

    RowTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        UserStatus::getGlobalUserStatus()->setUserid("10086");
    }

    // A conversation with another user that has no picture URL, which is the condition for a
    // lookup. Tests that do not want one set strIconUrl before setItem(); tests that need a notice
    // pass 0 and clear roomid as well.
    static std::shared_ptr<OffMsgListItem> partner(int64_t uid = 20005) {
        auto item = std::make_shared<OffMsgListItem>();
        item->fromUid = uid;
        item->roomid = 7001;
        item->strFromNickName = "小红";
        item->strTime = "2024-06-01 12:30:00";
        return item;
    }
    static std::shared_ptr<OffMsgClassCell> cell() {
        return OffMsgClassCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "OffMessageCell");
    }
    size_t lookups() const { return web.requestCount(peers::UserRoutes::kPhotoPath); }
};

// The expected places keep the badge centred on x = 58.5 whatever its width: 50 + 17 / 2, 46 + 25
// / 2 and 43 + 31 / 2 all give it.
struct BadgeCase {
    int unread;
    double width;  // 0: no badge
    double x;
};

class BadgeTest : public RowTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(BadgeTest, SizedByCount) {
    auto item = partner();
    // With a picture URL present the row starts no lookup, which has no part in this test.
    item->strIconUrl = web.url("/p.png");
    item->unReadCount = GetParam().unread;
    auto row = cell();
    row->setItem(item);
    EXPECT_EQ(row->notReadBtn()->isHidden(), GetParam().width == 0);
    EXPECT_EQ(row->notReadLabel()->isHidden(), GetParam().width == 0);
    if (GetParam().width == 0) return;
    EXPECT_EQ(row->notReadBtn()->frame(), (Rect{{GetParam().x, 0}, {GetParam().width, 18}}));
    EXPECT_EQ(row->notReadLabel()->frame().size.width, GetParam().width - 3);
    EXPECT_EQ(row->notReadLabel()->text(), std::to_string(GetParam().unread));
}

// The counts lie where the number of digits changes, as the width depends on it: one digit takes
// 17, two take 25 and three take 31. Zero hides both the badge and its label.
INSTANTIATE_TEST_SUITE_P(Cases, BadgeTest,
                         ::testing::Values(BadgeCase{0, 0, 0}, BadgeCase{9, 17, 50}, BadgeCase{10, 25, 46},
                                           BadgeCase{100, 31, 43}),
                         [](const auto& info) { return std::to_string(info.param.unread); });

// A time longer than 20 characters is cut to its first 19, which drops the fraction; one of
// exactly 20 is left alone. The same row takes the changed item again each time, so setItem() must
// also refresh a label that is already filled.
TEST_F(RowTest, TitleRoomAndTime) {
    auto item = partner();
    item->strIconUrl = web.url("/p.png");
    auto row = cell();
    row->setItem(item);
    EXPECT_EQ(row->titleLabel()->text(), "小红");
    EXPECT_EQ(row->roomLabel()->text(), "7001");
    EXPECT_EQ(row->timeLabel()->text(), "2024-06-01 12:30:00");
    EXPECT_EQ(row->imageView()->frame(), (Rect{{10, 4}, {50, 50}}));
    item->strTime = "2024-06-01 12:30:00.5";  // 21 characters
    row->setItem(item);
    EXPECT_EQ(row->timeLabel()->text(), "2024-06-01 12:30:00");
    item->strTime = "2024-06-01 12:30:00.";  // 20: shown whole
    row->setItem(item);
    EXPECT_EQ(row->timeLabel()->text(), "2024-06-01 12:30:00.");
}

// Sets a user row with a picture, two kinds of system row and then a user row without a picture,
// all against one counter. The total of 1 shows that just the last of them asked.
TEST_F(RowTest, OnlyAUserRowWithoutPictureLooksItsPictureUp) {
    auto withPicture = partner();
    withPicture->strIconUrl = web.url("/p.png");
    cell()->setItem(withPicture);
    auto system = partner(0);
    system->roomid = 0;
    system->strFromNickName = "系统消息";
    auto systemRow = cell();
    systemRow->setItem(system);
    // The image is there as soon as setItem() returns, with no wait, since it comes by name and
    // not over the network.
    EXPECT_EQ(systemRow->imageView()->image()->name().rfind("offSystem", 0), 0u);
    system->strFromNickName = "推广奖励";
    systemRow->setItem(system);
    EXPECT_EQ(systemRow->imageView()->image()->name().rfind("recommandAward", 0), 0u);

    auto row = cell();
    row->setItem(partner());
    ASSERT_TRUE(runUntil([&] { return lookups() == 1; }));
    const auto request = web.waitPath(peers::UserRoutes::kPhotoPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->queryValue("uidx"), std::optional<std::string>("20005"));
    // Lets work that is still queued run before counting again, so that a late second lookup would
    // be seen.
    drain();
    EXPECT_EQ(lookups(), 1u);
}

TEST_F(RowTest, AFoundPictureIsStoredAndReported) {
    PDataBase store;
    store.open();
    // Clears what earlier tests may have left for this user, so that the single row read at the
    // end is the one inserted here. It goes in with an empty picture URL.
    store.deleteAllOffListByUid(10086);
    store
        .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            10086, 20005, 1, 1, "hi", "2024-06-01 12:30:00", 7001, "", "小红");
    store.close();
    // The answer has to be in place before setItem(), which starts the lookup.
    web.route(peers::UserRoutes::kPhotoPath, peers::WebReply::json(R"({"code":"A00006","hasPhoto":"1","photo":"p"})"));
    auto told = std::make_shared<Told>();
    auto item = partner();
    auto row = cell();
    // Index and delegate are set before the item, so that they are known whenever the answer
    // comes; the report carries this 3.
    row->setIndex(3);
    row->setDelegate(told);
    row->setItem(item);
    ASSERT_TRUE(runUntil([&] { return !told->calls.empty(); }));
    EXPECT_EQ(told->calls[0], (std::pair<std::string, int>{"http://p", 3}));
    EXPECT_EQ(item->strIconUrl, "http://p");
    // The list is read right after the delegate was told, so the row must have written the URL to
    // the store by then.
    store.open();
    const auto rows = store.getoffMsgListByUid(10086);
    store.close();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strIconUrl, "http://p");
}

// Both rows load the same file, so the difference in colour comes from the item: `state` is 1 for
// the online partner and left at its default for the other.
TEST_F(RowTest, AnOfflinePartnersPictureIsGrey) {
    web.serveFiles("/faces", platform::paths::bundleFile("12@2x.png").parent_path());
    auto online = partner();
    online->strIconUrl = web.url("/faces/12@2x.png");
    online->state = 1;
    auto offline = partner(20006);
    offline->strIconUrl = online->strIconUrl;
    auto onlineRow = cell(), offlineRow = cell();
    onlineRow->setItem(online);
    offlineRow->setItem(offline);
    // All three conditions are needed: an image may be set before its pixels are there, and one
    // shown while the load still runs must not be taken for the result.
    auto loaded = [](const std::shared_ptr<OffMsgClassCell>& row) {
        const auto& image = row->imageView()->image();
        return image && image->hasPixels() && !row->imageView()->isLoading();
    };
    ASSERT_TRUE(runUntil([&] { return loaded(onlineRow) && loaded(offlineRow); }));
    // Looks at the middle pixel alone and calls it grey when its three channels are equal. This
    // works as long as the file has a coloured middle, which the check on the online row confirms.
    auto isGrey = [](const std::shared_ptr<Image>& image) {
        const auto& pixels = image->pixels();
        const auto p = pixels->at(pixels->width / 2, pixels->height / 2);
        return p.r == p.g && p.g == p.b;
    };
    EXPECT_FALSE(isGrey(onlineRow->imageView()->image()));
    EXPECT_TRUE(isGrey(offlineRow->imageView()->image()));
}

// The system conversation and each kind of notice show a picture of the bundle, not a stand-in.
TEST_F(RowTest, NoticeRowsShowBundledPictures) {
    const std::pair<const char*, const char*> kinds[] = {{"系统消息", "offSystem"},
                                                         {"推广奖励", "recommandAward"},
                                                         {"系统通知", "systemNotify"},
                                                         {"获奖通知", "awardNotify"}};
    // One row is reused for all four notices, so each picture also has to replace the one before
    // it.
    auto row = cell();
    for (const auto& [kind, picture] : kinds) {
        auto notice = partner(0);
        notice->roomid = 0;
        notice->strFromNickName = kind;
        row->setItem(notice);
        const auto& image = row->imageView()->image();
        ASSERT_TRUE(image) << kind;
        EXPECT_EQ(image->name().rfind(picture, 0), 0u) << kind << ": " << image->name();
        // An image can carry the right name and still have no pixels, so the name check alone
        // would not notice a file missing from the bundle.
        EXPECT_TRUE(image->hasPixels()) << kind << ": " << picture << " is not in the bundle";
        EXPECT_EQ(image->size(), (Size{50, 50})) << kind;
    }
}

// A notice's text too long for its row ends in "…" short of the time beside it.
TEST_F(RowTest, ALongNoticeTextStopsShortOfTheTime) {
    auto notice = partner(0);
    notice->roomid = 0;
    notice->strFromNickName = "系统通知";
    notice->strTime = "2024-05-02 09:00:00";
    auto row = cell();
    row->setItem(notice);
    // The notice's text is given separately, after setItem(), and the layout that shortens it is
    // run by hand before measuring.
    row->setSysStr("欢迎使用corvina，祝您玩得开心");
    row->layoutIfNeeded();
    const auto& text = row->sysLabel();
    const auto& time = row->timeLabel();
    ASSERT_EQ(text->displayedLines().size(), 1u);
    const std::string shown = text->displayedLines().front();
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes of the line.
    EXPECT_EQ(shown.substr(shown.size() - 3), "…");
    // Shortening affects the displayed line only; the label keeps the whole text.
    EXPECT_EQ(text->text(), "欢迎使用corvina，祝您玩得开心");
    const double textEnd = text->frame().x() + TextMetrics::widthOf(shown, text->font());
    // The time ends at the label's right edge, so its first character starts one text width to the
    // left of that edge. The label's own x would lie further left whenever the label is wider than
    // its text.
    const double timeStart = time->frame().maxX() - TextMetrics::widthOf(time->text(), time->font());
    EXPECT_LT(textEnd, timeStart);
}

// The last line's preview, as the list lays one into a row, stops short of the time beside it,
// in a full row and in a narrower one, as a row is while it shows its delete button (the time
// moved left over the text there).
TEST_F(RowTest, ThePreviewStopsShortOfTheTime) {
    auto row = cell();
    row->setItem(partner());
    auto preview = OffChatFaicalView::make(Rect{70, 24, 230, 25});
    preview->assembleMessageAtIndex("晚上来房间看直播吧", 1, 0);
    // Keeps the width the layout settled on and sets just the place and the height.
    preview->setFrame(Rect{70, 24, preview->frame().size.width, 25});
    row->contentView()->addSubview(preview);
    for (const double width : {320.0, 240.0}) {
        SCOPED_TRACE(width);
        row->setFrame({{0, 0}, {width, 61}});
        row->layoutIfNeeded();
        const auto& time = row->timeLabel();
        const double timeStart = time->frame().maxX() - TextMetrics::widthOf(time->text(), time->font());
        // Clipping makes the frame's right edge the limit of what is visible, so comparing that
        // edge with the time is enough.
        EXPECT_TRUE(preview->clipsToBounds());
        EXPECT_LT(preview->frame().maxX(), timeStart);
    }
}

// A reused row given a notice while the picture lookup of its former partner runs keeps the
// notice's picture: the lookup's answer does not land on the notice.
TEST_F(RowTest, ALookupForTheFormerItemDoesNotReachTheNotice) {
    web.route(peers::UserRoutes::kPhotoPath, peers::WebReply::json(R"({"code":"A00006","hasPhoto":"1","photo":"p"})"));
    auto told = std::make_shared<Told>();
    auto row = cell();
    row->setDelegate(told);
    // The main loop does not run between this call and the second setItem(), so the partner's
    // answer can be handled only when the row already shows the notice.
    row->setItem(partner());
    auto notice = partner(0);
    notice->roomid = 0;
    notice->strFromNickName = "系统消息";
    row->setItem(notice);
    // The checks below expect that nothing happened, so they would also pass if made too early.
    // Waiting for the last request to finish and then draining the queue makes sure the answer had
    // its chance to arrive.
    ASSERT_TRUE(runUntil([] { return platform::http::runningRequests() == 0; }));
    drain();
    EXPECT_TRUE(told->calls.empty());
    EXPECT_EQ(notice->strIconUrl, "");
    EXPECT_EQ(row->imageView()->image()->name().rfind("offSystem", 0), 0u) << row->imageView()->image()->name();
}

}  // namespace
