#include "debate/chats/BriskoChatsController.h"

#include "debate/DebateNotifications.h"
#include "debate/chats/BriskoGrayViewController.h"
#include "debate/views/BriskoSupportBtnView.h"
#include "debate/views/BriskoSupportView.h"
#include "debate/views/BriskoToolBarView.h"
#include "debate/views/BriskoUsersListView.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/BriskoVoiceRecording.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/views/ExpandingButtonBar.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Font.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"

#include <charconv>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

constexpr double kWidth = 320;

std::shared_ptr<Image> image(const std::string& name) { return Image::imageNamed(name); }

}  // namespace

std::shared_ptr<BriskoChatsController> BriskoChatsController::initWithNibNameBundle(const std::string& /*nibName*/) {
    return std::make_shared<BriskoChatsController>();
}

BriskoChatsController::BriskoChatsController() {
    m_allTableView = TableView::make({}, TableViewStyle::Plain);
    m_myTableView = TableView::make({}, TableViewStyle::Plain);
    m_speakButn = Button::make();
    m_speakButn->setExclusiveTouch(true);
    m_directSpeakButn = Button::make();
    m_directSpeakButn->setExclusiveTouch(true);
    m_showMyButn = Button::make();
    m_closeMyButn = Button::make();
    m_photoButn = Button::make();
    m_noteLabel = Label::make();
    m_activityView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
    m_activityView->setFrame({140, 80, 50, 50});
    m_voice = makeVoicePlayer();
}

BriskoChatsController::~BriskoChatsController() {
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    platform::RunLoop::main().cancelPerforms(this);
    if (m_shareFetch) m_shareFetch->cancel();
    if (m_recordTimer) m_recordTimer->invalidate();
    for (const auto& call : m_uploads) call->cancel();
}

std::string BriskoChatsController::defaultShareUrl() { return ServiceRoots::pictureHost() + "images/brisko_share.png"; }

int64_t BriskoChatsController::enteredRoomId() const {
    auto room = UserStatus::getGlobalUserStatus()->enterRoom();
    return room ? room->roomId() : 0;
}

int64_t BriskoChatsController::signedInUserId() const {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    int64_t value = 0;
    if (id) std::from_chars(id->data(), id->data() + id->size(), value);
    return value;
}

const std::shared_ptr<platform::media::AudioPlayer>& BriskoChatsController::voicePlayer() const {
    return m_voice->audioPlayer();
}

std::shared_ptr<BriskoVoiceButton> BriskoChatsController::curVoiceButton() const {
    return m_voice->current();
}

void BriskoChatsController::setCurVoiceButton(const std::shared_ptr<BriskoVoiceButton>& b) {
    m_voice->setCurrent(b);
}

