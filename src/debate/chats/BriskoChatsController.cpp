/*
 * Runs the live debate screen by passing the work to parts for lists, voice, input, votes and the
 * waiting view, and by deciding which controls show in each stage. The room moves it through will
 * start, did start, will end and did finish, each of which sets the status number and then the
 * visibility. Room messages may come from any thread and are queued to the main one, while the
 * stage calls must already be on it. Queued work holds the screen weakly, so it lapses once the
 * screen is gone.
 */
#include "debate/chats/BriskoChatsController.h"

#include "core/CoreNotifications.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "debate/DebateNotifications.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsNotStarted.h"
#include "debate/chats/BriskoChatsPaging.h"
#include "debate/chats/BriskoChatsPlayback.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/chats/BriskoChatsVotes.h"
#include "debate/views/BriskoSupportBtnView.h"
#include "debate/views/BriskoToolBarView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"

#include <charconv>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

constexpr double kWidth = 320;

// Reads the leading digits and ignores the rest: "12ab" gives 12. Text with no leading number, or
// one too large for 64 bits, gives 0, so 0 cannot be told from a failed read.
int64_t toInt64(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An observer that runs `fn` with the screen while it lives.
template <class Fn>
auto forScreen(std::weak_ptr<BriskoChatsController> weak, Fn fn) {
    // The weak pointer keeps the notification center from holding the screen alive. `fn` is called
    // directly, with no change of thread here.
    return [weak, fn](const platform::Notification& n) {
        if (auto self = weak.lock()) fn(*self, n);
    };
}

}  // namespace

std::shared_ptr<BriskoChatsController> BriskoChatsController::initWithNibNameBundle(const std::string& /*nibName*/) {
    return std::make_shared<BriskoChatsController>();
}

// Each part is given *this while the screen is still being built, so a part's constructor must not
// call weakSelf(): no shared_ptr owns the object yet and shared_from_this() would throw.
BriskoChatsController::BriskoChatsController()
    : m_lists(std::make_unique<BriskoChatsLists>(*this)),
      m_paging(std::make_unique<BriskoChatsPaging>(*this)),
      m_voiceRoad(std::make_unique<BriskoChatsVoiceRoad>(*this)),
      m_playback(std::make_unique<BriskoChatsPlayback>(*this)),
      m_input(std::make_unique<BriskoChatsInput>(*this)),
      m_votes(std::make_unique<BriskoChatsVotes>(*this)),
      m_notStarted(std::make_unique<BriskoChatsNotStarted>(*this)) {
    // The label and the spinner are made here and not in viewDidLoad, so the stage calls can use
    // them without a null check. The empty-room picture is made later, hence the checks around it.
    m_noteLabel = Label::make();
    m_activityView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
    m_activityView->setFrame({140, 80, 50, 50});
}

BriskoChatsController::~BriskoChatsController() {
    // m_observing is set once registration is complete, so a screen whose view never loaded skips
    // the removal.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    platform::RunLoop::main().cancelPerforms(this);
}

std::weak_ptr<BriskoChatsController> BriskoChatsController::weakSelf() {
    return std::static_pointer_cast<BriskoChatsController>(shared_from_this());
}

