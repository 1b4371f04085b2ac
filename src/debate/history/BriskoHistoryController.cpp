// The past-debate screen as a whole: layout, start-up, the cover modes, the play count, the
// tabs, the report button, pausing the cover for voice posts, appearing and leaving.

#include "debate/history/BriskoHistoryController.h"

#include "core/login/EventCount.h"
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "core/web/ServiceKeys.h"
#include "debate/DebateNotifications.h"
#include "debate/history/BriskoHisCommentViewController.h"
#include "debate/history/BriskoHistoryList.h"
#include "debate/history/BriskoHistoryXMLParser.h"
#include "debate/models/Brisko.h"
#include "debate/views/BriskoAdView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/media/AudioSession.h"
#include "platform/media/AudioStreamer.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/IReportViewController.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/BriskoSwitchView.h"

#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;
using platform::media::MoviePlayerController;
using namespace custom;

namespace {

// Frames on this screen are laid out for a width of 320 points: the two tabs take 160 each, and
// the 60-point audio button starts at (320 - 60) / 2 = 130.
constexpr double kWidth = 320;
constexpr auto kServiceTimeout = std::chrono::seconds(5);
// Compared as text with the reply's "code"; a play-count reply with another code is logged and
// dropped.
constexpr const char* kPlayCountOk = "A40006";

// An address of one single space counts as no address, just like an empty one.
bool isMediaAddress(const std::string& url) { return !url.empty() && url != " "; }

platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }

}  // namespace

// The screen has to be owned by a shared_ptr, because weakSelf() and share() go through
// shared_from_this().
std::shared_ptr<BriskoHistoryController> BriskoHistoryController::make() {
    return std::make_shared<BriskoHistoryController>();
}

// The list receives a reference to a controller still under construction. Its constructor must not
// call share(): shared_from_this() works only once make_shared has finished.
BriskoHistoryController::BriskoHistoryController() : m_list(std::make_unique<BriskoHistoryList>(*this)) {}

// Observers go first, so that nothing posted while the players stop is delivered to a
// half-destroyed screen. The two requests are cancelled because their handles may still belong to
// running calls.
BriskoHistoryController::~BriskoHistoryController() {
    center().removeObserversOf(this);
    if (m_moviePlayer) {
        m_moviePlayer->stop();
        m_moviePlayer.reset();
    }
    if (m_adCall) m_adCall->cancel();
    if (m_playCountCall) m_playCountCall->cancel();
    if (m_audioPlayer) m_audioPlayer->stop();
    platform::RunLoop::main().cancelPerforms(this);
}

// Callbacks capture this weak handle instead of a shared one. The screen owns its buttons and
// calls, so a strong capture in them would form a cycle and keep the screen alive.
std::weak_ptr<BriskoHistoryController> BriskoHistoryController::weakSelf() {
    return std::static_pointer_cast<BriskoHistoryController>(shared_from_this());
}

// The ids are kept as numbers, read once from the text in the topic. A null item leaves the ids of
// the previous topic in place.
void BriskoHistoryController::setBkItem(std::shared_ptr<Brisko> item) {
    m_bkItem = std::move(item);
    if (!m_bkItem) return;
    m_gzUid = platform::leadingInteger(m_bkItem->mainUserId);
    m_masterUid = platform::leadingInteger(m_bkItem->masterId);
}

// The topic id is hashed first, the salt is applied to that upper-case hex digest, and the result
// is hashed again. The service has to arrive at the same text, so neither the order nor the letter
// case may change.
std::string BriskoHistoryController::playCountSign(const std::string& topicId) {
    return platform::md5UpperHex(ServiceKeys::salted(platform::md5UpperHex(topicId)));
}

// ---- Start-up ----------------------------------------------------------------------------