void BriskoChatsController::viewDidLoad() {
    auto root = view();
    m_isLoginInOtherPlace = false;

    m_noteLabel->setText("");
    m_noteLabel->setTextColor(Color::grayColor());
    m_noteLabel->setBackgroundColor(Color::clearColor());
    m_noteLabel->setFont(Font::systemFontOfSize(15));
    m_noteLabel->setTextAlignment(TextAlignment::Center);
    root->addSubview(m_noteLabel);

    auto self = std::dynamic_pointer_cast<BriskoChatsController>(shared_from_this());
    for (const auto& table : {m_myTableView, m_allTableView}) {
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setDelegate(self);
        table->setDataSource(self);
        table->setBackgroundColor(Color::clearColor());
        root->addSubview(table);
    }
    m_myTableView->setHidden(true);

    registerObservers();

    m_speakButn->setImageForState(image("bkToolBarSpeak"), ControlStates::Normal);
    m_speakButn->setTag(1);
    m_directSpeakButn->setImageForState(image("BriskoRecordBtn@2x"), ControlStates::Normal);
    m_directSpeakButn->setTag(2);
    root->addSubview(m_directSpeakButn);
    m_photoButn->setBackgroundImageForState(image("sendPhotoBtnBG"), ControlStates::Normal);
    {
        std::weak_ptr<BriskoChatsController> weak = self;
        m_photoButn->addTarget(
            self, [weak](const std::shared_ptr<Control>&) {
                if (auto s = weak.lock()) s->buttonAction();
            },
            ControlEvent::TouchUpInside);
    }
    root->addSubview(m_photoButn);
    m_showMyButn->setImageForState(image("briskoAtNoti"), ControlStates::Normal);
    m_showMyButn->setSelected(true);
    root->addSubview(m_showMyButn);
    m_closeMyButn->setImageForState(image("briskoCloseAtNoti"), ControlStates::Normal);
    m_closeMyButn->setSelected(true);
    root->addSubview(m_closeMyButn);

    const auto documents = platform::paths::documents();
    if (m_recordStyle != 0) {
        m_recordedFilePath = (documents / "speak.caf").string();
        m_mp3FilePath = (documents / "speak.mp3").string();
    } else {
        m_recordedFilePath = (documents / "speak.aac").string();
    }
    m_voiceRecording = BriskoVoiceRecording::make(m_recordedFilePath, m_mp3FilePath);
    {
        std::weak_ptr<BriskoChatsController> weak = self;
        m_voiceRecording->setOnRecorderStopped([weak] {
            if (auto s = weak.lock()) s->audioRecorderDidStop();
        });
        m_showMyButn->addTarget(
            self, [weak](const std::shared_ptr<Control>&) {
                if (auto s = weak.lock()) s->showMyNewMessageList();
            },
            ControlEvent::TouchUpInside);
        m_closeMyButn->addTarget(
            self, [weak](const std::shared_ptr<Control>&) {
                if (auto s = weak.lock()) s->hideMyNewMessageList();
            },
            ControlEvent::TouchUpInside);
        for (const auto& button : {m_speakButn, m_directSpeakButn}) {
            button->addTarget(
                self, [weak](const std::shared_ptr<Control>& sender) {
                    if (auto s = weak.lock()) s->onSpeakDown(sender->tag());
                },
                ControlEvent::TouchDown);
            button->addTarget(
                self, [weak](const std::shared_ptr<Control>& sender) {
                    if (auto s = weak.lock()) s->onSpeakUp(sender->tag());
                },
                ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchDragExit |
                    ControlEvent::TouchDragEnter);
        }
    }

    m_allTableView->reloadData();

    const auto mode = Screen::mainScreen().currentModeSize();
    const double y = (mode.width == 640 && mode.height == 1136) ? 80 : 40;
    m_noBriskoImageView = ImageView::make({65, y, 190, 120});
    m_noBriskoImageView->setImage(image("EmptyBrisko@2x.png"));
    m_noBriskoImageView->setBackgroundColor(Color::clearColor());
    m_noBriskoImageView->setHidden(true);
    root->addSubview(m_noBriskoImageView);
    root->addSubview(m_activityView);
    m_activityView->startAnimating();

    root->setBackgroundColor(hexChangeFloat("f4f5f7"));
    m_menuMaskBtn = Button::make();
    m_menuMaskBtn->setBackgroundColor(Color::clearColor());
    m_menuMaskBtn->setHidden(true);
    {
        std::weak_ptr<BriskoChatsController> weak = self;
        m_menuMaskBtn->addTarget(
            self, [weak](const std::shared_ptr<Control>&) {
                if (auto s = weak.lock()) s->menuMaskBtnAction();
            },
            ControlEvent::TouchUpInside);
    }
    root->addSubview(m_menuMaskBtn);

    loadSupportViews();
    applyVoteState();
    root->addSubview(m_supportBtnView);
    m_supportBtnView->setHidden(true);
    loadToolBarItem();

    fetchSharePicture();
}