// The task is queued even when the caller is on the main thread, so it must not be relied on to
// have run when this returns. It owns its captures and is dropped if the screen has gone by then.
void BriskoChatsController::queueOnMain(std::function<void(BriskoChatsController&)> task) {
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak = weakSelf(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

const IBriskoChatsController::MessageList& BriskoChatsController::wholeChatArray() const {
    return m_lists->wholeChatEntries().messages;
}

const IBriskoChatsController::MessageList& BriskoChatsController::myChatArray() const {
    return m_lists->myChatEntries().messages;
}

void BriskoChatsController::viewDidLoad() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto root = view();
    m_isLoginInOtherPlace = false;

    m_noteLabel->setText("");
    m_noteLabel->setTextColor(Color::grayColor());
    m_noteLabel->setBackgroundColor(Color::clearColor());
    m_noteLabel->setFont(Font::systemFontOfSize(15));
    m_noteLabel->setTextAlignment(TextAlignment::Center);
    root->addSubview(m_noteLabel);
    m_lists->loadTables(*root);
    registerObservers();
    m_voiceRoad->load(*root);
    m_input->loadPhotoButton(*root);
    m_lists->loadMyButtons(*root);

    // A 640 by 1136 mode puts the picture at y 80, any other at 40. With x 65 and width 190 it is
    // centered in the 320 point width: 65 + 190 + 65.
    const auto mode = Screen::mainScreen().currentModeSize();
    const double y = (mode.width == 640 && mode.height == 1136) ? 80 : 40;
    m_noBriskoImageView = ImageView::make({65, y, 190, 120});
    m_noBriskoImageView->setImage(Image::imageNamed("EmptyBrisko@2x.png"));
    m_noBriskoImageView->setBackgroundColor(Color::clearColor());
    m_noBriskoImageView->setHidden(true);
    root->addSubview(m_noBriskoImageView);
    // Added after the picture because their frames overlap; the spinner has to lie on top.
    root->addSubview(m_activityView);
    m_activityView->startAnimating();

    root->setBackgroundColor(hexChangeFloat("f4f5f7"));
    m_input->loadMenuMask(*root);
    m_votes->loadSupportViews();
    m_votes->applyVoteState();
    m_votes->addBar(*root);
    m_input->loadToolBarItem();
    m_input->fetchSharePicture();
}

void BriskoChatsController::registerObservers() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    auto onMain = [weak](auto fn) { return forScreen(weak, fn); };
    auto nothing = [](BriskoChatsController&, const platform::Notification&) {};
    // The URL text is copied into the task, because the notification may be gone by the time a
    // queued task runs. An object that is not a string is ignored.
    center.addObserver(notification::kHideSelfUnread, this, [weak](const platform::Notification& n) {
        const auto* url = n.objectAs<std::string>();
        if (!url) return;
        auto task = [weak, url = *url] {
            if (auto self = weak.lock()) self->lists().hideSelfUnread(url);
        };
        if (platform::RunLoop::isMainThread())
            task();
        else
            platform::dispatch::async(platform::dispatch::mainQueue(), task);
    });
    registerVoteObservers();
    center.addObserver(notification::kBriskoSegmentMessage, this, onMain(nothing));
    center.addObserver(
        notification::kUserUnhangup, this,
        onMain([](BriskoChatsController& s, const platform::Notification&) { s.playback().userUnHangUpAction(); }));
    // The room posts this on its event thread: the lists are cleared on the main thread, and
    // the record's hand-over, queued after it, still finds them cleared.
    center.addObserver(notification::kJustComeToBrisko, this, [weak](const platform::Notification&) {
        if (platform::RunLoop::isMainThread()) {
            if (auto self = weak.lock()) self->clearData();
            return;
        }
        platform::RunLoop::main().perform([weak] {
            if (auto self = weak.lock()) self->clearData();
        });
    });
    center.addObserver(notification::kEnterForeground, this, onMain(nothing));
    center.addObserver(notification::kEnterBackground, this, onMain(nothing));
    m_observing = true;
}

// The room's vote notices, for the votes part (the vote counts update the topic record).
void BriskoChatsController::registerVoteObservers() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    auto onMain = [weak](auto fn) { return forScreen(weak, fn); };
    center.addObserver(
        notification::kBriskoChatsFinalVote, this,
        onMain([](BriskoChatsController& s, const platform::Notification&) { s.votes().briskoDoFinalvote(); }));
    // Removed before it is added, so that it is never registered twice.
    center.removeObserversOf(this, notification::kBriskoLuckyPrize);
    center.addObserver(notification::kBriskoLuckyPrize, this,
                       onMain([](BriskoChatsController& s, const platform::Notification& n) {
                           s.votes().updateLuckyPrizes(n.userInfo);
                       }));
    center.addObserver(notification::kBriskoVoteCount, this,
                       onMain([](BriskoChatsController& s, const platform::Notification& n) {
                           // Counts that arrive before a topic record is set are dropped.
                           // Otherwise they replace the stored totals and are not added to them.
                           if (!s.m_briRoomInfo) return;
                           s.m_briRoomInfo->voteBlue = n.userInfo["nBlue"].intValue();
                           s.m_briRoomInfo->voteRed = n.userInfo["nRed"].intValue();
                       }));
    center.addObserver(
        notification::kBriskoStartFinalVote, this,
        onMain([](BriskoChatsController& s, const platform::Notification&) { s.votes().startFinalVote(); }));
    center.addObserver(notification::kBriskoEndVoteCount, this,
                       onMain([](BriskoChatsController& s, const platform::Notification& n) {
                           s.votes().updateEndVoteCounts(n.userInfo);
                       }));
    center.addObserver(notification::kBriskoLevel, this,
                       onMain([](BriskoChatsController& s, const platform::Notification& n) {
                           s.votes().DoGetBriskoLevel(n.userInfo);
                       }));
}

