// The past-debate comments: the list and its pages, and playback of voice comments.

#include "debate/history/BriskoHisCommentViewController.h"

#include "debate/history/BriskoHisCommentInput.h"
#include "debate/history/PastPostRows.h"

#include "core/CoreNotifications.h"
#include "core/models/BriskoChatMessage.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "debate/DebateNotifications.h"
#include "debate/DebateTexts.h"
#include "debate/models/Brisko.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ColorHex.h"
#include "shell/common/ViewControllerCustom.h"

#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;
using namespace custom;

namespace {

constexpr double kWidth = 320;
// Voice bubbles widen with the base-10 logarithm of their length. These two factors scale that
// logarithm, one for the width and one for how far an own bubble's left edge moves left.
constexpr double kBubbleLogWidth = 71.02105641158123;
constexpr double kBubbleLogX = 77.08811219403849;

platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }
void post(const char* name) { center().post(name); }

// Up to 2 seconds the bubble has a fixed width of 100, which also keeps 0 and negative lengths
// away from the logarithm. Above that, 10 seconds gives a width of about 171, and 60 seconds about
// 226. An own bubble of 60 seconds starts at x of about 42 and ends near 268. Others' bubbles keep
// their left edge at 71 and grow to the right only.
Rect bubbleFrame(int seconds, bool own) {
    if (seconds <= 2) return {own ? 174.0 : 71.0, BriskoVoiceButton::kTop, 100, BriskoVoiceButton::kHeight};
    const double l = std::log10(static_cast<double>(seconds));
    return {own ? 179 - kBubbleLogX * l : 71.0, BriskoVoiceButton::kTop, 100 + kBubbleLogWidth * l,
            BriskoVoiceButton::kHeight};
}

}  // namespace

// The page must be owned by a shared_ptr, since loading, layout and requests hand out handles made
// with shared_from_this().
std::shared_ptr<BriskoHisCommentViewController> BriskoHisCommentViewController::make() {
    return std::make_shared<BriskoHisCommentViewController>();
}

// No shared handle exists yet while this runs, so nothing here may call weakSelf() or
// shared_from_this(). The delegates are therefore set in viewDidLoad. The input bar only gets a
// reference to the page; as the last member declared it is destroyed first, while the page's other
// members still exist.
BriskoHisCommentViewController::BriskoHisCommentViewController()
    : m_commentTableView(TableView::make({}, TableViewStyle::Plain)),
      m_noCommentImageView(ImageView::make({})),
      m_voice(makeVoicePlayer()),
      m_input(std::make_unique<BriskoHisCommentInput>(*this)) {}

// The delayed header reset, the observer and the latest list request are all tied to this address,
// so they are withdrawn before the members go.
BriskoHisCommentViewController::~BriskoHisCommentViewController() {
    platform::RunLoop::main().cancelPerforms(this);
    center().removeObserversOf(this);
    if (m_prRequest) m_prRequest->disconnect();
}

std::weak_ptr<BriskoHisCommentViewController> BriskoHisCommentViewController::weakSelf() {
    return std::static_pointer_cast<BriskoHisCommentViewController>(shared_from_this());
}

// ---- Loading and layout --------------------------------------------------------------------

void BriskoHisCommentViewController::viewDidLoad() {
    // requestList and appendComments read the topic without a check, so a page loaded before
    // setBkItem gets an empty one.
    if (!m_bkItem) m_bkItem = std::make_shared<Brisko>();
    auto self = std::static_pointer_cast<BriskoHisCommentViewController>(shared_from_this());
    auto root = view();
    m_commentTableView->setDelegate(self);
    m_commentTableView->setDataSource(self);
    m_commentTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_commentTableView->setBackgroundColor(hexChangeFloat("f4f5f7"));
    root->addSubview(m_commentTableView);
    m_noCommentImageView->setImage(Image::imageNamed("NoCommentBK.png"));
    m_noCommentImageView->setHidden(true);
    root->addSubview(m_noCommentImageView);
    // The callbacks hold the page weakly. The page owns the button, so a strong handle there would
    // keep both alive.
    auto weak = weakSelf();
    m_toTopBtn = PastPostRows::makeToTopButton({}, [weak] {
        if (auto s = weak.lock()) s->toTopBtnAction();
    });
    root->addSubview(m_toTopBtn);
    m_input->load(*root);
    center().addObserver(notification::kStopBkComAVPlayer, this, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->stopBkComAVPlayer();
    });
    // Both flags must be up before the request goes out, because handleList reads them when the
    // reply comes in.
    m_needScrollToBottom = true;
    m_needRemoveAll = true;
    requestList(true, 1);
}