void BriskoChatsController::registerObservers() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<BriskoChatsController> weak = std::dynamic_pointer_cast<BriskoChatsController>(shared_from_this());
    auto onMain = [weak](auto fn) {
        return [weak, fn](const platform::Notification& n) {
            auto self = weak.lock();
            if (!self) return;
            fn(*self, n);
        };
    };
    auto nothing = [](BriskoChatsController&, const platform::Notification&) {};
    center.addObserver(notification::kHideSelfUnread, this, [weak](const platform::Notification& n) {
        const auto* url = n.objectAs<std::string>();
        if (!url) return;
        auto task = [weak, url = *url] {
            if (auto self = weak.lock()) self->hideSelfUnread(url);
        };
        if (platform::RunLoop::isMainThread()) task();
        else platform::dispatch::async(platform::dispatch::mainQueue(), task);
    });
    center.addObserver(notification::kBriskoChatsFinalVote, this, onMain([](BriskoChatsController& s, const platform::Notification&) { s.briskoDoFinalvote(); }));
    // Removed before it is added, so that it is never registered twice.
    center.removeObserversOf(this, notification::kBriskoLuckyPrize);
    center.addObserver(notification::kBriskoLuckyPrize, this,
                       onMain([](BriskoChatsController& s, const platform::Notification& n) { s.updateLuckyPrizes(n.userInfo); }));
    center.addObserver(notification::kBriskoVoteCount, this, onMain([](BriskoChatsController& s, const platform::Notification& n) {
        if (!s.m_briRoomInfo) return;
        s.m_briRoomInfo->voteBlue = n.userInfo["nBlue"].intValue();
        s.m_briRoomInfo->voteRed = n.userInfo["nRed"].intValue();
    }));
    center.addObserver(notification::kBriskoStartFinalVote, this, onMain([](BriskoChatsController& s, const platform::Notification&) { s.startFinalVote(); }));
    center.addObserver(notification::kBriskoEndVoteCount, this,
                       onMain([](BriskoChatsController& s, const platform::Notification& n) { s.updateEndVoteCounts(n.userInfo); }));
    center.addObserver(notification::kBriskoLevel, this, onMain([](BriskoChatsController& s, const platform::Notification& n) { s.DoGetBriskoLevel(n.userInfo); }));
    center.addObserver(notification::kBriskoSegmentMessage, this, onMain(nothing));
    center.addObserver(notification::kUserUnhangup, this, onMain([](BriskoChatsController& s, const platform::Notification&) {
        s.userUnHangUpAction();
    }));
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

void BriskoChatsController::fetchSharePicture() {
    auto app = AppDelegate::shared();
    if (!app || !app->appCon()) return;
    m_shareUrl.clear();
    auto room = UserStatus::getGlobalUserStatus()->selRoom();
    std::string address;
    if (room) address = !room->bkIconUrl().empty() ? room->bkIconUrl() : room->iconUrl();
    if (address.empty()) {
        m_shareUrl = defaultShareUrl();
        return;
    }
    // Fetched in the background with a bound, so that a silent server cannot hold the screen.
    auto request = platform::http::get(address);
    request.timeout = kShareFetchTimeout;
    std::weak_ptr<BriskoChatsController> weak = std::dynamic_pointer_cast<BriskoChatsController>(shared_from_this());
    platform::http::Callbacks callbacks;
    callbacks.onFailure = [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        platform::logf("BriskoChatsController: share picture failed: {}", error);
        self->m_shareUrl = defaultShareUrl();
    };
    callbacks.onFinish = [weak, address](const platform::http::Response& response, const std::string& body) {
        auto self = weak.lock();
        if (!self) return;
        const bool ok = response.status >= 200 && response.status < 300 && !body.empty();
        self->m_shareUrl = ok ? address : defaultShareUrl();
    };
    m_shareFetch = platform::http::start(std::move(request), std::move(callbacks));
    // The bound follows the program's clock, so a silent server gives up on time.
    platform::RunLoop::main().performAfter(
        kShareFetchTimeout,
        [weak] {
            auto self = weak.lock();
            if (!self || !self->m_shareFetch || self->m_shareFetch->isFinished()) return;
            self->m_shareFetch->cancel();
            platform::log("BriskoChatsController: share picture timed out");
            self->m_shareUrl = defaultShareUrl();
        },
        this, "shareFetchTimeout");
}

