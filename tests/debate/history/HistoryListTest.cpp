// The past-debate post list: pages, rows and bubbles, pre-download, voice playback in its
// three ways, and the list following a recorded video by its index.

#include "debate/history/HistoryTestSupport.h"
#include "debate/views/BriskoVoiceButton.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

using namespace platform::ui;
using Record = peers::HistoryRoutes::VoiceRecord;
using platform::media::MoviePlayerController;

namespace {

// Text posts only, all from one sender and without a date, numbered from 0 so that each row's text
// differs.
std::vector<Record> textRecords(size_t count) {
    std::vector<Record> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back({.useridx = 3000, .type = 2, .txt = "第" + std::to_string(i) + "条"});
    return records;
}

}  // namespace

TEST_F(HistoryTest, FooterAsksForTheNextPageOnlyBelowTheTotal) {
    // The two totals sit on either side of the edge. Two pages of twenty cover 40 but not 41,
    // while only 25 rows exist in both rounds, so the decision rests on the page number and the
    // total, not on the rows held.
    for (int64_t total : {41, 40}) {
        SCOPED_TRACE(total);
        history.setVoices(textRecords(25), total);
        open(topic("000"));
        ASSERT_TRUE(waitForList());
        screen->list().refreshFooter()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] {
            return screen->list().wholeChatArray().size() == 25 && !screen->list().refreshFooter()->isRefreshing();
        }));
        EXPECT_EQ(screen->list().currentPageIndex(), 2);
        EXPECT_EQ(screen->list().totalNumber(), total);
        // Taken before the second pull, so that the wait below skips the requests for pages 1 and
        // 2 and the other branch can show that nothing was sent.
        const size_t before = peer.requestCount(peers::HistoryRoutes::kVoicePath);
        screen->list().refreshFooter()->beginRefreshing();
        if (total == 41) {
            auto third = peer.waitPath(peers::HistoryRoutes::kVoicePath, peers::kDefaultWait, before);
            ASSERT_TRUE(third);
            EXPECT_EQ(third->queryValue("pageindex"), "3");
            EXPECT_TRUE(runUntil([&] { return !screen->list().refreshFooter()->isRefreshing(); }));
            // Page 3 is past the 25 records, so it comes back empty: the footer ends and the rows
            // stay as they were.
            EXPECT_EQ(screen->list().wholeChatArray().size(), 25u);
        } else {
            // With nothing left to ask for, the footer still spins for half a second before it
            // ends with the toast. Checking at 0.4 and again at 0.5 pins both sides of that delay.
            advance(0.4);
            EXPECT_TRUE(screen->list().refreshFooter()->isRefreshing());
            EXPECT_EQ(toastCount("亲没有更多了奥..."), 0u);
            advance(0.1);
            EXPECT_FALSE(screen->list().refreshFooter()->isRefreshing());
            EXPECT_EQ(toastCount("亲没有更多了奥..."), 1u);
            EXPECT_EQ(peer.requestCount(peers::HistoryRoutes::kVoicePath), before);
        }
        // Drops this round's window so that the next open() starts from a new one.
        window.reset();
    }
}

