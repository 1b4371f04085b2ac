/*
 * Pages of posts come in through requestVoiceList, pass handleVoiceList and appendPage into two
 * parallel vectors, one of messages and one of bubble views, and are then drawn by the table
 * callbacks while startPreDownload fetches their recordings. A touched bubble is either streamed
 * through m_streamer or handed to m_voice, and both paths share m_isVoicePaly and announce start
 * and stop through notifications. During a recorded video a one-second timer marks and scrolls to
 * the post that belongs to the current second. loadTable has to run before loadOverlays, which
 * uses the button and table it makes.
 */
#include "debate/history/BriskoHistoryList.h"

#include "core/models/BriskoChatMessage.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/PRequest.h"
#include "debate/DebateNotifications.h"
#include "debate/history/BriskoHistoryController.h"
#include "debate/history/BriskoHistoryXMLParser.h"
#include "debate/history/PastPostRows.h"
#include "debate/models/Brisko.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "debate/voice/VoiceFetch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/http/RequestQueue.h"
#include "platform/media/AudioStreamer.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/TableView.h"
#include "shell/ShellTexts.h"

#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;
using platform::media::AudioStreamer;

namespace {

using HistoryScreen = BriskoHistoryController;
constexpr double kListWidth = 320;
constexpr auto kVoiceTimeout = std::chrono::seconds(10);
// Growth of a bubble for each tenfold increase in seconds: the width gains about 71 points, while
// an own bubble's left edge moves about 77 points to the left. bubbleFrame multiplies both by
// log10 of the length.
constexpr double kBubbleLogWidth = 71.02105641158123;
constexpr double kBubbleLogX = 77.08811219403849;
// Height of rows that are neither text (showType 1) nor picture (showType 2);
// briskoSliderTimerTick also uses it as the scroll distance per post.
constexpr double kOtherRowHeight = 85;

platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }
void post(const char* name) { center().post(name); }

// Returns at least one part, even for empty text, so callers may read parts[0] unchecked and take
// a size of 1 to mean "no space found". Two spaces in a row, or one at the end, give an empty
// part. The parts are views into the text and are valid only while that string lives unchanged.
std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t blank = text.find(' ', start);
        const size_t end = blank == std::string_view::npos ? text.size() : blank;
        parts.push_back(text.substr(start, end - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    return parts;
}

// Gives 0 when no user id is held; stampPost relies on that to mean "nobody signed in".
int64_t signedInUser() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? platform::leadingInteger(*id) : 0;
}

}  // namespace

// The voice player's hooks capture this list as a plain pointer, so they must not run once the
// list is gone.
BriskoHistoryList::BriskoHistoryList(BriskoHistoryController& screen) : m_screen(screen), m_voice(makeVoicePlayer()) {}

// Everything that could still call back is cut off here. Observers go first, so that stopping the
// streamer cannot notify this list, and the queue loses its empty handler before cancelAll so that
// emptying it does not ask for a table reload. cancelPerforms drops the delayed footer reset,
// which was scheduled with this list as its key.
BriskoHistoryList::~BriskoHistoryList() {
    center().removeObserversOf(this);
    if (m_briskoSliderTimer) m_briskoSliderTimer->invalidate();
    if (m_networkQueue) {
        m_networkQueue->setOnEmpty(nullptr);
        m_networkQueue->cancelAll();
    }
    if (m_streamer) m_streamer->stop();
    if (m_prRequest) m_prRequest->disconnect();
    if (m_footer) m_footer->free();
    platform::RunLoop::main().cancelPerforms(this);
}

// Callbacks that may fire after the list is gone capture this and lock it, instead of holding a
// plain pointer or keeping the list alive.
std::weak_ptr<BriskoHistoryList> BriskoHistoryList::weakSelf() { return m_screen.share(*this); }