// Places the controls from the bottom edge up. For a height of 400 the speak button starts at y
// 345 and ends at 400, and the note label starts at 200. The parts lay out their own views from
// the same height.
void BriskoChatsController::setVFrame(const Rect& frame) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tFrame = frame;
    view()->setFrame(frame);
    const double h = frame.size.height;
    m_noteLabel->setFrame({0, h / 2, kWidth, 26});
    m_voiceRoad->directSpeakButn()->setFrame({254, h - 55, 55, 55});
    m_lists->layout(h);
    m_input->layout(h);
    m_votes->layout(h);
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    // Hiding waits for a later turn of the main loop, so it also hides what a showUI() in the
    // current turn has shown.
    platform::RunLoop::main().perform([weak] {
        if (auto self = weak.lock()) self->hideUI();
    });
}

// Takes the topic record, which may be null. A null record only clears the old one and the owed
// share question, and leaves the current debate id as it was.
void BriskoChatsController::setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_briRoomInfo = std::move(info);
    // An owed share question belongs to the previous topic and must not be asked for the new one.
    m_shareOwed = false;
    if (!m_briRoomInfo) return;
    // The winner is reset before showRoomInfo(), so the votes part does not start from an old
    // result.
    m_briRoomInfo->winSide = 0;
    if (auto app = AppDelegate::shared()) {
        // Room 15 with topic 207 gives "15_207_3".
        app->setCurrentBriskoId(
            fmt::format("{}_{}_3", fmt::format("{}", brisko_chats::enteredRoomId()), m_briRoomInfo->topicId));
    }
    m_votes->showRoomInfo();
}

// Shows the controls of a running debate. The close button of the own-messages list is left out,
// although hideUI() hides it, so it does not come back with the others.
void BriskoChatsController::showUI() {
    CORVINA_ASSERT_MAIN_THREAD();
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             m_voiceRoad->directSpeakButn(), m_lists->showMyButn(), m_voiceRoad->speakButn(), m_input->photoButn(),
             m_lists->allTableView(), m_lists->myTableView()}) {
        v->setHidden(false);
    }
    // The menu stays hidden while the support panel is open.
    if (const auto& menu = m_input->rneBar()) menu->setHidden(m_votes->isShowSupportView());
    if (const auto& bar = m_votes->supportBtnView()) bar->setHidden(false);
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(true);
    m_activityView->stopAnimating();
}

// Hides the controls and shows the empty-room picture in their place. A caller that wants neither
// must hide the picture after this call.
void BriskoChatsController::hideUI() {
    CORVINA_ASSERT_MAIN_THREAD();
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             m_voiceRoad->directSpeakButn(), m_lists->showMyButn(), m_lists->closeMyButn(), m_voiceRoad->speakButn(),
             m_input->photoButn(), m_lists->allTableView(), m_lists->myTableView()}) {
        v->setHidden(true);
    }
    if (const auto& menu = m_input->rneBar()) menu->setHidden(true);
    if (const auto& bar = m_votes->supportBtnView()) bar->setHidden(true);
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(false);
    m_activityView->stopAnimating();
}

void BriskoChatsController::clearData() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_lists->clearData();
}

void BriskoChatsController::briskoWillStart() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The status follows the stages: 1 about to start, 2 running, 3 ending, 4 finished.
    m_briskoStatus = 1;
    m_noteLabel->setText("");
    hideUI();
    m_notStarted->loadNotStartView();
    // Has to follow hideUI(), which has just shown the picture; the waiting view takes its place.
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(true);
    m_activityView->stopAnimating();
}

void BriskoChatsController::briskoDidStart() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (auto d = delegate()) d->BriskoChatsGetCoinBagInfo();
    m_briskoStatus = 2;
    // The lists are reset with the height from the last setVFrame() and then emptied before
    // showUI(), so messages from an earlier debate are not seen again.
    m_lists->resetForStart(m_tFrame.size.height);
    if (auto d = delegate()) d->briskoChatsControllerHandlerWithTypeUserID(2, 0);
    clearData();
    m_activityView->stopAnimating();
    m_notStarted->hide();
    showUI();
}

void BriskoChatsController::briskoWillEnd() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_briskoStatus = 3;
    if (const auto& toolbar = m_input->bkToolbarView()) toolbar->setHidden(true);
    m_votes->showFinalCounts();
    m_noteLabel->setText("");
    // Shows everything first and then takes away the means of posting, so the lists stay readable
    // while the debate ends.
    showUI();
    m_voiceRoad->speakButn()->setHidden(true);
    m_voiceRoad->directSpeakButn()->setHidden(true);
    m_input->photoButn()->setHidden(true);
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(true);
    // The question belongs to the ending seen in the room: a room in the background (hung up)
    // or under another screen asks it when it shows again, not over whatever shows now.
    m_shareOwed = !isShown();
    if (!m_shareOwed) m_input->offerShare();
}