void BriskoChatsController::setVFrame(const Rect& frame) {
    m_tFrame = frame;
    auto root = view();
    root->setFrame(frame);
    const double h = frame.size.height;
    m_noteLabel->setFrame({0, h / 2, kWidth, 26});
    m_allTableView->setFrame({0, 26, kWidth, h - 26});
    m_myTableView->setFrame({0, 26, kWidth, h - 26});
    m_directSpeakButn->setFrame({254, h - 55, 55, 55});
    m_photoButn->setFrame({});
    m_showMyButn->setFrame({320, 50, 60, 50});
    m_closeMyButn->setFrame({280, h - 140, 40, 40});
    m_closeMyButn->setHidden(true);
    if (m_menuMaskBtn) m_menuMaskBtn->setFrame({0, 0, kWidth, h});
    if (m_rneBar) m_rneBar->setCenter({282, h - 70});
    if (m_supportView) {
        m_supportView->setFrame({0, 26, kWidth, h - 26});
        m_supportView->setHidden(true);
        m_supportView->upDirecView()->setFrame({70, (h - 26) - 56, 180, 55});
    }
    if (m_supportBtnView) m_supportBtnView->setVFrame({0, 0, kWidth, 26});
    if (m_bkToolbarView) m_bkToolbarView->setFrame({0, h - 89, kWidth, 89});
    if (!m_refreshHeaderView) {
        const double tableHeight = m_allTableView->frame().size.height;
        m_refreshHeaderView = RefreshTableHeaderView::make({0, -tableHeight, kWidth, tableHeight});
        m_refreshHeaderView->setDelegate(std::dynamic_pointer_cast<BriskoChatsController>(shared_from_this()));
        m_refreshHeaderView->setTriggerOffset(-25);
        m_allTableView->addSubview(m_refreshHeaderView);
    }
    m_refreshHeaderView->refreshLastUpdatedDate();
    std::weak_ptr<BriskoChatsController> weak = std::dynamic_pointer_cast<BriskoChatsController>(shared_from_this());
    platform::RunLoop::main().perform([weak] {
        if (auto self = weak.lock()) self->hideUI();
    });
}

void BriskoChatsController::applyVoteState() {
    if (!m_briRoomInfo) return;
    const BriskoRoomInfo& info = *m_briRoomInfo;
    if (m_supportBtnView) m_supportBtnView->updateVoteBlueVoteRed(info.voteBlue, info.voteRed);
    if (m_briskoStatus == 3 || info.nMyVote != 0) {
        m_isFinalVote = true;
        m_isDoFinalVote = true;
        showBarCounts(true);
    } else if (info.nIsVote == 1) {
        m_isFinalVote = true;
        m_isDoFinalVote = false;
        showBarCounts(false);
        m_supportBarTitle = "红蓝方胜利最终投票已经开始";
        if (m_supportBtnView) m_supportBtnView->updateTitile(m_supportBarTitle);
    } else {
        m_isFinalVote = false;
        m_isDoFinalVote = false;
        PDataBase store;
        int32_t voted = 0;
        if (store.open()) {
            voted = store.getIsVoteRoomIDSetUidSetTopicid(enteredRoomId(), signedInUserId(), info.topicId);
            store.close();
        }
        showBarCounts(voted != 0);
    }
}

void BriskoChatsController::setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) {
    m_briRoomInfo = std::move(info);
    if (!m_briRoomInfo) return;
    m_briRoomInfo->winSide = 0;
    if (auto app = AppDelegate::shared()) {
        app->setCurrentBriskoId(fmt::format("{}_{}_3", fmt::format("{}", enteredRoomId()), m_briRoomInfo->topicId));
    }
    if (m_supportBtnView) m_supportBtnView->showGzLogo(m_briRoomInfo->nGZVote);
    applyVoteState();
    if (m_supportView) m_supportView->updateSupportInfoRedTitleBlueTitle(m_briRoomInfo->titleRed, m_briRoomInfo->titleBlue);
}

void BriskoChatsController::showUI() {
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{m_directSpeakButn, m_showMyButn, m_speakButn, m_photoButn,
                                                                       m_allTableView, m_myTableView}) {
        v->setHidden(false);
    }
    if (m_rneBar) m_rneBar->setHidden(m_isShowSupportView);
    if (m_supportBtnView) m_supportBtnView->setHidden(false);
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(true);
    m_activityView->stopAnimating();
}

void BriskoChatsController::hideUI() {
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{m_directSpeakButn, m_showMyButn, m_closeMyButn, m_speakButn,
                                                                       m_photoButn, m_allTableView, m_myTableView}) {
        v->setHidden(true);
    }
    if (m_rneBar) m_rneBar->setHidden(true);
    if (m_supportBtnView) m_supportBtnView->setHidden(true);
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(false);
    m_activityView->stopAnimating();
}

void BriskoChatsController::briskoWillStart() {
    m_briskoStatus = 1;
    m_noteLabel->setText("");
    hideUI();
    loadNotStartView();
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(true);
    m_activityView->stopAnimating();
}

