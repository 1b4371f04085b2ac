// The past-debate screen: its cover modes, the play count, tabs, the video cover's finish,
// pause and full screen, the report button, and leaving.

#include "debate/history/BriskoHisCommentViewController.h"
#include "debate/history/HistoryTestSupport.h"
#include "debate/views/BriskoAdView.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"
#include "shell/IReportViewController.h"
#include "shell/views/BriskoSwitchView.h"

using namespace platform::ui;
using platform::media::MoviePlayerController;

namespace {

// Counts only the direct subviews of the pager's scroll view that are WebImageViews, so another
// kind of view in there does not raise the number.
size_t adPictures(const std::shared_ptr<BriskoAdView>& pager) {
    size_t n = 0;
    for (const auto& v : pager->scrollView()->subviews())
        if (std::dynamic_pointer_cast<WebImageView>(v)) ++n;
    return n;
}

// Registered under the report screen's name so that a test can read what the history screen hands
// over. The defaults 0, empty and false differ from the values the test expects, so its checks
// pass only if the three setters really ran.
class ReportStandIn : public ViewController, public IReportViewController {
public:
    void setUserId(int64_t id) override { userId = id; }
    void setScreenName(const std::string& name) override { screenName = name; }
    void setIsHistoryReport(bool h) override { history = h; }
    int64_t userId = 0;
    std::string screenName;
    bool history = false;
};

}  // namespace

// Opens a new screen for each row against one peer that lives for the whole test. Request counts
// therefore only grow, and each row compares them with the counts taken just before its own
// open().
TEST_F(HistoryTest, CoverFollowsTheCoverState) {
    // Two rows show that addresses alone do not decide the cover: "110" has a video address of one
    // space and must give no movie, and "2x" has both a video and an audio address and must give
    // neither player.
    struct Case {
        std::string state, video, audio;
        bool pager, audioButton, movie;
        const char* page;  // the first list request's page, or null
    } cases[] = {
        {"000", "", "", false, false, false, "1"},
        {"001", "", "", true, false, false, "1"},
        {"010", "", "http://x/a.mp3", false, true, false, "1"},
        {"011", "", "", true, false, false, "1"},
        {"110", " ", "", false, false, false, "1"},
        {"101", "http://x/v.mp4", "", false, false, true, nullptr},
        {"2x", "http://x/v.mp4", "http://x/a.mp3", false, false, false, "1"},
    };
    // Two of the five places are filled, which is where the 2 pictures expected of each pager row
    // come from.
    history.setAdPictures({"http://p/1.jpg", "http://p/2.jpg", std::nullopt, std::nullopt, std::nullopt});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Taken before open(); taken later they could already include this row's requests, and the
        // wait below would then hang until it times out.
        const size_t adsBefore = peer.requestCount(peers::HistoryRoutes::kTalkImgPath);
        const size_t listsBefore = peer.requestCount(peers::HistoryRoutes::kVoicePath);
        open(topic(c.state, c.video, c.audio));
        // Ends once this row's list request has arrived, no progress display is left and, for
        // pager rows only, the pager exists. Rows without a pager must not wait for one, as it
        // never comes.
        ASSERT_TRUE(runUntil([&] {
            return peer.requestCount(peers::HistoryRoutes::kVoicePath) > listsBefore &&
                   UiTesting::findByClass("ProgressHUD").empty() && (!c.pager || screen->adView());
        }));
        EXPECT_EQ(screen->adView() != nullptr, c.pager);
        if (c.pager) {
            EXPECT_EQ(adPictures(screen->adView()), 2u);
        }
        // The pictures are requested only for a state that shows the pager, so in the other rows
        // the count must not have moved.
        EXPECT_EQ(peer.requestCount(peers::HistoryRoutes::kTalkImgPath) > adsBefore, c.pager);
        EXPECT_EQ(screen->audioButton() != nullptr, c.audioButton);
        if (c.audioButton) {
            ASSERT_TRUE(screen->audioPlayer());
            EXPECT_EQ(screen->audioPlayer()->url(), c.audio);
        }
        EXPECT_EQ(screen->moviePlayer() != nullptr, c.movie);
        if (c.movie) {
            EXPECT_EQ(screen->moviePlayer()->playbackState(), MoviePlayerController::PlaybackState::Playing);
            EXPECT_TRUE(screen->list().briskoSliderTimer());
            EXPECT_TRUE(screen->xmlParser());
        }
        // The last argument is a zero-based index into the requests of this path. With 3 list
        // requests from earlier rows, index 3 is the first one of this row.
        auto list = peer.waitPath(peers::HistoryRoutes::kVoicePath, peers::kDefaultWait, listsBefore);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->method, "POST");
        EXPECT_EQ(list->queryValue("roomid"), "18");
        EXPECT_EQ(list->queryValue("topicid"), "305");
        // A null page means that the parameter must be absent, not empty: the movie row sends its
        // list request without any pageindex.
        EXPECT_EQ(list->queryValue("pageindex"), c.page ? std::optional<std::string>(c.page) : std::nullopt);
        // Lets go of this row's window, screen and navigation before the next row opens its own,
        // so that the checks of two rows do not mix.
        window.reset();
        screen.reset();
        navigation.reset();
    }
}