void BriskoHistoryController::viewDidLoad() {
    // An empty topic stands in for a missing one, because the steps below read its title, cover
    // state and addresses without a null check. The two uids stay 0, since setBkItem() is not
    // involved.
    if (!m_bkItem) m_bkItem = std::make_shared<Brisko>();
    auto root = view();
    // Under no bars, the room falls silent, background, title and back button.
    SetSubViewExternNone(*this);
    center().post(notification::kCloseRoomAudio);
    root->setBackgroundColor(hexChangeFloat("f4f5f7"));
    // Has to come before anything that leads to updateSubtitle(), which uses the small label
    // without checking it.
    buildTitleView();
    auto weak = weakSelf();
    navigationItem().setLeftBarButtonItem(leftBarItemSyleButtonWithTitleTargetAction(
        *this, "", shared_from_this(), [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->backAction();
        }));

    // The order decides what lies on top. The pages go in first, then the tab strip above them,
    // while the cover picture is inserted at the very bottom. chooseCover() comes later because it
    // places its views relative to that picture.
    loadPages(*root);
    loadCoverAndTabs(*root);

    // Subtitle values.
    m_bkDate.assign(1, ' ');
    // Counts this visit before the service has answered: a topic with 41 plays starts at 42. The
    // number from the service replaces it if the "get" request succeeds.
    m_playNum = m_bkItem->playNum + 1;
    letSoundMix();

    // The cover, the play count sent to the service, and the time of this visit kept.
    chooseCover();
    sendPlayCount("update");
    // backAction() reads this time again to work out how long the visit lasted.
    UserStatus::getGlobalUserStatus()->setEnterHistoryDate(platform::Clock::current().wall());
    if (UserStatus::getGlobalUserStatus()->isCheck()) loadReportButton(*root);
}

// The post list and the comment page in the same place, the cues the two give each other, and
// the list's back-to-top button and footer above them.
void BriskoHistoryController::loadPages(View& root) {
    // The page gets its topic, delegate and frame before its view is first asked for further down.
    if (!m_bkHisCommentVC) {
        m_bkHisCommentVC = BriskoHisCommentViewController::make();
        m_bkHisCommentVC->setBkItem(m_bkItem);
        m_bkHisCommentVC->setDelegate(std::static_pointer_cast<BriskoHistoryController>(shared_from_this()));
    }
    // The list fills what is left below the cover and tabs: a root 568 high gives 568 - 205 = 363.
    // A root shorter than 205 gives 0 rather than a negative height.
    const double height = std::max(0.0, root.bounds().size.height - kListTop);
    const Rect listFrame{0, kListTop, kWidth, height};
    m_list->loadTable(root, listFrame);
    m_bkHisCommentVC->setVFrame(listFrame);
    auto weak = weakSelf();
    // Observers are registered under this object as owner, which lets the destructor remove them
    // in one call. The weak handle covers a notification that arrives while the screen is going
    // away.
    center().addObserver(notification::kBkHisStartPlay, this, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->bkHisStartPlay();
    });
    center().addObserver(notification::kBkHisStopPlay, this, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->bkHisStopPlay();
    });
    center().addObserver(notification::kStartComment, this, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->startComment();
    });
    // The comment page asks the replay to stop its player.
    center().addObserver(notification::kStopBkHisAVPlayer, this, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->stopBkHisAVPlayer();
    });
    root.addSubview(m_bkHisCommentVC->view());
    // Both pages share one frame, so one of them has to be hidden. The screen starts on the list,
    // which is tab 0.
    m_bkHisCommentVC->view()->setHidden(true);
    m_list->loadOverlays(root);
}

// The cover picture behind everything and the tab strip under it.
void BriskoHistoryController::loadCoverAndTabs(View& root) {
    // The cover ends at 175 and the strip is 30 high, so the strip ends at 205, which is kListTop.
    // Changing one of these heights means changing the others.
    m_bkImageView = WebImageView::make({0, 0, kWidth, kCoverHeight});
    m_bkImageView->setImageWithURLPlaceholderImage(m_bkItem->room ? m_bkItem->room->bkIconUrl() : std::string(),
                                                   Image::imageNamed("BriskoAdDefault.png"));
    // Index 0 puts the picture beneath the pages added earlier. The ad pager, movie and audio
    // button are later inserted above it, so it has to stay in the view for as long as they may
    // appear.
    root.insertSubviewAtIndex(m_bkImageView, 0);
    // The order of the titles fixes the indexes that switchButtonClick() receives: 0 for the post
    // list, 1 for the comments.
    m_bkHisSwithView =
        BriskoSwitchView::initWithFrameTitleArrayWidth({0, kCoverHeight, kWidth, 30}, {"现场录播", "实时评论"}, 160);
    m_bkHisSwithView->setDelegate(std::static_pointer_cast<BriskoHistoryController>(shared_from_this()));
    root.addSubview(m_bkHisSwithView);
}