void BriskoHistoryList::loadTable(View& root, const Rect& frame) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tableView = TableView::make(frame);
    // The screen's view is loaded at the screen's height and then fitted below the navigation
    // bar: the list, and the button at its lower right, follow its bottom.
    m_tableView->setAutoresizingMask(View::FlexibleHeight);
    m_tableView->setDataSource(m_screen.share(*this));
    m_tableView->setDelegate(m_screen.share(*this));
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    root.addSubview(m_tableView);
    // At the lower right of the list area.
    auto weak = weakSelf();
    // With a list 320 wide, x is 266 and the button ends at 310, which leaves 10 points at the
    // right; the same 54 and 44 leave 10 points below. It is made here, where the frame is known,
    // but enters the view tree in loadOverlays so that it lies above views added in between.
    m_toTopBtn =
        PastPostRows::makeToTopButton({kListWidth - 54, frame.origin.y + frame.size.height - 54, 44, 44}, [weak] {
            if (auto self = weak.lock()) self->scrollToTop();
        });
    m_toTopBtn->setAutoresizingMask(View::FlexibleTopMargin);
}

void BriskoHistoryList::loadOverlays(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    root.addSubview(m_toTopBtn);
    m_footer = RefreshFooterView::make();
    m_footer->setDelegate(m_screen.share(*this));
    m_footer->setScrollView(m_tableView);
}

std::shared_ptr<BriskoVoiceButton> BriskoHistoryList::curVoiceButton() const { return m_voice->current(); }

const std::shared_ptr<platform::media::AudioPlayer>& BriskoHistoryList::voicePlayer() const {
    return m_voice->audioPlayer();
}

bool BriskoHistoryList::isVoiceDownloading() const { return m_voice->isDownloading(); }

// Up to 2 seconds the width stays at 100, which also keeps zero and negative lengths away from the
// logarithm. At 10 seconds log10 is 1, so another's bubble is {71, width 171.02} and an own one
// starts at 179 - 77.09 = 101.91 with the same width. Another's bubble stays anchored at x 71 and
// takes a fixed maximum width from 121 seconds on.
Rect BriskoHistoryList::bubbleFrame(int32_t seconds, bool own) {
    const double t = seconds;
    if (t <= 2) return {own ? 174.0 : 71.0, BriskoVoiceButton::kTop, 100, BriskoVoiceButton::kHeight};
    const double l = std::log10(t);
    if (own)
        return {179 - kBubbleLogX * l, BriskoVoiceButton::kTop, 100 + kBubbleLogWidth * l, BriskoVoiceButton::kHeight};
    if (t >= 121) return {71, BriskoVoiceButton::kTop, HistoryScreen::kMaxOtherBubbleWidth, BriskoVoiceButton::kHeight};
    return {71, BriskoVoiceButton::kTop, 100 + kBubbleLogWidth * l, BriskoVoiceButton::kHeight};
}

// ---- The voice list ----------------------------------------------------------------------

void BriskoHistoryList::requestVoiceList(bool withPage, int page) {
    CORVINA_ASSERT_MAIN_THREAD();
    std::string url = fmt::format("{}v2/Room/getVoice_new.aspx?roomid={}&topicid={}", ServiceRoots::webRoot(),
                                  m_screen.bkItem()->roomId, m_screen.bkItem()->topicId);
    // Pages count from 1 here: m_currentPageIndex holds the number of pages already loaded, and
    // the footer asks for that plus one.
    if (withPage) url += fmt::format("&pageindex={}", page);
    // An earlier request is dropped before its pointer is replaced, so one list request is current
    // at a time.
    if (m_prRequest) m_prRequest->disconnect();
    m_prRequest = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "POST", platform::Value(), PRequest::kPostDataForm, {}, m_screen.share(*this));
    m_prRequest->connect();
}

void BriskoHistoryList::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The footer does not exist until loadOverlays has run, and the first reply may come before
    // that.
    if (m_footer) m_footer->endRefreshing();
    handleVoiceList(request.takeReply(data));
}

// Posts already loaded and the page count stay as they are, so pulling the footer again asks for
// the same page.
void BriskoHistoryList::requestDidFailWithError(PRequest&, const std::string& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("getVoice_new failed: {}", error);
    if (m_footer) m_footer->endRefreshing();
    m_screen.hideProgress();
    Toast::showText(HistoryScreen::kListFailedText);
}