// An empty string and a missing picture count alike as no picture: one address out of five leaves
// one view in the pager, and five empty strings leave no pager at all.
TEST_F(HistoryTest, AdPagerTakesTheNonEmptyPicturesInOrder) {
    history.setAdPictures({"", "http://p/2.jpg", std::nullopt, std::nullopt, std::nullopt});
    open(topic("001"));
    ASSERT_TRUE(runUntil([&] { return screen->adView() != nullptr; }));
    EXPECT_EQ(adPictures(screen->adView()), 1u);
    // Above the picture, below the strip.
    const auto& subviews = screen->view()->subviews();
    // Position among the subviews, where a later view is drawn over an earlier one. A view that is
    // not there gives the number of subviews.
    const auto at = [&](const std::shared_ptr<View>& v) {
        return std::find(subviews.begin(), subviews.end(), v) - subviews.begin();
    };
    EXPECT_EQ(at(screen->adView()), at(screen->bkImageView()) + 1);

    window.reset();
    history.setAdPictures({"", "", "", "", ""});
    open(topic("001"));
    // The count includes the request of the first screen, so 2 means that the second screen has
    // asked for its pictures as well.
    ASSERT_TRUE(runUntil([&] { return peer.requestCount(peers::HistoryRoutes::kTalkImgPath) == 2; }));
    ASSERT_TRUE(waitForList());
    // Absence proves something only once the reply has been dealt with, hence the drain before the
    // check that no pager was built.
    drain();
    EXPECT_FALSE(screen->adView());
}