void BriskoHisCommentViewController::setVFrame(const Rect& r) {
    m_vFrame = r;
    // Asking for the view comes first: on the first call it runs viewDidLoad, which creates the
    // to-top button that is placed below.
    auto root = view();
    root->setFrame(r);
    const double height = r.size.height;
    m_commentTableView->setFrame({0, 0, kWidth, height - 99});
    // With a height of 400 the list ends at 301 and the button spans 250 to 294, so it floats 7
    // points above the list's lower edge.
    m_toTopBtn->setFrame({270, height - 150, 44, 44});
    // The page follows the list area's bottom when the past-debate screen is fitted below the
    // navigation bar after loading.
    root->setAutoresizingMask(View::FlexibleHeight);
    m_commentTableView->setAutoresizingMask(View::FlexibleHeight);
    m_toTopBtn->setAutoresizingMask(View::FlexibleTopMargin);
    m_noCommentImageView->setFrame({65, 50, 190, 120});
    // Built once, at the first layout, because it takes its size from the list's frame. Its y of
    // minus the list height puts it directly above row 0, out of sight until the list is pulled
    // down.
    if (!m_refreshHeaderView) {
        const double listHeight = m_commentTableView->frame().size.height;
        m_refreshHeaderView = RefreshTableHeaderView::make({0, -listHeight, kWidth, listHeight});
        m_refreshHeaderView->setDelegate(std::static_pointer_cast<BriskoHisCommentViewController>(shared_from_this()));
        m_refreshHeaderView->setTriggerOffset(-25);
        m_commentTableView->addSubview(m_refreshHeaderView);
    }
    m_refreshHeaderView->refreshLastUpdatedDate();
}

void BriskoHisCommentViewController::viewWillDisappear(bool) { m_input->stopMeter(); }

const std::shared_ptr<TextView>& BriskoHisCommentViewController::inputTextView() const {
    return m_input->inputTextView();
}

const std::shared_ptr<View>& BriskoHisCommentViewController::toolbarView() const { return m_input->toolbarView(); }

// ---- The list ------------------------------------------------------------------------------

void BriskoHisCommentViewController::requestList(bool withPage, int page) {
    std::string url = ServiceRoots::webRoot() + "user/TalkComment.aspx?action=list&topicid=" + m_bkItem->topicId;
    if (withPage) url += fmt::format("&page={}", page);
    url += "&version=1&device=1";
    // An earlier request may still answer; only the latest one's reply is read.
    m_prRequest = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "POST", platform::Value(), PRequest::kPostDataForm, {},
        std::static_pointer_cast<BriskoHisCommentViewController>(shared_from_this()));
    m_prRequest->connect();
}

void BriskoHisCommentViewController::requestDidFailWithError(PRequest& request, const std::string& error) {
    // An outdated failure shows no message and leaves the header alone, since the later request is
    // still under way and will report its own result.
    if (&request != m_prRequest.get()) {
        ++m_droppedReplies;
        return;
    }
    platform::logf("TalkComment list failed: {}", error);
    listFailed();
    endHeaderLoading();
}

void BriskoHisCommentViewController::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    if (&request != m_prRequest.get()) {
        platform::log("TalkComment: a reply of an earlier list request is dropped");
        ++m_droppedReplies;
        return;
    }
    handleList(request.takeReply(data));
}

// The old rows stay on screen until a new list arrives; handleList clears them only then.
void BriskoHisCommentViewController::reloadNewest() {
    m_needScrollToBottom = true;
    m_needRemoveAll = true;
    requestList(false, 0);
}

void BriskoHisCommentViewController::listFailed() {
    m_input->hideProgress();
    Toast::showText(kListFailedText);
}

void BriskoHisCommentViewController::endHeaderLoading() {
    // The first request starts inside viewDidLoad, before setVFrame has built the header, so there
    // may be none yet.
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_commentTableView);
}