// A reply that is no object counts as a failed load and shows the toast; a well-formed reply
// without success just hides the progress display. On success the total is stored even if the
// results are no array, since refreshViewBeginRefreshing compares it with what has been loaded.
void BriskoHistoryList::handleVoiceList(const ReplyEnvelope& reply) {
    if (!reply.isObject()) {
        m_screen.hideProgress();
        Toast::showText(HistoryScreen::kListFailedText);
        return;
    }
    if (!reply.isSuccess()) {
        m_screen.hideProgress();
        return;
    }
    m_totalNumber = reply.root()["data"]["totalNumber"].intValue();
    const auto& results = reply.root()["data"]["results"];
    if (!results.isArray())
        m_screen.hideProgress();
    else
        appendPage(results.arrayValue());
    m_screen.hideProgress();
    if (!m_wholeChatArray.empty()) startPreDownload();
}

// Adds one view and one message per accepted record, so that row i of m_allVoiceBtnArray always
// belongs to row i of m_wholeChatArray. Records that yield no message are left out of both.
void BriskoHistoryList::appendPage(const std::vector<platform::Value>& records) {
    if (!records.empty()) {
        const auto& first = records.front()["date"];
        // The screen's date comes from the page's first record: the part before the space, or the
        // whole text if it has none.
        if (first.isString() && !first.string().empty()) {
            const auto parts = splitAtSpaces(first.string());
            m_screen.showBkDate(std::string(parts.size() == 1 ? std::string_view(first.string()) : parts[0]));
        }
    }
    const auto self = m_screen.share(*this);
    for (size_t i = 0; i < records.size(); ++i) {
        auto message = BriskoChatMessage::initWithDictionary(records[i]);
        if (!message) continue;
        // Has to come before the bubble is made, because it sets fromType, and fromType 0 selects
        // the own-post frame.
        stampPost(*message);
        // These types carry no voice bubble, but a placeholder still takes their slot; without it
        // the two vectors would drift apart and later rows would show the wrong bubble.
        if (message->showType == 1 || message->showType == 2 || message->showType == 3) {
            m_allVoiceBtnArray.push_back(PastPostRows::makePlaceholder());
        } else {
            // The bubble's index is its place in this page plus the posts of the pages loaded
            // before, which works because m_currentPageIndex is not raised until after the loop.
            m_allVoiceBtnArray.push_back(PastPostRows::makeBubble(
                message, static_cast<int32_t>(i) + m_currentPageIndex * HistoryScreen::kPageSize, self,
                bubbleFrame(static_cast<int32_t>(platform::leadingInteger(message->recordTime)),
                            message->fromType == 0)));
        }
        m_wholeChatArray.push_back(message);
    }
    // Rounds up to whole pages: if kPageSize were 20, 45 posts would give (45 + 19) / 20 = 3.
    m_currentPageIndex =
        static_cast<int>((m_wholeChatArray.size() + HistoryScreen::kPageSize - 1) / HistoryScreen::kPageSize);
    m_tableView->reloadData();
}

// A post shows its time only when its minute differs from the one before; it is marked as the
// signed-in user's own, the hosts', or another's, and as read.
void BriskoHistoryList::stampPost(BriskoChatMessage& message) {
    // Takes the part after the first space, or the whole text when there is no space.
    // m_currentMinutes starts at -1 and carries over from page to page, so the very first post
    // keeps its time and a new page continues the comparison with the last post of the previous
    // one.
    std::string_view time;
    if (!message.date.empty()) {
        const auto parts = splitAtSpaces(message.date);
        time = parts.size() == 1 ? std::string_view(message.date) : parts[1];
    }
    if (time.size() >= 5) {
        // From "09:05:30" this reads "05", giving 5. The number is taken out before the date is
        // cleared, because time is a view into that same string.
        const int minutes = static_cast<int>(platform::leadingInteger(time.substr(3, 2)));
        if (minutes == m_currentMinutes)
            message.date.clear();
        else
            m_currentMinutes = minutes;
    }
    // The own-post test comes first, so a host who is signed in sees his posts as own (0) and not
    // as a host's (2). The check against 0 keeps posts from counting as own when nobody is signed
    // in.
    const int64_t user = signedInUser();
    const int64_t poster = platform::leadingInteger(message.idx);
    if (user != 0 && poster == user)
        message.fromType = 0;
    else if (poster == m_screen.gzUid() || poster == m_screen.masterUid())
        message.fromType = 2;
    else
        message.fromType = 1;
    message.isRead = true;
}