// The replay's sound may mix with others.
void BriskoHistoryController::letSoundMix() {
    // The mixing option is passed from system version 6 on; older systems get the plain playback
    // category. The category is set before the session is made active.
    auto& session = platform::media::AudioSession::sharedInstance();
    if (Device::currentDevice().systemVersionNumber() >= 6)
        session.setCategory(platform::media::AudioSession::CategoryPlayback,
                            platform::media::AudioSession::OptionMixWithOthers);
    else
        session.setCategory(platform::media::AudioSession::CategoryPlayback);
    session.setActive(true);
}

// The report button, shown in review mode.
void BriskoHistoryController::loadReportButton(View& root) {
    // viewDidLoad() calls this after chooseCover(), so the button is added above a movie or audio
    // button already in place.
    auto weak = weakSelf();
    m_reportButton = Button::make({0, 0, 55, 70});
    m_reportButton->setImageForState(Image::imageNamed("report.png"), ControlStates::Normal);
    m_reportButton->setSelected(true);
    m_reportButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->reportAction();
        },
        ControlEvent::TouchUpInside);
    root.addSubview(m_reportButton);
}

void BriskoHistoryController::buildTitleView() {
    auto titleView = View::make({0, 0, kWidth, 44});
    m_titleLabel = Label::make({0, 2, kWidth, 24});
    m_titleLabel->setFont(Font::boldSystemFontOfSize(15));
    m_titleLabel->setTextColor(Color::whiteColor());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    // Room 5012 with the title "Tea" reads "5012:Tea"; a topic without a room shows 0 in front of
    // the colon.
    m_titleLabel->setText(fmt::format("{}:{}", m_bkItem->room ? m_bkItem->room->roomId() : 0, m_bkItem->title));
    m_smallTitleLabel = Label::make({0, 26, kWidth, 16});
    m_smallTitleLabel->setFont(Font::systemFontOfSize(11));
    m_smallTitleLabel->setTextColor(Color::whiteColor());
    m_smallTitleLabel->setTextAlignment(TextAlignment::Center);
    // The bar narrows the title view to keep it clear of the back button, centred on the bar;
    // the labels narrow with it, so that their text stays centred too.
    for (const auto& label : {m_titleLabel, m_smallTitleLabel}) {
        label->setAutoresizingMask(View::FlexibleWidth);
        titleView->addSubview(label);
    }
    navigationItem().setTitleView(titleView);
}

// Date and play count arrive separately, one from the list and one from the service. Whichever
// comes, the subtitle is rebuilt from the latest value of both.
void BriskoHistoryController::showBkDate(std::string date) {
    m_bkDate = std::move(date);
    updateSubtitle();
}

// With the date "2014-05-06" and 42 plays the line reads "2014-05-06 播放:42". Until a date is
// known, m_bkDate is a single space.
void BriskoHistoryController::updateSubtitle() {
    m_smallTitleLabel->setText(fmt::format("{} 播放:{}", m_bkDate, m_playNum));
}

// The flag pairs this with hideProgress(), so that an indicator is taken down once for a showing
// and a further call does nothing.
void BriskoHistoryController::showProgress() {
    m_progressShown = true;
    addProgressingViewToNavigationViewWithMessage(*this, "正在加载");
}

void BriskoHistoryController::hideProgress() {
    if (!m_progressShown) return;
    m_progressShown = false;
    removeProgressingView1(*this);
}

// ---- Covers ------------------------------------------------------------------------------