TEST_F(HistoryTest, RowsThinTimesMarkSendersAndSizeBubbles) {
    history.setVoices({
        {.useridx = 3000, .type = 2, .txt = "开场", .date = "2014-05-01 12:34:10"},
        {.useridx = kHost, .type = 2, .txt = "主持", .date = "2014-05-01 13:34:50"},
        {.useridx = 3001, .type = 2, .txt = "无时间"},
        {.useridx = kMaster,
         .type = 1,
         .voiceurl = peer.url("files/none.mp3"),
         .date = "2014-05-01 12:35:00",
         .seconds = 150},
        {.useridx = 1000, .type = 1, .voiceurl = peer.url("files/none.mp3"), .seconds = 150},
        {.useridx = 3002, .type = 1, .voiceurl = peer.url("files/none.mp3"), .seconds = 2},
        {.useridx = 3003, .type = 3, .txt = "", .width = 300, .height = 240},
        {.useridx = 3004, .type = 1000},
    });
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    const auto& rows = screen->list().wholeChatArray();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0]->date, "2014-05-01 12:34:10");
    // Only the minute number is compared, not the hour: 13:34 follows 12:34, so its time is
    // blanked although an hour has passed. Row 3, at minute 35, differs and keeps its time.
    EXPECT_EQ(rows[1]->date, "");  // minute 34 again
    EXPECT_EQ(rows[2]->date, "");
    EXPECT_EQ(rows[3]->date, "2014-05-01 12:35:00");
    // The undated rows after row 3 leave the remembered minute at 35.
    EXPECT_EQ(screen->list().currentMinutes(), 35);
    EXPECT_EQ(screen->bkDate(), "2014-05-01");
    // The sender decides the type: an ordinary user gives 1, the host and the master both give 2,
    // and user 1000 gives 0. Bubble placement below depends on it.
    EXPECT_EQ(rows[0]->fromType, 1);
    EXPECT_EQ(rows[1]->fromType, 2);
    EXPECT_EQ(rows[3]->fromType, 2);
    EXPECT_EQ(rows[4]->fromType, 0);
    EXPECT_TRUE(rows[0]->isRead);
    // Bubbles only for voice posts, placed by sender and length.
    EXPECT_FALSE(std::dynamic_pointer_cast<BriskoVoiceButton>(screen->list().allVoiceBtnArray()[0]));
    ASSERT_TRUE(bubble(3) && bubble(4) && bubble(5));
    // Rows 3 and 4 both last 150 seconds, yet only row 3 has exactly this width; the type 0 bubble
    // grows beyond it.
    EXPECT_DOUBLE_EQ(bubble(3)->frame().size.width, 247.66565);
    EXPECT_DOUBLE_EQ(bubble(3)->frame().origin.x, 71);
    EXPECT_GT(bubble(4)->frame().size.width, 247.66565);
    // This bubble moves left as it gets longer, by the base-ten logarithm of its seconds. For 150
    // the logarithm is about 2.176, the shift about 167.75, and x ends near 11.25.
    EXPECT_NEAR(bubble(4)->frame().origin.x, 179 - 77.08811219403849 * std::log10(150.0), 1e-9);
    EXPECT_EQ(bubble(5)->frame().size.width, 100);
    EXPECT_EQ(bubble(3)->index(), 3);
    // Heights: text measured + 70, a large photo half its height + 56, anything else 85.
    auto& table = *screen->list().tableView();
    EXPECT_EQ(screen->list().tableViewHeightForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(3, 0)), 85);
    // The photo is 240 high, so 240 / 2 + 56 = 176.
    EXPECT_EQ(screen->list().tableViewHeightForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(6, 0)), 176);
    EXPECT_EQ(screen->list().tableViewHeightForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(7, 0)), 85);
    // Only a lower bound is checked, since the measured height of the text depends on the font.
    EXPECT_GT(screen->list().tableViewHeightForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(0, 0)), 70);
    // A voice row's cell carries its bubble.
    auto cell = screen->list().tableViewCellForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(3, 0));
    EXPECT_EQ(cell->reuseIdentifier(), "AllChatCell");
    // The cell hosts the very bubble the list keeps in its array, so state set on the one is seen
    // in the other.
    EXPECT_EQ(bubble(3)->superview(), cell->contentView());

    // Back to the top: shown by a drag, hidden 3 s after the last one began.
    EXPECT_TRUE(screen->list().toTopBtn()->isHidden());
    screen->list().scrollViewWillBeginDragging(table);
    advance(2.0);
    // The second drag restarts the three seconds. At 4.9 the button is still shown, though the
    // first drag's time ran out at 3.0; it hides at 5.0.
    screen->list().scrollViewWillBeginDragging(table);
    advance(2.9);
    EXPECT_FALSE(screen->list().toTopBtn()->isHidden());
    advance(0.1);
    EXPECT_TRUE(screen->list().toTopBtn()->isHidden());
}

TEST_F(HistoryTest, EmptyFirstPageAndFailedPages) {
    history.setVoices({});
    open(topic("000"));
    // Must be checked before the wait, while the first page is still on its way.
    EXPECT_EQ(UiTesting::findByClass("ProgressHUD").size(), 1u);
    ASSERT_TRUE(waitForList());
    EXPECT_TRUE(screen->list().wholeChatArray().empty());

    // A total of 30 against 20 loaded rows leaves a page to ask for; otherwise the footer would
    // end without a request and the failure below would not be reached.
    history.setVoices(textRecords(20), 30);
    window.reset();
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    ASSERT_EQ(screen->list().wholeChatArray().size(), 20u);
    // The route turns to an error only after the first page is in, so just the second page fails.
    peer.route(peers::HistoryRoutes::kVoicePath, peers::WebReply::text("busy", "text/plain", 500));
    screen->list().refreshFooter()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return toastCount("数据下载失败, 请稍后重试.") == 1; }));
    // A failed page costs no rows already shown, and the footer is released so that the user can
    // pull again.
    EXPECT_EQ(screen->list().wholeChatArray().size(), 20u);
    EXPECT_FALSE(screen->list().refreshFooter()->isRefreshing());
}