void BriskoHistoryList::refreshViewBeginRefreshing(RefreshFooterView& footer) {
    CORVINA_ASSERT_MAIN_THREAD();
    // If kPageSize were 20, 2 loaded pages and a total of 45 give 40 < 45, so page 3 is requested;
    // after it 60 < 45 fails and the end is reached. In the first case the request's callbacks end
    // the refreshing.
    if (m_currentPageIndex * HistoryScreen::kPageSize < m_totalNumber) {
        requestVoiceList(true, m_currentPageIndex + 1);
        return;
    }
    auto weakFooter = std::static_pointer_cast<RefreshFooterView>(footer.shared_from_this());
    std::weak_ptr<RefreshFooterView> weak = weakFooter;
    // Ends the refreshing after half a second instead of inside the footer's own callback. The key
    // this lets the destructor cancel it.
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(500),
        [weak] {
            if (auto f = weak.lock()) f->endRefreshing();
            Toast::showText(HistoryScreen::kNoMoreText);
        },
        this, "endFooter");
}

// ---- Rows --------------------------------------------------------------------------------

int BriskoHistoryList::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(m_wholeChatArray.size());
}

// Heights are cached by message address, which is sound because messages are never removed from
// m_wholeChatArray. A message changed after its first measurement keeps its old height.
double BriskoHistoryList::rowHeight(const BriskoChatMessage& m) {
    if (auto found = m_heights.find(&m); found != m_heights.end()) return found->second;
    double height = kOtherRowHeight;
    if (m.showType == 1) {
        height = m.messageContent.empty() ? 70 : BriskoChatsCell::measureContent(m.messageContent).height + 70;
    } else if (m.showType == 2) {
        // A picture with a side of at least 110 is shown at half height plus 56, so a picHeight of
        // 400 gives 256. Smaller ones, and those with sizes of 0, get a fixed 156.
        height = (m.picHeight >= 110 || m.picWidth >= 110) ? m.picHeight / 2 + 56 : 156;
    }
    m_heights.emplace(&m, height);
    return height;
}

double BriskoHistoryList::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_wholeChatArray.size()) return 0;
    return rowHeight(*m_wholeChatArray[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<TableViewCell> BriskoHistoryList::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                 const IndexPath& indexPath) {
    auto cell = PastPostRows::dequeueCell(tableView, "history");
    // A row beyond the loaded posts gets the dequeued cell unfilled, matching the height of 0
    // given for it above.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_wholeChatArray.size()) return cell;
    const auto row = static_cast<size_t>(indexPath.row);
    PastPostRows::fillCell(*cell, m_wholeChatArray[row], m_allVoiceBtnArray[row]);
    return cell;
}

// ---- Back to top -------------------------------------------------------------------------

void BriskoHistoryList::scrollViewWillBeginDragging(ScrollView& scrollView) {
    if (&scrollView != m_tableView.get()) return;
    showToTop();
}

void BriskoHistoryList::showToTop() { PastPostRows::showToTopForAWhile(m_toTopBtn, this); }

void BriskoHistoryList::scrollToTop() {
    if (!m_wholeChatArray.empty())
        m_tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath::indexPathForRowInSection(0, 0),
                                                                    TableViewScrollPosition::Top, true);
}

// ---- Pre-download ------------------------------------------------------------------------