void BriskoHistoryController::chooseCover() {
    // The state is three digits, read as text: the last stands for pictures, the middle for audio,
    // the first for video. Video wins over the other two, so "111" shows just the movie. Other
    // values, such as "000", keep the plain cover picture, and so does a video state without a
    // usable address. withPage turns false only when a movie is really started.
    const std::string& state = m_bkItem->coverState;
    bool withPage = true;
    if (state == "001") {
        requestAdPictures();
    } else if (state == "010") {
        showAudioCover();
    } else if (state == "011") {
        showAudioCover();
        requestAdPictures();
    } else if (state == "100" || state == "101" || state == "110" || state == "111") {
        if (isMediaAddress(m_bkItem->videoUrl)) {
            // The parser is created and its loading begun before showVideoCover() starts the
            // list's slider timer, so a tick already finds m_xmlParser set. Topic 88 loads
            // "88.xml".
            m_xmlParser = BriskoHistoryXMLParser::make();
            m_xmlParser->loadItemConfigXmlFromUrl(
                fmt::format("{}video/history_video_mobile/{}.xml", ServiceRoots::videoRoot(), m_bkItem->topicId));
            showVideoCover();
            withPage = false;
        }
    }
    // Shown before the request goes out, because the list ends the indicator through
    // hideProgress().
    showProgress();
    m_list->requestVoiceList(withPage, 1);
}

// Without a usable address there is neither button nor player, and bkHisStartPlay() then finds
// nothing to pause.
void BriskoHistoryController::showAudioCover() {
    if (!isMediaAddress(m_bkItem->audioUrl)) return;
    m_audioButton = Button::make({(kWidth - 60) / 2, 60, 60, 60});
    m_audioButton->setImageForState(Image::imageNamed("playbutton.png"), ControlStates::Normal);
    auto weak = weakSelf();
    m_audioButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->playAudio();
        },
        ControlEvent::TouchUpInside);
    view()->insertSubviewAboveSubview(m_audioButton, m_bkImageView);
    // The recording starts by itself. The button is created first because the voice-post pause
    // works only when both button and player exist.
    playAudio();
}

// Serves the first start as well as later taps. A streamer is reused while the address stays the
// same; a stream that is neither paused nor idle is left as it is.
void BriskoHistoryController::playAudio() {
    if (!m_audioPlayer || m_audioPlayer->url() != m_bkItem->audioUrl) {
        if (m_audioPlayer) m_audioPlayer->stop();
        m_audioPlayer = platform::media::AudioStreamer::make(m_bkItem->audioUrl);
    }
    if (m_audioPlayer->isPaused()) {
        // pause() works as a toggle: called on a paused stream, it resumes it. bkHisStopPlay()
        // relies on the same behaviour.
        m_audioPlayer->pause();
    } else if (m_audioPlayer->isIdle()) {
        // A stream that has ended is played again from a new streamer.
        if (m_audioPlayer->state() == platform::media::AudioStreamer::State::Stopped)
            m_audioPlayer = platform::media::AudioStreamer::make(m_bkItem->audioUrl);
        m_audioPlayer->start();
    }
}

// Runs beside the rest of the start-up. The cover picture stays visible until pictures arrive, and
// remains if the request fails or brings none.
void BriskoHistoryController::requestAdPictures() {
    auto request = platform::http::get(ServiceRoots::webRoot() + "v2/Room/getTalkImg.aspx?talkid=" + m_bkItem->topicId);
    request.timeout = kServiceTimeout;
    auto weak = weakSelf();
    platform::http::Callbacks callbacks;
    callbacks.digest =
        platform::http::readJson([weak](const platform::http::Response&, platform::http::JsonReply& json) {
            auto self = weak.lock();
            if (!self) return;
            // The call is over, so its handle is dropped and the destructor has nothing left to
            // cancel.
            self->m_adCall.reset();
            const auto& reply = json.json;
            if (!reply || !ReplyEnvelope::succeeded(*reply)) {
                platform::log("getTalkImg: no pictures");
                return;
            }
            const auto& results = (*reply)["data"]["results"];
            std::vector<std::string> urls;
            // Gaps are skipped and the order is kept: with img1 and img3 filled and the rest
            // missing, the pager gets two pictures, img1 first.
            for (int n = 1; n <= 5; ++n) {
                const auto& v = results[fmt::format("img{}", n)];
                if (v.isString() && !v.string().empty()) urls.push_back(v.string());
            }
            self->showAdPictures(std::move(urls));
        });
    callbacks.onFailure = [weak](const std::string& error) {
        if (auto self = weak.lock()) self->m_adCall.reset();
        platform::logf("getTalkImg failed: {}", error);
    };
    m_adCall = platform::http::start(std::move(request), std::move(callbacks));
}