// The peer starts at 120 and the label must show 121. The item's own count of 9 would lead to 10,
// as in the refused case below, so 121 can only come from the server. The date on the label is the
// day part of the voice post's date.
TEST_F(HistoryTest, PlayCountIsSignedUpdatedThenRead) {
    history.setPlayTimes(120);
    history.setVoices({{.useridx = 5, .type = 2, .txt = "开场", .date = "2014-05-01 12:34:10"}});
    open(topic("000"));
    ASSERT_TRUE(runUntil([&] { return screen->smallTitleLabel()->text() == "2014-05-01 播放:121"; }));
    EXPECT_EQ(history.badSigns(), 0);
    EXPECT_EQ(screen->titleLabel()->text(), "18:辩题");
    // Both lines stay centred on the bar, which narrows the title view beside the back button.
    for (const auto& label : {screen->titleLabel(), screen->smallTitleLabel()}) {
        // Both labels are measured in one common coordinate system, since their own frames are
        // relative to a title view that does not start at the left edge of the bar.
        const Rect shown = label->convertRectToView(label->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(shown.midX(), 160) << label->text();
        // The last 44 points of the 320 wide bar stay free. Centred on 160, a label can thus be at
        // most 232 wide, because 276 - 160 = 116 on each side.
        EXPECT_LE(shown.maxX(), 320 - 44) << label->text();
    }
    // Both actions go to the same path and are told apart by their index: request 0 has to be the
    // update and request 1 the get.
    auto update = peer.waitPath(peers::HistoryRoutes::kPlayTimesPath, peers::kDefaultWait, 0);
    auto get = peer.waitPath(peers::HistoryRoutes::kPlayTimesPath, peers::kDefaultWait, 1);
    ASSERT_TRUE(update && get);
    EXPECT_EQ(update->queryValue("action"), "update");
    EXPECT_EQ(get->queryValue("action"), "get");
    EXPECT_EQ(update->queryValue("sign"), BriskoHistoryController::playCountSign("305"));
    // The controller and the peer each have their own signing function. This compares the two
    // directly, so that a mismatch shows here and not just as a refused request.
    EXPECT_EQ(BriskoHistoryController::playCountSign("305"), peers::HistoryRoutes::playCountSign("305"));
}

// When the update is refused, the screen keeps the item's count of 9 plus this play, which is 10,
// and sends no get request.
TEST_F(HistoryTest, PlayCountRefusedKeepsTheItemsCount) {
    history.setUpdateCode("A40005");
    history.setVoices({{.useridx = 5, .type = 2, .txt = "开场", .date = "2014-05-01 12:34:10"}});
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(runUntil([&] { return peer.requestCount(peers::HistoryRoutes::kPlayTimesPath) == 1; }));
    // Gives a wrongly sent second request the time to show up before the count is checked again
    // below.
    drain();
    EXPECT_EQ(screen->smallTitleLabel()->text(), "2014-05-01 播放:10");
    EXPECT_EQ(screen->playNum(), 10);
    EXPECT_EQ(peer.requestCount(peers::HistoryRoutes::kPlayTimesPath), 1u);
}

TEST_F(HistoryTest, TabsStartCommentAndRoomAudio) {
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(count("CloseRoomAudio"), 1u);
    EXPECT_FALSE(screen->list().tableView()->isHidden());
    EXPECT_TRUE(screen->bkHisCommentVC()->view()->isHidden());
    EXPECT_EQ(screen->bkHisCommentVC()->view()->frame(), screen->list().tableView()->frame());
    EXPECT_EQ(screen->list().tableView()->frame().origin.y, 205);
    // Both end where the screen's view ends once it is fitted below the navigation bar, so
    // that the last post and the last comment can be scrolled into sight.
    const auto bottom = [](const std::shared_ptr<View>& v) { return v->frame().origin.y + v->frame().size.height; };
    EXPECT_EQ(bottom(screen->list().tableView()), screen->view()->bounds().size.height);
    EXPECT_EQ(bottom(screen->bkHisCommentVC()->view()), screen->view()->bounds().size.height);
    // The notification alone switches to the comments: the list is hidden and the comment view
    // shown. The first button of the switch view reverses that.
    platform::NotificationCenter::defaultCenter().post("StartComment");
    EXPECT_TRUE(screen->list().tableView()->isHidden());
    EXPECT_FALSE(screen->bkHisCommentVC()->view()->isHidden());
    UiTesting::tap(screen->bkHisSwithView()->buttons()[0]);
    EXPECT_FALSE(screen->list().tableView()->isHidden());
    EXPECT_TRUE(screen->bkHisCommentVC()->view()->isHidden());

    // Another screen over it: the room's sound may come back.
    navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    EXPECT_EQ(count("OpenRoomAudio"), 1u);
    EXPECT_TRUE(screen->bkHisCommentVC()->toolbarView()->isHidden());
    navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(screen->bkHisCommentVC()->toolbarView()->isHidden());
    // Still 1, from opening the screen: coming back from a covering screen shows the toolbar again
    // but does not post CloseRoomAudio a second time.
    EXPECT_EQ(count("CloseRoomAudio"), 1u);
}

// A movie that ends right away is started once more, and its second end is final. The finishes are
// counted so that an endless restart would be noticed.
TEST_F(HistoryTest, VideoRestartsOnceAfterAnImmediateFinish) {
    open(topic("100", "http://x/v.mp4"));
    auto movie = screen->moviePlayer();
    ASSERT_TRUE(movie);
    int finishes = 0;
    // Registered under the fixture, whose destructor removes the observers of `this`.
    platform::NotificationCenter::defaultCenter().addObserver(MoviePlayerController::PlaybackDidFinishNotification,
                                                              this, [&](const platform::Notification&) { ++finishes; });
    // The movie lasts 0.05 seconds, so each step of 0.06 on the clock runs just past one end.
    movie->loadFinished(0.05);
    advance(0.06);
    drain();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Playing);  // restarted
    advance(0.06);
    drain();
    EXPECT_EQ(finishes, 2);
    // A full second would hold many more ends of a 0.05 second movie; the count staying at 2 shows
    // that it was not started a third time.
    advance(1.0);
    drain();
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Stopped);
    // The stopped movie keeps its player. Only the failure further down takes it away.
    EXPECT_TRUE(screen->moviePlayer());
    EXPECT_EQ(movie->initialPlaybackTime(), -1);

    // A failed movie is dropped with its follow timer.
    movie->loadFailed();
    EXPECT_FALSE(screen->moviePlayer());
    EXPECT_FALSE(screen->list().briskoSliderTimer());
}