void BriskoHistoryList::startPreDownload() {
    // Created on the first use and kept for later pages. The empty handler moves to the main run
    // loop before it touches the table, which belongs to the main thread.
    if (!m_networkQueue) {
        m_networkQueue = std::make_unique<platform::http::RequestQueue>(1);
        auto weak = weakSelf();
        m_networkQueue->setOnEmpty([weak] {
            platform::RunLoop::main().perform([weak] {
                if (auto self = weak.lock()) self->m_tableView->reloadData();
            });
        });
    }
    // Calls left from an earlier page are cancelled before the vector that holds them is cleared.
    m_networkQueue->cancelAll();
    m_preDownloads.clear();
    auto weak = weakSelf();
    // m_lastVoiceNumber is the count of slots handled by earlier calls, so after a first page of
    // 20 slots the next call starts at slot 20. Placeholders fail the cast and are skipped.
    for (size_t i = m_lastVoiceNumber; i < m_allVoiceBtnArray.size(); ++i) {
        auto bubble = std::dynamic_pointer_cast<BriskoVoiceButton>(m_allVoiceBtnArray[i]);
        if (!bubble) continue;
        auto request = platform::http::get(bubble->voiceURL());
        request.timeout = kVoiceTimeout;
        std::weak_ptr<BriskoVoiceButton> weakBubble = bubble;
        VoiceFetch::Outcomes outcomes;
        outcomes.loaded = [weak, weakBubble](const std::string& recording) {
            auto self = weak.lock();
            auto b = weakBubble.lock();
            if (!self || !b) return;
            b->setVoiceData(std::make_shared<const std::string>(recording));
            ++self->m_preDownloaded;
        };
        outcomes.failed = [](const std::string& error) { platform::logf("voice pre-download failed: {}", error); };
        // The call's own callbacks see it weakly: the screen holds it.
        auto call = std::make_shared<std::weak_ptr<platform::http::Call>>();
        // The callbacks need a handle to a call that does not exist until add returns. They
        // therefore share an empty weak pointer that is filled straight afterwards, and
        // m_preDownloads keeps the strong reference.
        auto added = m_networkQueue->add(
            std::move(request), VoiceFetch::callbacks(HistoryScreen::kMaxVoiceBytes, std::move(outcomes), call));
        *call = added;
        m_preDownloads.push_back(std::move(added));
    }
    m_lastVoiceNumber = m_allVoiceBtnArray.size();
}

// ---- Playback ----------------------------------------------------------------------------

std::shared_ptr<VoiceBubblePlayer> BriskoHistoryList::makeVoicePlayer() {
    using Stop = VoiceBubblePlayer::Stop;
    VoiceBubblePlayer::Hooks hooks;
    // The cover pauses while a post sounds and resumes when it ends, also when another post
    // tapped ends it (which then pauses the cover again as it starts).
    hooks.started = [this](BriskoVoiceButton&) {
        post(notification::kBkHisStartPlay);
        m_isVoicePaly = true;
    };
    hooks.stopped = [this](BriskoVoiceButton& bubble, Stop why) {
        // The flag is tested so that a stop is announced only for a post that was sounding. It is
        // cleared here as well because destroyStreamer leaves it alone when there is no streamer.
        if (why == Stop::Switched && m_isVoicePaly) {
            m_isVoicePaly = false;
            destroyStreamer();
            post(notification::kBkHisStopPlay);
        }
        // Both cases end playback with no other post following, so they take the same path as a
        // post that has played out.
        if (why == Stop::TappedAgain || why == Stop::DownloadFailed)
            voiceButtonDidFinishPlayingSuccessfully(bubble, false);
    };
    // A download that ends after the user left changes nothing.
    hooks.takesDownloads = [this] { return !m_screen.isPoped(); };
    return VoiceBubblePlayer::make({.name = "BriskoHistoryController",
                                    .refusedToast = HistoryScreen::kVoiceFailedText,
                                    .failedToast = texts::kLoadFailed},
                                   std::move(hooks));
}