void BriskoHistoryController::showAdPictures(std::vector<std::string> urls) {
    if (urls.empty()) return;
    // An earlier pager is taken out first, so that two never lie on top of each other.
    if (m_adView) m_adView->removeFromSuperview();
    m_adView = BriskoAdView::initWithFrameAdItems({0, 0, kWidth, kCoverHeight}, std::move(urls));
    view()->insertSubviewAboveSubview(m_adView, m_bkImageView);
    // In state "011" the audio button is already there when the pictures arrive. The pager covers
    // the whole cover area, so the button is raised to stay visible and tappable.
    if (m_audioButton) view()->bringSubviewToFront(m_audioButton);
}

void BriskoHistoryController::showVideoCover() {
    m_moviePlayer = MoviePlayerController::make(m_bkItem->videoUrl);
    // A new player gets its own single retry in movieFinished().
    m_movieRestarted = false;
    m_moviePlayer->prepareToPlay();
    m_moviePlayer->play();
    m_moviePlayer->view()->setFrame({0, 0, kWidth, kCoverHeight});
    view()->insertSubviewAboveSubview(m_moviePlayer->view(), m_bkImageView);
    m_moviePlayer->setAllowsAirPlay(true);
    m_moviePlayer->setControlStyle(MoviePlayerController::ControlStyle::Embedded);
    m_moviePlayer->setMovieSourceType(MoviePlayerController::SourceType::Streaming);
    m_list->startSliderTimer();
    auto weak = weakSelf();
    // Serves as an identity to filter by, so that notifications from another movie player do not
    // reach these observers.
    const void* sender = m_moviePlayer.get();
    center().addObserver(MoviePlayerController::PlaybackDidFinishNotification, sender, this,
                         [weak](const platform::Notification& n) {
                             if (auto self = weak.lock()) self->movieFinished(n);
                         });
    center().addObserver(MoviePlayerController::PlaybackStateDidChangeNotification, sender, this,
                         [](const platform::Notification&) { platform::log("movie playback state changed"); });
    center().addObserver(MoviePlayerController::LoadStateDidChangeNotification, sender, this,
                         [](const platform::Notification&) { platform::log("movie load state changed"); });
    center().addObserver(MoviePlayerController::WillEnterFullscreenNotification, sender, this,
                         [](const platform::Notification&) {
                             // Rotation is allowed from entering full screen until leaving it; the
                             // exit observer below takes the permission back.
                             if (auto app = AppDelegate::shared()) app->setAllowRotation(true);
                         });
    center().addObserver(MoviePlayerController::WillExitFullscreenNotification, sender, this,
                         [weak](const platform::Notification&) {
                             if (auto app = AppDelegate::shared()) app->setAllowRotation(false);
                             // Leaving full screen can leave the movie paused, so it is told to
                             // play on in the small frame. The player may be gone by then, hence
                             // the second check.
                             if (auto self = weak.lock(); self && self->m_moviePlayer) self->m_moviePlayer->play();
                         });
}

void BriskoHistoryController::movieFinished(const platform::Notification& n) {
    // The local handle keeps the player alive to the end of this method, even when
    // destroyMoviePlayer() clears the member.
    auto player = m_moviePlayer;
    if (!player) return;
    // A movie that ends at once is tried once more; a second immediate end is final.
    if (player->currentPlaybackTime() < 0.1 && !m_movieRestarted) {
        m_movieRestarted = true;
        std::weak_ptr<MoviePlayerController> weakPlayer = player;
        // The restart waits for the run loop, so that stop() and play() are not called from inside
        // the player's own notification. The weak handle lets it lapse if the player has been
        // destroyed meanwhile.
        platform::RunLoop::current().perform([weakPlayer] {
            if (auto p = weakPlayer.lock()) {
                p->stop();
                p->play();
            }
        });
    }
    const int reason = n.userInfo[MoviePlayerController::FinishReasonKey].intValue();
    if (reason == static_cast<int>(MoviePlayerController::FinishReason::PlaybackEnded)) {
        // -1 clears a start offset, so that a replay begins at the movie's natural start. The
        // player is kept, the list scrolls back to the top and the slider timer starts afresh.
        player->setInitialPlaybackTime(-1);
        m_list->stopSliderTimer();
        auto table = m_list->tableView();
        View::animateWithDurationAnimations(1.0, [table] { table->setContentOffset({0, 0}); });
        m_list->startSliderTimer();
    } else if (reason == static_cast<int>(MoviePlayerController::FinishReason::PlaybackError)) {
        // After an error the player is removed altogether, which uncovers the picture beneath it.
        m_list->stopSliderTimer();
        destroyMoviePlayer();
    }
}