void BriskoChatsController::briskoDidStart() {
    if (auto d = delegate()) d->BriskoChatsGetCoinBagInfo();
    m_briskoStatus = 2;
    m_closeMyButn->setHidden(true);
    m_atUnreadCount = 0;
    m_style = 0;
    m_showMyButn->setFrame({320, 50, 60, 50});
    const double h = m_tFrame.size.height;
    m_allTableView->setFrame({0, 26, kWidth, h - 26});
    m_allTableView->setHidden(false);
    m_myTableView->setFrame({0, h, kWidth, h - 26});
    m_myTableView->setHidden(true);
    reloadTable(*m_allTableView);
    const bool hasPosts = !m_wholeChatArray.empty();
    m_noteLabel->setText(hasPosts ? "" : "等待杠主发言");
    m_allTableView->setUserInteractionEnabled(hasPosts);
    if (auto d = delegate()) d->briskoChatsControllerHandlerWithTypeUserID(2, 0);
    clearData();
    m_activityView->stopAnimating();
    if (m_notStartView) m_notStartView->setHidden(true);
    showUI();
}

void BriskoChatsController::briskoWillEnd() {
    m_briskoStatus = 3;
    if (m_bkToolbarView) m_bkToolbarView->setHidden(true);
    if (m_briRoomInfo) {
        if (m_supportBtnView) {
            m_supportBtnView->updateVoteBlueVoteRed(m_briRoomInfo->voteBlue, m_briRoomInfo->voteRed);
            m_supportBtnView->showGzLogo(m_briRoomInfo->nGZVote);
        }
        showBarCounts(true);
    }
    m_noteLabel->setText("");
    showUI();
    m_speakButn->setHidden(true);
    m_directSpeakButn->setHidden(true);
    m_photoButn->setHidden(true);
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(true);

    const int32_t topicId = m_briRoomInfo ? m_briRoomInfo->topicId : 0;
    PDataBase store;
    if (!store.open()) return;
    const int64_t room = enteredRoomId();
    const int64_t uid = signedInUserId();
    if (store.getIsShareRoomIDSetUidSetTopicid(room, uid, topicId) != 1) {
        m_shareAlert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "", "Brisko已结束，是否分享给你的好友？", weakSelf().lock(), "取消", {"分享"});
        m_shareAlert->setTag(4);
        m_shareAlert->show();
        store.insertBriskoShareRoomIDSetUidSetTopicidIsVote(room, uid, topicId, 1);
    }
    store.close();
}

void BriskoChatsController::briskoDidFinish() {
    m_briskoStatus = 4;
    m_allSelIndexPath = -1;
    m_selfSelIndexPath = -1;
    m_noteLabel->setText("");
    m_allTableView->setUserInteractionEnabled(true);
    hideUI();
    m_activityView->stopAnimating();
    if (m_noBriskoImageView) m_noBriskoImageView->setHidden(false);
    m_wholeChatArray.clear();
    m_myChatArray.clear();
    clearData();
}

void BriskoChatsController::closeBrisko() {
    clearData();
    m_isCloseBrisko = true;
    m_directSpeakButn->setUserInteractionEnabled(false);
    m_speakButn->setUserInteractionEnabled(false);
    m_photoButn->setUserInteractionEnabled(false);
}

void BriskoChatsController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    auto& loop = platform::RunLoop::main();
    loop.cancelPerforms(this, "autoPlayMessage");
    loop.cancelPerforms(this, "hideHeader");
    loop.cancelPerforms(this, "updateBriskoTableViewWithDic:");
    loop.cancelPerforms(this, "showEndVotePrice:");
    if (m_recordTimer) {
        m_recordTimer->invalidate();
        m_recordTimer.reset();
    }
    if (auto app = AppDelegate::shared()) app->setCurrentBriskoId("");
}

// The room is left for good: the voice player stops and goes.
void BriskoChatsController::userUnHangUpAction() { m_voice->stopSound(); }

void BriskoChatsController::checkPickerPanelDidSelectIndexPath(const IndexPath& indexPath) {
    platform::logf("BriskoChatsController: picker row {}", indexPath.row);
}

void BriskoChatsController::dismissSelf() {
    if (presentingViewController()) dismissViewControllerAnimatedCompletion(true);
}