void BriskoHistoryList::didClickVoiceButton(BriskoVoiceButton& button) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto bubble = std::static_pointer_cast<BriskoVoiceButton>(button.shared_from_this());
    // Only the first post, touched first, streams; the video's playing mark goes and the
    // comment page falls silent.
    if (bubble->index() > 0) m_isFirstVoice = false;
    // The mark is removed from the post the video last pointed at; the range check covers the
    // initial -1.
    if (m_currentMovieBkIndex >= 0 && static_cast<size_t>(m_currentMovieBkIndex) < m_allVoiceBtnArray.size()) {
        if (auto marked = std::dynamic_pointer_cast<BriskoVoiceButton>(
                m_allVoiceBtnArray[static_cast<size_t>(m_currentMovieBkIndex)]))
            marked->endShowPlayingHUD();
    }
    post(notification::kStopBkComAVPlayer);
    if (streamFirstVoice(bubble)) return;
    // The tap goes before destroyStreamer because the Switched hook needs m_isVoicePaly still set
    // to announce the stop, and destroying a streamer clears it. When that hook has already
    // removed the streamer, the call below does nothing and a flag set by the new post survives.
    m_voice->tap(bubble);
    destroyStreamer();
}

// Returning true means the touch is used up, whether it started the stream or just ended a current
// bubble; false hands it to m_voice. Streaming needs system version 7 or later and ends for good
// once m_isFirstVoice is cleared.
bool BriskoHistoryList::streamFirstVoice(const std::shared_ptr<BriskoVoiceButton>& bubble) {
    if (!m_isFirstVoice || Device::currentDevice().systemVersionNumber() < 7) return false;
    if (auto previous = m_voice->stop()) {
        // A touch while a bubble is current only ends that one.
        if (previous != bubble) {
            // Remembered first, since destroyStreamer may clear the flag.
            const bool sounding = m_isVoicePaly;
            destroyStreamer();
            m_isVoicePaly = false;
            if (sounding) post(notification::kBkHisStopPlay);
            return true;
        }
        voiceButtonDidFinishPlayingSuccessfully(*bubble, false);
        destroyStreamer();
        post(notification::kBkHisStopPlay);
        return true;
    }
    // Making the bubble current lets streamerStateChanged find it when the stream ends, and lets a
    // later touch or stopBkHisAVPlayer end it.
    m_voice->setCurrent(bubble);
    bubble->startPlayVoice();
    destroyStreamer();
    m_streamer = AudioStreamer::make(platform::percentEscape(bubble->voiceURL()));
    auto weak = weakSelf();
    // Registered before start so that no status change is missed, and bound to this one streamer.
    // m_isVoicePaly is set after destroyStreamer, which would otherwise reset it.
    center().addObserver(AudioStreamer::StatusChangedNotification, m_streamer.get(), this,
                         [weak](const platform::Notification&) {
                             if (auto self = weak.lock()) self->streamerStateChanged();
                         });
    m_streamer->start();
    m_isVoicePaly = true;
    post(notification::kBkHisStartPlay);
    return true;
}

// Success and failure end alike, so both arguments are ignored. Clearing m_isFirstVoice is
// permanent: nothing sets it again, and later touches go through m_voice.
void BriskoHistoryList::voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton&, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isVoicePaly = false;
    m_isFirstVoice = false;
    post(notification::kBkHisStopPlay);
}

void BriskoHistoryList::voiceButtonPlaybackDidFail(BriskoVoiceButton& button) {
    voiceButtonDidFinishPlayingSuccessfully(button, false);
}

void BriskoHistoryList::streamerStateChanged() {
    if (!m_streamer) return;
    // Waiting and playing are passing states; the clean-up below is for a streamer that has become
    // idle.
    if (m_streamer->isWaiting() || m_streamer->isPlaying() || !m_streamer->isIdle()) return;
    if (auto current = m_voice->current()) {
        current->unShowLoading();
        current->playingFinish();
    }
    destroyStreamer();
    post(notification::kBkHisStopPlay);
}