TEST_F(HistoryTest, DataPlaybackFramesItselfAndTogglesOnTheCurrentBubble) {
    const std::string mp3 = toneMp3(0.3);
    ASSERT_FALSE(mp3.empty());
    history.setVoices(voices(3, mp3));
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    // Waiting for all three recordings makes the touch below play from held data. Touched earlier,
    // the bubble would have to download first.
    ASSERT_TRUE(runUntil([&] { return screen->list().preDownloadedCount() == 3; }));
    ASSERT_TRUE(bubble(1)->voiceData());
    EXPECT_EQ(*bubble(1)->voiceData(), mp3);
    // The posted names are compared in full and in order, so those from opening the screen are
    // cleared first.
    posted.clear();

    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_FALSE(screen->list().isFirstVoice());
    EXPECT_TRUE(screen->list().voicePlayer());
    // The other player is told to stop before this one announces its start.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer", "BkHisStartPlay"}));
    ASSERT_TRUE(runUntil([&] { return count("BkHisStopPlay") == 1; }));
    EXPECT_FALSE(screen->list().isVoicePaly());
    // Playing to the end lowers the playing flag but keeps the bubble current, which is why the
    // next touch does not replay it.
    EXPECT_EQ(screen->list().curVoiceButton(), bubble(1));
    EXPECT_FALSE(audio->openedSinks().empty());

    // The bubble that played to its end is only cleared by the next touch.
    posted.clear();
    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The stop is posted a second time for a post that had already ended, so listeners have to
    // accept a stop without a start before it.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer", "BkHisStopPlay"}));
    EXPECT_FALSE(screen->list().curVoiceButton());
    posted.clear();
    // With no current bubble left, this third touch starts the post afresh.
    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer", "BkHisStartPlay"}));
    ASSERT_TRUE(runUntil([&] { return count("BkHisStopPlay") == 1; }));
}

TEST_F(HistoryTest, UndecodableRecordingStopsItsBubble) {
    files.putFile("v0.mp3", toneMp3(0.3));
    files.putFile("broken.mp3", "not a sound at all");
    history.setVoices({{.useridx = 3000, .type = 1, .voiceurl = peer.url("files/v0.mp3"), .seconds = 3},
                       {.useridx = 3001, .type = 1, .voiceurl = peer.url("files/broken.mp3"), .seconds = 3}});
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(runUntil([&] { return screen->list().preDownloadedCount() == 2; }));
    auto broken = bubble(1);
    // The name of the still picture, which the bubble has to show again once its animation has
    // ended.
    const std::string resting = broken->playVoiceImageName() + "003";
    // Held before the touch, then fetched again on the touch.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "fetched on the touch");
        // Dropping the held data makes the second round take the download path with the same
        // broken file.
        if (!held) broken->setVoiceData(nullptr);
        posted.clear();
        broken->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        // True at once in the held round; in the other it waits until the file has arrived and the
        // bubble has left its loading state.
        ASSERT_TRUE(runUntil([&] { return broken->voiceData() && !broken->isLoading(); }));
        drain();
        EXPECT_FALSE(broken->isPlayingVoice());
        // A second of clock time would let a timer that was still running change the picture.
        advance(1.0);
        EXPECT_EQ(broken->animateImageView()->image()->name(), resting);
        EXPECT_FALSE(screen->list().voicePlayer());
        EXPECT_FALSE(screen->list().isVoicePaly());
        // No start was announced, so no stop follows either.
        EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer"}));
        // It stays current: the next touch only clears it.
        EXPECT_EQ(screen->list().curVoiceButton(), broken);
        // Also prepares the next round: with the bubble still current, that round's touch would
        // only clear it instead of fetching.
        broken->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        EXPECT_FALSE(screen->list().curVoiceButton());
    }
}