void BriskoHistoryController::destroyMoviePlayer() {
    if (!m_moviePlayer) return;
    const void* sender = m_moviePlayer.get();
    (void)sender;
    // Observers are removed by name, because the ones for voice posts and comments belong to the
    // same object and must survive. This happens before stop(), so that a finish notification
    // caused by stopping cannot re-enter movieFinished().
    for (const char* name :
         {MoviePlayerController::PlaybackDidFinishNotification,
          MoviePlayerController::PlaybackStateDidChangeNotification,
          MoviePlayerController::LoadStateDidChangeNotification, MoviePlayerController::WillEnterFullscreenNotification,
          MoviePlayerController::WillExitFullscreenNotification})
        center().removeObserversOf(this, name);
    m_list->stopSliderTimer();
    m_moviePlayer->stop();
    m_moviePlayer->view()->removeFromSuperview();
    m_moviePlayer.reset();
}

// ---- Voice posts pause the cover ---------------------------------------------------------

// A second start before a stop (one post following another) keeps what the first paused, so
// the stop that ends them resumes it.
void BriskoHistoryController::bkHisStartPlay() {
    // A stream still waiting for data is paused too, or it would begin to sound in the middle of
    // the voice post. The button is disabled so that a tap cannot resume the recording meanwhile.
    if (m_audioButton && m_audioPlayer && (m_audioPlayer->isPlaying() || m_audioPlayer->isWaiting())) {
        m_audioIsPlayingBeforeBkStartPlay = true;
        m_audioPlayer->pause();
        m_audioButton->setEnabled(false);
    }
    // A movie the user has paused is not playing, so the flag stays false and the end of the voice
    // post does not start it.
    if (m_moviePlayer && m_moviePlayer->playbackState() == MoviePlayerController::PlaybackState::Playing) {
        m_videoIsPlayingWhenBkStartPlay = true;
        m_moviePlayer->pause();
    }
}

// Resumes just what bkHisStartPlay() paused. The flags are cleared here, so a stop without a start
// before it changes nothing.
void BriskoHistoryController::bkHisStopPlay() {
    if (m_audioButton && m_audioPlayer && m_audioIsPlayingBeforeBkStartPlay) {
        m_audioIsPlayingBeforeBkStartPlay = false;
        // Because pause() toggles, calling it on a stream that is not paused would silence it;
        // hence the check.
        if (m_audioPlayer->isPaused()) m_audioPlayer->pause();
        m_audioButton->setEnabled(true);
    }
    if (m_moviePlayer && m_videoIsPlayingWhenBkStartPlay) {
        m_videoIsPlayingWhenBkStartPlay = false;
        m_moviePlayer->play();
    }
}

// ---- Play count --------------------------------------------------------------------------

void BriskoHistoryController::sendPlayCount(const char* action) {
    // Runs twice on a good visit: "update" reports the play, and its accepted reply sends "get" to
    // fetch the total. If either is refused or fails, the locally raised count stays.
    const std::string& topic = m_bkItem->topicId;
    auto request = platform::http::get(fmt::format("{}v2/Room/playtimes.aspx?action={}&topicid={}&sign={}",
                                                   ServiceRoots::webRoot(), action, topic, playCountSign(topic)));
    request.timeout = kServiceTimeout;
    auto weak = weakSelf();
    // Compared as text rather than by pointer, and worked out now so that the callback need not
    // hold on to the action string.
    const bool update = std::string_view(action) == "update";
    platform::http::Callbacks callbacks;
    callbacks.digest =
        platform::http::readJson([weak, update](const platform::http::Response&, platform::http::JsonReply& json) {
            auto self = weak.lock();
            if (!self) return;
            // Has to come before the follow-up below: sendPlayCount("get") stores a new handle in
            // this member, and a later reset would drop it.
            self->m_playCountCall.reset();
            const auto& reply = json.json;
            const std::string& body = json.body;
            if (!reply || !reply->isDictionary() || (*reply)["code"].stringValue() != kPlayCountOk) {
                // The logged reply is cut to its first 200 bytes, so that a long error page does
                // not flood the log.
                platform::logf("playtimes: not counted: {}", body.substr(0, 200));
                return;
            }
            if (update) {
                self->sendPlayCount("get");
            } else {
                // Replaces the guess from start-up: if 42 was assumed and the service answers 57,
                // the subtitle shows 57.
                self->m_playNum = (*reply)["playtimes"].longLongValue();
                self->updateSubtitle();
            }
        });
    callbacks.onFailure = [weak](const std::string& error) {
        if (auto self = weak.lock()) self->m_playCountCall.reset();
        platform::logf("playtimes failed: {}", error);
    };
    m_playCountCall = platform::http::start(std::move(request), std::move(callbacks));
}