TEST_F(HistoryTest, VoicePostsPauseTheVideoAndFullScreenAllowsRotation) {
    open(topic("111", "http://x/v.mp4"));
    auto movie = screen->moviePlayer();
    ASSERT_TRUE(movie);
    // Ten minutes long, and the test never advances the clock, so the state changes below come
    // from the notifications and calls and not from the movie's end.
    movie->loadFinished(600);
    platform::NotificationCenter::defaultCenter().post("BkHisStartPlay");
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Paused);
    platform::NotificationCenter::defaultCenter().post("BkHisStopPlay");
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Playing);
    // A video the user paused stays paused.
    movie->pause();
    platform::NotificationCenter::defaultCenter().post("BkHisStartPlay");
    platform::NotificationCenter::defaultCenter().post("BkHisStopPlay");
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Paused);

    movie->setFullscreen(true);
    EXPECT_TRUE(app->allowRotation());
    movie->setFullscreen(false);
    EXPECT_FALSE(app->allowRotation());
    // Leaving full screen starts the movie again, although it was paused when full screen began.
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Playing);
}

TEST_F(HistoryTest, LeavingReportsTheWholeSecondsStayed) {
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    // 90.6 seconds must be reported as 90: the fraction is cut off, whereas rounding would give
    // 91.
    advance(90.6);
    screen->backAction();
    EXPECT_TRUE(screen->isPoped());
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
    auto report = peer.waitPath("/talk_info_return.aspx");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->queryValue("type"), "2");
    EXPECT_EQ(report->queryValue("time"), "90");
    EXPECT_EQ(report->queryValue("talkidx"), "305");
}

TEST_F(HistoryTest, ReportButtonInReviewMode) {
    auto report = std::make_shared<ReportStandIn>();
    // Hands out the one instance the test holds, so that the fields can be read after the screen
    // has been pushed.
    ScreenRegistry::registerViewController("ReportViewController", [report] { return report; });
    // Set before open(), as the button is expected as soon as the screen has been opened.
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    open(topic("000"));
    ASSERT_TRUE(screen->reportButton());
    EXPECT_EQ(screen->reportButton()->frame().size, (Size{55, 70}));
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    // The navigation bar lies over the button in this headless layout: its action is sent.
    screen->reportButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(toastCount(" 请先登录..."), 1u);
    // Without a login the tap gives just the toast; the history screen must still be on top.
    EXPECT_EQ(navigation->topViewController(), screen);
    UserStatus::getGlobalUserStatus()->setIsLogin(true);
    screen->reportButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(navigation->topViewController(), report);
    // The room id 18 of topic() travels as the report's user id, and the topic's title as its
    // screen name.
    EXPECT_EQ(report->userId, 18);
    EXPECT_EQ(report->screenName, "辩题");
    EXPECT_TRUE(report->history);

    // Outside review mode there is none.
    UserStatus::getGlobalUserStatus()->setIsCheck(false);
    open(topic("000"));
    EXPECT_FALSE(screen->reportButton());
}