TEST_F(HistoryTest, FirstPostStreamsAndASecondTouchStopsIt) {
    // The long delay keeps the file from arriving during the test, so the post has no held data
    // and cannot end by itself before the second touch.
    files.putFile("slow.mp3", toneMp3(0.3), std::chrono::seconds(30));
    history.setVoices({{.useridx = 3000, .type = 1, .voiceurl = peer.url("files/slow.mp3"), .seconds = 3}});
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    posted.clear();
    bubble(0)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The first post without held data is streamed from its address instead of being downloaded
    // whole, so the data player stays empty.
    ASSERT_TRUE(screen->list().streamer());
    EXPECT_EQ(screen->list().streamer()->url(), peer.url("files/slow.mp3"));
    EXPECT_TRUE(screen->list().isVoicePaly());
    EXPECT_FALSE(screen->list().voicePlayer());
    // The start is announced on the touch, without waiting for sound to arrive.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer", "BkHisStartPlay"}));
    bubble(0)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_FALSE(screen->list().streamer());
    EXPECT_FALSE(screen->list().curVoiceButton());
    EXPECT_FALSE(screen->list().isVoicePaly());
    EXPECT_GE(count("BkHisStopPlay"), 1u);
}

TEST_F(HistoryTest, TouchDownloadsFailLateOrAfterLeaving) {
    const std::string mp3 = toneMp3(0.3);
    files.putFile("v0.mp3", mp3);
    files.putFile("late.mp3", mp3, std::chrono::milliseconds(300));
    // Row 0 is there so that the two posts under test are not the first one, which would stream
    // rather than download.
    history.setVoices({{.useridx = 3000, .type = 1, .voiceurl = peer.url("files/v0.mp3"), .seconds = 3},
                       {.useridx = 3001, .type = 1, .voiceurl = peer.url("files/missing.mp3"), .seconds = 3},
                       {.useridx = 3002, .type = 1, .voiceurl = peer.url("files/late.mp3"), .seconds = 3}});
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    // A post the file server does not have.
    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(bubble(1)->isLoading());
    ASSERT_TRUE(runUntil([&] { return toastCount("读取声音失败, 请稍后重试.") == 1; }));
    EXPECT_FALSE(bubble(1)->isLoading());
    EXPECT_EQ(count("BkHisStartPlay"), 0u);

    // A download that ends after the user left changes nothing.
    bubble(2)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The download must still be running when the user leaves; the 300 ms delay sees to that.
    ASSERT_TRUE(screen->list().isVoiceDownloading());
    screen->backAction();
    ASSERT_TRUE(runUntil([&] { return !screen->list().isVoiceDownloading(); }));
    // The bubble still shows loading because the late completion left it alone; only the list's
    // own downloading flag was lowered.
    EXPECT_TRUE(bubble(2)->isLoading());
    EXPECT_FALSE(screen->list().voicePlayer());
    EXPECT_EQ(count("BkHisStartPlay"), 0u);
}

TEST_F(HistoryTest, StopNotificationEndsThePlayingPost) {
    // At real-time pace the half-second tone is still sounding when the stop is posted.
    audio = platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
    history.setVoices(voices(2, toneMp3(0.5)));
    open(topic("000"));
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(runUntil([&] { return screen->list().preDownloadedCount() == 2; }));
    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(screen->list().voicePlayer());
    EXPECT_TRUE(screen->list().voicePlayer()->isPlaying());
    posted.clear();
    platform::NotificationCenter::defaultCenter().post("StopBkHisAVPlayer");
    EXPECT_FALSE(screen->list().voicePlayer());
    EXPECT_FALSE(screen->list().curVoiceButton());
    EXPECT_FALSE(bubble(1)->isPlayingVoice());
    // The recorder also sees the notification this test posts, so that name comes first and the
    // list's answer second.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkHisAVPlayer", "BkHisStopPlay"}));
}