// The loaded check comes first, so that asking does not touch the view of a screen that has not
// loaded one. A loaded view without a window is not on screen.
bool BriskoChatsController::isShown() { return isViewLoaded() && view()->window() != nullptr; }

void BriskoChatsController::roomDidAppear() {
    CORVINA_ASSERT_MAIN_THREAD();
    // While the screen is still not shown the question stays owed for a later call.
    if (!m_shareOwed || !isShown()) return;
    // Cleared before asking, so one ending asks once. If the status has moved on from 3 by now,
    // the question lapses unasked.
    m_shareOwed = false;
    if (m_briskoStatus == 3) m_input->offerShare();
}

// Returns the screen to its empty state. Status 4 also keeps roomDidAppear() from asking a share
// question left over from the ending.
void BriskoChatsController::briskoDidFinish() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_briskoStatus = 4;
    m_lists->resetForFinish();
    hideUI();
    m_activityView->stopAnimating();
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(false);
    clearData();
}

void BriskoChatsController::closeBrisko() {
    CORVINA_ASSERT_MAIN_THREAD();
    clearData();
    m_isCloseBrisko = true;
    // The buttons are disabled and not hidden. showUI() and hideUI() change only visibility, so
    // they do not undo this.
    m_voiceRoad->directSpeakButn()->setUserInteractionEnabled(false);
    m_voiceRoad->speakButn()->setUserInteractionEnabled(false);
    m_input->photoButn()->setUserInteractionEnabled(false);
}

void BriskoChatsController::roomWillDisappear() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_input->dropUsersList();
}

// Stops timed work while the screen is covered. The observers stay registered until the
// destructor, so room notices still reach a covered screen.
void BriskoChatsController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    auto& loop = platform::RunLoop::main();
    // Delayed calls are cancelled by name, so each text must equal the one its call was scheduled
    // under.
    loop.cancelPerforms(this, "autoPlayMessage");
    loop.cancelPerforms(this, "hideHeader");
    loop.cancelPerforms(this, "updateBriskoTableViewWithDic:");
    loop.cancelPerforms(this, "showEndVotePrice:");
    m_voiceRoad->stopMeter();
    if (auto app = AppDelegate::shared()) app->setCurrentBriskoId("");
}

// ---- Posts from the room (any thread) ------------------------------------------------------------

void BriskoChatsController::addNewBriskoMsg(std::shared_ptr<BriskoChatMessage> message) {
    if (!message) return;
    const int64_t user = brisko_chats::signedInUserId();
    // User 0 is ruled out because toInt64() also gives 0 for an idx without a number, and such a
    // message would otherwise count as the user's own.
    if (user != 0 && toInt64(message->idx) == user) {
        platform::NotificationCenter::defaultCenter().post(
            notification::kShowLog, std::any(), platform::Value::dictionary({{"logString", "语音发送完成："}}));
    }
    // Queued in this order so that the message is handed to the lists before the unread count is
    // updated for it.
    queueOnMain([message](BriskoChatsController& s) { s.lists().reloadNewBriskoData(message); });
    queueOnMain([message](BriskoChatsController& s) { s.lists().updateAtUnReadCount(message); });
}

void BriskoChatsController::startAddBriskoMsg(std::shared_ptr<BriskoChatMessage> message) {
    if (!message) return;
    queueOnMain([message](BriskoChatsController& s) { s.lists().reloadBriskoListData(message); });
}

// Goes through the same queue as startAddBriskoMsg(), so the list is refreshed after the messages
// queued before it.
void BriskoChatsController::didEndAddBriskoMsg() {
    queueOnMain([](BriskoChatsController& s) { s.lists().updateListUI(); });
}

void BriskoChatsController::reloadBriskoData() {
    queueOnMain([](BriskoChatsController& s) { s.lists().reloadResBriskoData(); });
}

// ---- The owner's operations, done by the parts ---------------------------------------------------

void BriskoChatsController::updateBriskoTableWithDic(const platform::Value& dic) {
    m_lists->updateBriskoTableWithDic(dic);
}

void BriskoChatsController::updateEndVotePrizes(const platform::Value& dic) { m_votes->updateEndVotePrizes(dic); }

// Height and width are ignored; only the picture is passed on.
void BriskoChatsController::uploadBriskoPhotoHeightWidth(std::shared_ptr<Image> photo, int /*height*/, int /*width*/) {
    m_voiceRoad->uploadPhoto(std::move(photo));
}

void BriskoChatsController::updataBeginLeftTime() { m_notStarted->updataBeginLeftTime(); }