// ---- Tabs, report, leaving ---------------------------------------------------------------

void BriskoHistoryController::switchButtonClick(int index) {
    if (index == 1) {
        m_list->tableView()->setHidden(true);
        m_bkHisCommentVC->view()->setHidden(false);
    } else if (index == 0) {
        m_list->tableView()->setHidden(false);
        m_bkHisCommentVC->view()->setHidden(true);
        m_bkHisCommentVC->inputTextView()->resignFirstResponder();
    }
}

void BriskoHistoryController::stopBkHisAVPlayer() { m_list->stopBkHisAVPlayer(); }

// Goes through the tab strip, so that the selected tab moves too. The check is needed because the
// observer is registered in loadPages(), before the strip is created.
void BriskoHistoryController::startComment() {
    if (m_bkHisSwithView) m_bkHisSwithView->switchIndex(1);
}

void BriskoHistoryController::reportAction() {
    if (!UserStatus::getGlobalUserStatus()->isLogin()) {
        Toast::showText(kLoginFirstText);
        return;
    }
    // The report screen is created by its name in the registry. If that yields nothing the tap has
    // no effect; a screen without the report interface is still pushed, but without its values.
    auto screen = ScreenRegistry::makeViewController("ReportViewController");
    if (!screen) return;
    if (auto report = screenInterface<IReportViewController>(screen, "IReportViewController")) {
        report->setUserId(platform::leadingInteger(m_bkItem->roomId));
        report->setScreenName(m_bkItem->title);
        report->setIsHistoryReport(true);
    }
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
}

void BriskoHistoryController::backAction() {
    const auto entered = UserStatus::getGlobalUserStatus()->enterHistoryDate();
    const auto now = platform::Clock::current().wall();
    // A visit without a recorded entry counts as 0 seconds. fabs keeps the length positive if the
    // wall clock was set back meanwhile, and the cast below drops fractions: 95.8 becomes 95.
    const double seconds = entered ? std::fabs(std::chrono::duration<double>(now - *entered).count()) : 0;
    EventCount::historyBKOnlineTimeTalkIdx(static_cast<long>(seconds), m_bkItem ? m_bkItem->topicId : std::string());
    m_isPoped = true;
    if (m_bkHisCommentVC) {
        // Keyboard and toolbar are put away before the pop, so that they do not linger over the
        // screen underneath.
        m_bkHisCommentVC->inputTextView()->resignFirstResponder();
        m_bkHisCommentVC->toolbarView()->setHidden(true);
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void BriskoHistoryController::viewWillAppear(bool) {
    hallscreen::hideBarsForPush();
    // Undoes the hiding in viewWillDisappear(), for a return from a screen pushed on top such as
    // the report.
    if (m_bkHisCommentVC) m_bkHisCommentVC->toolbarView()->setHidden(false);
}

void BriskoHistoryController::viewWillDisappear(bool) {
    // A voice post must not go on sounding, nor the timer go on moving the list, once the screen
    // is out of sight.
    m_list->destroyStreamer();
    m_list->stopSliderTimer();
    if (m_bkHisCommentVC) m_bkHisCommentVC->toolbarView()->setHidden(true);
}

// The counterpart of kCloseRoomAudio, which viewDidLoad() posts. It waits until the screen has
// fully gone, not merely begun to leave.
void BriskoHistoryController::viewDidDisappear(bool) { center().post(notification::kOpenRoomAudio); }