// The observer is removed and m_streamer emptied before stop, so a status change caused by
// stopping cannot re-enter streamerStateChanged. Without a streamer it returns early and leaves
// m_isVoicePaly untouched, which didClickVoiceButton depends on.
void BriskoHistoryList::destroyStreamer() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_streamer) return;
    center().removeObserversOf(this, AudioStreamer::StatusChangedNotification);
    auto streamer = std::move(m_streamer);
    m_streamer.reset();
    streamer->stop();
    m_isVoicePaly = false;
}

// With no current bubble nothing is posted, so calling it repeatedly sends no extra stop
// notifications.
void BriskoHistoryList::stopBkHisAVPlayer() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto current = m_voice->stop();
    if (!current) return;
    voiceButtonDidFinishPlayingSuccessfully(*current, false);
    destroyStreamer();
}

// ---- Following the video -----------------------------------------------------------------

void BriskoHistoryList::startSliderTimer() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A running timer is kept, so repeated calls do not stack up ticks.
    if (m_briskoSliderTimer && m_briskoSliderTimer->isValid()) return;
    auto weak = weakSelf();
    m_briskoSliderTimer = platform::Timer::scheduled(std::chrono::seconds(1), true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->briskoSliderTimerTick();
    });
}

void BriskoHistoryList::stopSliderTimer() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_briskoSliderTimer) return;
    m_briskoSliderTimer->invalidate();
    m_briskoSliderTimer.reset();
}

void BriskoHistoryList::briskoSliderTimerTick() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& movie = m_screen.moviePlayer();
    const auto& index = m_screen.xmlParser();
    if (!movie || !index || !index->items()) return;
    const auto& items = *index->items();
    // The fraction is cut off, so 12.9 seconds looks for an entry at 12. The first entry with
    // exactly that second wins; if there is none, the tick does nothing and the timer goes on.
    const auto second = static_cast<int64_t>(movie->currentPlaybackTime());
    size_t position = 0;
    std::shared_ptr<BriskoChatXml> entry;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->chatDateValue() == second) {
            entry = items[i];
            position = i;
            break;
        }
    }
    if (!entry) return;
    const int64_t k = entry->chatIdValue();
    // An id beyond the loaded posts ends the following until startSliderTimer is called again.
    if (k > static_cast<int64_t>(m_wholeChatArray.size())) {
        stopSliderTimer();
        return;
    }
    if (k >= 0 && static_cast<size_t>(k) < m_allVoiceBtnArray.size()) {
        if (m_currentMovieBkIndex >= 0 && static_cast<size_t>(m_currentMovieBkIndex) < m_allVoiceBtnArray.size()) {
            if (auto marked = std::dynamic_pointer_cast<BriskoVoiceButton>(
                    m_allVoiceBtnArray[static_cast<size_t>(m_currentMovieBkIndex)]))
                marked->endShowPlayingHUD();
        }
        // The old mark is already gone at this point. If post k has no bubble, nothing is marked
        // and m_currentMovieBkIndex keeps its earlier value.
        if (auto bubble = std::dynamic_pointer_cast<BriskoVoiceButton>(m_allVoiceBtnArray[static_cast<size_t>(k)])) {
            bubble->showPlayingHUD();
            m_currentMovieBkIndex = static_cast<int>(k);
        }
    }
    // The larger of post id and index position decides: id 12 at position 9 gives 85 * 12 = 1020.
    const double target = kOtherRowHeight * static_cast<double>(std::max<int64_t>(k, static_cast<int64_t>(position)));
    // The right side is the furthest offset the table can show: content of 2000 in a height of 400
    // allows 1600, so a target of 1700 stops the timer instead of scrolling past the end.
    if (target > m_tableView->contentSize().height - m_tableView->bounds().size.height) {
        stopSliderTimer();
        return;
    }
    // The animation holds the table itself and so does not depend on this list. It lasts one
    // second, the same as the timer's interval, and leaves the horizontal offset as it was.
    auto table = m_tableView;
    const double x = table->contentOffset().x;
    View::animateWithDurationAnimations(1.0, [table, x, target] { table->setContentOffset({x, target}); });
}