TEST_F(HistoryTest, ListFollowsTheVideoByItsIndex) {
    history.setIndexFile(
        "305",
        "<items><item><chatId>0</chatId><chatDate>1</chatDate></item><item><chatId>1</chatId><chatDate>5</chatDate></"
        "item>"
        "<item><chatId>2</chatId><chatDate>9</chatDate></item><item><chatId>2</chatId><chatDate>20</chatDate></item>"
        "<item><chatId>3</chatId><chatDate>42</chatDate></item><item><chatId>99</chatId><chatDate>50</chatDate></"
        "item></items>");
    // Twenty rows give the ids 0 to 3 a row each and leave id 99 without one.
    history.setVoices(voices(20, {}));
    open(topic("101", "http://x/v.mp4"));
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(runUntil([&] { return !screen->xmlParser()->isLoading(); }));
    ASSERT_EQ(screen->list().wholeChatArray().size(), 20u);
    auto movie = screen->moviePlayer();
    movie->loadFinished(600);
    movie->setCurrentPlaybackTime(42);
    // Paused, the position stays at 42 while the clock advances, and the follow goes on
    // regardless.
    movie->pause();
    advance(1.0);
    // At 42 the entry for post 3 applies. Post 2 is listed twice, at 9 and 20, so an entry's place
    // in the index is not the row number; the chatId is.
    EXPECT_EQ(screen->list().currentMovieBkIndex(), 3);
    EXPECT_TRUE(bubble(3)->isPlayingVoice());
    advance(1.0);
    // Four voice rows of 85 make 340, the bottom edge of row 3. The scroll is checked one tick
    // after the bubble lights up.
    EXPECT_DOUBLE_EQ(screen->list().tableView()->contentOffset().y, 340);
    ASSERT_TRUE(screen->list().briskoSliderTimer());

    // An entry past the list's rows stops the follow.
    movie->setCurrentPlaybackTime(50);
    advance(1.0);
    EXPECT_FALSE(screen->list().briskoSliderTimer());
}

// A post tapped while another sounds ends that one: the cover resumes as it ends and pauses
// again as the next starts, and the video goes on when the last one ends.
TEST_F(HistoryTest, ASwitchEndsThePlayingPostAndTheCoverFollows) {
    history.setVoices(voices(3, toneMp3(0.3)));
    open(topic("101", "http://x/v.mp4"));
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(runUntil([&] { return screen->list().preDownloadedCount() == 3; }));
    auto movie = screen->moviePlayer();
    ASSERT_TRUE(movie);
    movie->loadFinished(600);
    ASSERT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Playing);
    posted.clear();

    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    bubble(2)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The first tap posts the first two names, the second tap the other three. The old post's stop
    // has to come before the new one's start: the stop resumes the video and the start pauses it,
    // so the reverse order would leave it running under the voice.
    EXPECT_EQ(posted, (std::vector<std::string>{"StopBkComAVPlayer", "BkHisStartPlay", "StopBkComAVPlayer",
                                                "BkHisStopPlay", "BkHisStartPlay"}));
    EXPECT_FALSE(bubble(1)->isPlayingVoice());
    EXPECT_EQ(screen->list().curVoiceButton(), bubble(2));
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Paused);
    // One stop came from the switch and the second comes when post 2 reaches its end, after which
    // nothing holds the video back.
    ASSERT_TRUE(runUntil([&] { return count("BkHisStopPlay") == 2; }));
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Playing);
}

// A post whose download fails after another was tapped ends only itself: the other plays on
// and the cover stays paused under it.
TEST_F(HistoryTest, AFailedDownloadEndsOnlyItsOwnPost) {
    // Three seconds at real-time pace keep the long post sounding until the other one's download
    // has failed.
    audio = platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
    files.putFile("long.mp3", toneMp3(3.0));
    history.setVoices({{.useridx = 3000, .type = 1, .voiceurl = peer.url("files/long.mp3"), .seconds = 3},
                       {.useridx = 3001, .type = 1, .voiceurl = peer.url("files/missing.mp3"), .seconds = 3}});
    open(topic("101", "http://x/v.mp4"));
    ASSERT_TRUE(waitForList());
    // Only row 0 is awaited, as row 1's file does not exist. Its data has to be held before the
    // tap, so that the first post plays through the data player checked below and not the
    // streamer.
    ASSERT_TRUE(runUntil([&] { return bubble(0)->voiceData() != nullptr; }));
    auto movie = screen->moviePlayer();
    ASSERT_TRUE(movie);
    movie->loadFinished(600);
    posted.clear();

    // The failing post is tapped first, so its download is still open when the other post takes
    // over as the current one.
    bubble(1)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(screen->list().isVoiceDownloading());
    bubble(0)->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return toastCount("读取声音失败, 请稍后重试.") == 1; }));
    EXPECT_FALSE(bubble(1)->isLoading());
    EXPECT_EQ(screen->list().curVoiceButton(), bubble(0));
    EXPECT_TRUE(bubble(0)->isPlayingVoice());
    ASSERT_TRUE(screen->list().voicePlayer());
    EXPECT_TRUE(screen->list().voicePlayer()->isPlaying());
    // A stop posted for the failed download would resume the cover while the other post is still
    // being heard.
    EXPECT_EQ(count("BkHisStopPlay"), 0u);
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Paused);
}