// Checks the reply from the outside in: JSON, an object, success, then an array of results. Only a
// reply that passes them all touches the rows.
void BriskoHisCommentViewController::handleList(const ReplyEnvelope& reply) {
    if (!reply.isJson()) {
        listFailed();
        return;
    }
    endHeaderLoading();
    if (!reply.isObject()) {
        listFailed();
        return;
    }
    if (!reply.isSuccess()) {
        m_input->hideProgress();
        return;
    }
    const auto& payload = reply.root()["data"];
    m_totalPage = payload["totalPage"].intValue();
    m_totalNumber = payload["totalNumber"].intValue();
    const auto& results = payload["results"];
    m_noCommentImageView->setHidden(!(results.isNull() || results.empty()));
    if (!results.isArray()) {
        m_input->hideProgress();
        return;
    }
    // The early returns above leave this flag up, so the replacement waits for a reply that really
    // carries a list. Later pages find it down and are appended.
    if (m_needRemoveAll) {
        m_needRemoveAll = false;
        m_commentArray.clear();
        m_voiceBtnArray.clear();
        // Heights are keyed by the records' addresses. They must go together with the records, or
        // a new record at a reused address would get an old one's height.
        m_heights.clear();
    }
    appendComments(results.arrayValue());
    // Rounds up: 20 comments make page 1, 21 make page 2, and none make page 0. The next pull asks
    // for the page after this one, so kPageSize has to match the number of comments the service
    // sends per page.
    m_currentPage = static_cast<int>((m_commentArray.size() + kPageSize - 1) / kPageSize);
    m_commentTableView->reloadData();
    // Rows run opposite to the array, so the last row is the first comment received. The scroll
    // follows reloadData because the row must exist by then. An empty list keeps the flag up for
    // the next reply.
    if (!m_commentArray.empty() && m_needScrollToBottom) {
        m_needScrollToBottom = false;
        m_commentTableView->scrollToRowAtIndexPathAtScrollPositionAnimated(
            IndexPath::indexPathForRowInSection(static_cast<int>(m_commentArray.size()) - 1, 0),
            TableViewScrollPosition::Bottom, true);
    }
}

// Each comment's date shows as "day/time", and it is marked as the signed-in user's own, the
// host's, or another's, and as read.
void BriskoHisCommentViewController::appendComments(const std::vector<platform::Value>& list) {
    const auto user = UserStatus::getGlobalUserStatus()->userid();
    // Signed out, this is 0. The test of `user` further down keeps a poster numbered 0 from being
    // taken for the user's own.
    const int64_t userId = user ? platform::leadingInteger(*user) : 0;
    const int64_t host = platform::leadingInteger(m_bkItem->mainUserId);
    auto self = std::static_pointer_cast<BriskoHisCommentViewController>(shared_from_this());
    for (size_t i = 0; i < list.size(); ++i) {
        auto record = BriskoChatMessage::initWithCommentDictionary(list[i]);
        // A record that can't be built is left out of both arrays, which must keep matching
        // indexes.
        if (!record) continue;
        // Only a date with exactly one blank is changed: "5-1 12:30" becomes "5-1/12:30", while a
        // date with no blank or several stays as it came.
        if (const size_t blank = record->date.find(' ');
            blank != std::string::npos && record->date.find(' ', blank + 1) == std::string::npos)
            record->date = record->date.substr(0, blank) + "/" + record->date.substr(blank + 1);
        const int64_t poster = platform::leadingInteger(record->idx);
        // 0 is the user's own, 2 the host's, 1 anyone else's. Own is tested first, so a host
        // reading their own topic sees their comments as own.
        record->fromType = user && poster == userId ? 0 : poster == host ? 2 : 1;
        record->isRead = true;
        // Text comments (showType 1) get a placeholder so that a comment and its view share one
        // index. The number passed to a bubble is its position in this reply; it starts again at 0
        // with each page and is no index into m_commentArray.
        m_voiceBtnArray.push_back(
            record->showType == 1
                ? PastPostRows::makePlaceholder()
                : PastPostRows::makeBubble(record, static_cast<int32_t>(i), self,
                                           bubbleFrame(static_cast<int>(platform::leadingInteger(record->recordTime)),
                                                       record->fromType == 0)));
        m_commentArray.push_back(record);
    }
}

void BriskoHisCommentViewController::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) {
    std::string message;
    if (!connectedToNetWork(*this)) {
        message = kNoNetworkText;
    } else if (m_currentPage < m_totalPage) {
        requestList(true, m_currentPage + 1);
        return;
    } else {
        message = kNoMoreText;
    }
    auto weak = weakSelf();
    // No request is made on this path, so no reply would close the header; this does it after half
    // a second. Registering it under `this` lets the destructor cancel it.
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(500),
        [weak, message] {
            if (auto s = weak.lock()) s->endHeaderLoading();
            Toast::showText(message);
        },
        this, "endHeader");
}

bool BriskoHisCommentViewController::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) { return false; }

std::optional<platform::WallTime> BriskoHisCommentViewController::refreshTableHeaderDataSourceLastUpdated(
    RefreshTableHeaderView&) {
    // Gives the moment of asking; no time of the last reply is kept.
    return platform::Clock::current().wall();
}

// ---- Rows and scrolling --------------------------------------------------------------------

int BriskoHisCommentViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(m_commentArray.size());
}

// Voice rows are 85 high; text rows are 60 plus the measured text, so text measuring 40 gives 100.
// The result is remembered per record, so changing a record's text later needs its entry in
// m_heights removed.
double BriskoHisCommentViewController::rowHeight(const BriskoChatMessage& m) {
    if (auto found = m_heights.find(&m); found != m_heights.end()) return found->second;
    double height = 85;
    if (m.showType == 1)
        height = m.messageContent.empty() ? 60 : BriskoChatsCell::measureContent(m.messageContent).height + 60;
    m_heights.emplace(&m, height);
    return height;
}

double BriskoHisCommentViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    const size_t count = m_commentArray.size();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= count) return 0;
    // The array runs from the first comment received to the last, the rows the other way: with 3
    // comments, row 0 shows index 2 and row 2 shows index 0. The cell method below has to use the
    // same mapping, or heights and contents drift apart.
    return rowHeight(*m_commentArray[count - 1 - static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<TableViewCell> BriskoHisCommentViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = PastPostRows::dequeueCell(tableView, "comment");
    const size_t count = m_commentArray.size();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= count) return cell;
    const size_t at = count - 1 - static_cast<size_t>(indexPath.row);
    // The bubble is kept with its comment and not made per cell, so a comment scrolled away and
    // back shows the same view.
    PastPostRows::fillCell(*cell, m_commentArray[at], m_voiceBtnArray[at]);
    return cell;
}

void BriskoHisCommentViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView != m_commentTableView.get()) return;
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
    // An empty list has no row 0 to go to, so the button isn't offered.
    if (!m_commentArray.empty()) PastPostRows::showToTopForAWhile(m_toTopBtn, this);
}

void BriskoHisCommentViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool) {
    if (&scrollView == m_commentTableView.get() && m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void BriskoHisCommentViewController::toTopBtnAction() {
    // Row 0 is the last comment loaded so far, not necessarily the topic's last; reaching it
    // requests no further page.
    if (!m_commentArray.empty())
        m_commentTableView->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath::indexPathForRowInSection(0, 0),
                                                                           TableViewScrollPosition::Top, true);
}

// ---- Playback --------------------------------------------------------------------------------

std::shared_ptr<VoiceBubblePlayer> BriskoHisCommentViewController::makeVoicePlayer() {
    // This runs from the constructor, so the hooks must not capture a handle to the page; they
    // only post notifications.
    VoiceBubblePlayer::Hooks hooks;
    // The past-debate screen pauses its cover while a comment sounds; a comment ended by a tap,
    // on it or on another one, lets the cover go on (the other pauses it again as it starts).
    hooks.started = [](BriskoVoiceButton&) { post(notification::kBkHisStartPlay); };
    hooks.stopped = [](BriskoVoiceButton&, VoiceBubblePlayer::Stop why) {
        // Other reasons post nothing here. A comment that ends or fails is reported through the
        // voice button's delegate methods below, which post the same notification.
        if (why == VoiceBubblePlayer::Stop::TappedAgain || why == VoiceBubblePlayer::Stop::Switched)
            post(notification::kBkHisStopPlay);
    };
    return VoiceBubblePlayer::make({.name = "BriskoHisCommentViewController",
                                    .refusedToast = texts::kPoorNetwork,
                                    .failedToast = texts::kPoorNetwork},
                                   std::move(hooks));
}

// A comment touched: the past-debate list and the meter fall silent first.
void BriskoHisCommentViewController::didClickVoiceButton(BriskoVoiceButton& button) {
    post(notification::kStopBkHisAVPlayer);
    m_input->stopMeter();
    m_voice->tap(std::static_pointer_cast<BriskoVoiceButton>(button.shared_from_this()));
}

// The flag makes no difference: the cover may go on whether the comment played to its end or was
// cut short.
void BriskoHisCommentViewController::voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton&, bool) {
    post(notification::kBkHisStopPlay);
}

void BriskoHisCommentViewController::voiceButtonPlaybackDidFail(BriskoVoiceButton&) {
    post(notification::kBkHisStopPlay);
}

std::shared_ptr<BriskoVoiceButton> BriskoHisCommentViewController::curVoiceButton() const { return m_voice->current(); }

const std::shared_ptr<platform::media::AudioPlayer>& BriskoHisCommentViewController::voicePlayer() const {
    return m_voice->audioPlayer();
}

// The sound stops first, then the bubble is reset, and only then is it forgotten, since `current`
// is needed for the reset. Unlike stopBkComAVPlayer, this doesn't post kBkHisStopPlay itself,
// which would let the cover go on just as a recording begins.
void BriskoHisCommentViewController::silenceForRecording() {
    m_voice->stopSound();
    if (auto current = m_voice->current()) {
        current->playingFinish();
        m_voice->forget();
    }
}

void BriskoHisCommentViewController::stopBkComAVPlayer() {
    // Calls the delegate method by hand so that a stop from outside also lets the cover go on.
    // When nothing was playing, no notification is posted.
    if (auto current = m_voice->stop()) voiceButtonDidFinishPlayingSuccessfully(*current, false);
}
