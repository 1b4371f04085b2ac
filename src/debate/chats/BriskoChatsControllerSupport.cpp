// The debate screen's votes: the support bar and its taps, the support panel (open, close,
// drag) and its vote handler, the final vote, the final-vote and lucky prizes, and the
// debate level.

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/views/BriskoSupportBtnView.h"
#include "debate/views/BriskoSupportView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/ExpandingButtonBar.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"

#include <chrono>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Runs voting in the debate from the first tap on the bar to the prize messages.
// supportBarSelected sends a tap to a notice, to the delegate's final-vote prompt or to the
// sliding panel, depending on m_isFinalVote, m_isDoFinalVote and the room's own vote record. The
// panel reports its buttons to supportHandler, which votes through the delegate and follows the
// host. startFinalVote, briskoDoFinalvote and updateEndVoteCounts move the two flags forward, and
// the last one stores the winning side that the prize message reads later. m_isShowSupportView is
// shared by toggling, dragging and startFinalVote, so these must keep it in step with the panel.
constexpr const char* kFollowDefault = "FollowDefault";
constexpr const char* kFinalVoteOpen = "红蓝方胜利最终投票已经开始";
constexpr const char* kWaitResult = "等待最终投票结果";
constexpr double kBarHeight = 26;

// A user-info value as text: the text itself, or the number written out.
std::string valueText(const platform::Value& v) { return v.isString() ? v.stringValue() : fmt::format("{}", v.intValue()); }

}  // namespace

// Builds the panel and the bar once; later calls return at the first check. The callbacks hold the
// controller weakly because it owns the views that hold them.
void BriskoChatsController::loadSupportViews() {
    if (m_supportView) return;
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    // The empty frame is enough here: the panel starts hidden, and showSupportView gives it a size
    // before showing it.
    m_supportView = BriskoSupportView::initWithFrameSupportHandler({}, [weak](int type) {
        if (auto self = weak.lock()) self->supportHandler(type);
    });
    auto pan = PanGestureRecognizer::make([weak](const std::shared_ptr<GestureRecognizer>& recognizer) {
        auto self = weak.lock();
        auto p = std::dynamic_pointer_cast<PanGestureRecognizer>(recognizer);
        if (self && p) self->gestureClick(*p);
    });
    m_supportView->addGestureRecognizer(pan);
    m_supportView->setBackgroundColor(Color::whiteColor());
    m_supportView->setHidden(true);
    view()->addSubview(m_supportView);
    m_supportBtnView = BriskoSupportBtnView::initWithFrameSelectHandler({0, 0, 320, kBarHeight}, [weak](const std::shared_ptr<Button>&) {
        if (auto self = weak.lock()) self->supportBarSelected();
    });
    m_supportBtnView->setVFrame({0, 0, 320, kBarHeight});
}

// Remembers the choice before checking for the bar, so m_showVoteCounts is right even when the bar
// has not been built yet.
void BriskoChatsController::showBarCounts(bool show) {
    m_showVoteCounts = show;
    if (!m_supportBtnView) return;
    if (show) m_supportBtnView->showUI();
    else m_supportBtnView->hideUI();
}

void BriskoChatsController::setFollowDefault(bool follow) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBoolForKey(follow, kFollowDefault);
    defaults.synchronize();
}

// ---- Support bar -------------------------------------------------------------------------------

void BriskoChatsController::supportBarSelected() {
    // The order of these checks decides which notice wins: a login elsewhere comes before a
    // finished debate, and both come before an earlier vote. None of them changes the bar or the
    // store.
    if (m_isLoginInOtherPlace) {
        Toast::showText(" 您的帐号在另一地点重复登录，请退出房间后重新进入房间");
        return;
    }
    if (m_briskoStatus == 3) {
        Toast::showText("Brisko已经结束了！");
        return;
    }
    if (!m_briRoomInfo) return;
    const BriskoRoomInfo& info = *m_briRoomInfo;
    if (info.nMyVote != 0) {
        Toast::showText("你已经投票,等待最终投票结果");
        return;
    }
    // Refreshes the numbers before any branch shows or hides them.
    m_supportBtnView->updateVoteBlueVoteRed(info.voteBlue, info.voteRed);
    // Three cases follow. In the final round with the vote cast, the counts show and the user
    // waits; in the final round without it, the counts are hidden and the delegate is asked to
    // prompt; before the final round, the tap opens the panel.
    if (m_isFinalVote && m_isDoFinalVote) {
        showBarCounts(true);
        Toast::showText(kWaitResult);
    } else if (m_isFinalVote) {
        showBarCounts(false);
        m_supportBarTitle = kFinalVoteOpen;
        m_supportBtnView->updateTitile(kFinalVoteOpen);
        ShowStartFinalVoteAlertView();
    } else {
        showBarCounts(true);
        if (!m_isDoFinalVote) {
            PDataBase store;
            if (store.open()) {
                store.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(enteredRoomId(), signedInUserId(), info.topicId, 1);
                store.close();
            }
            showSupportView();
        } else {
            Toast::showText(kWaitResult);
        }
    }
}

void BriskoChatsController::ShowStartFinalVoteAlertView() {
    // The prompt itself is the delegate's work: type 3 carries the topic id, or 0 when there is no
    // room info.
    if (auto d = delegate()) d->briskoChatsControllerHandlerWithTypeUserID(3, m_briRoomInfo ? m_briRoomInfo->topicId : 0);
}

// ---- Support panel -----------------------------------------------------------------------------

void BriskoChatsController::showSupportView() {
    // Works as a toggle: the same call opens a closed panel and closes an open one, so a caller
    // that wants just one of these must check m_isShowSupportView first.
    if (!m_supportView) return;
    if (m_briRoomInfo) m_supportView->updateSupportInfoRedTitleBlueTitle(m_briRoomInfo->titleRed, m_briRoomInfo->titleBlue);
    const double h = m_tFrame.size.height;
    auto panel = m_supportView;
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    if (!m_isShowSupportView) {
        setFollowDefault(true);
        if (auto d = delegate()) d->BriskoChatsGetCoinBagInfo();
        // Starts as a strip one point high at the top and grows to fill the area below the bar.
        // With m_tFrame 400 high it ends at y 26 with height 374.
        panel->setFrame({0, 0, 320, 1});
        panel->setHidden(false);
        if (m_rneBar) m_rneBar->setHidden(true);
        View::animateWithDurationAnimationsCompletion(
            0.3, [panel, h] { panel->setFrame({0, kBarHeight, 320, h - kBarHeight}); },
            [weak](bool) {
                // The flag flips only when the animation completes, so during those 0.3 s the
                // panel still counts as closed.
                if (auto self = weak.lock()) self->m_isShowSupportView = true;
            });
    } else {
        setFollowDefault(false);
        View::animateWithDurationAnimationsCompletion(
            0.3, [panel, h] { panel->setFrame({0, kBarHeight, 320, h - kBarHeight}); },
            [weak, panel](bool) {
                auto self = weak.lock();
                if (!self) return;
                self->m_isShowSupportView = false;
                // Hidden in the completion, not before, so the panel stays visible until the
                // animation has ended; the button bar comes back at the same moment.
                panel->setHidden(true);
                if (self->m_rneBar) self->m_rneBar->setHidden(false);
            });
    }
}

void BriskoChatsController::gestureClick(PanGestureRecognizer& pan) {
    if (!m_supportView) return;
    const auto state = pan.state();
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        const Point t = pan.translationInView(view().get());
        if (t.y > 0) return;  // the panel only goes up
        Point c = m_supportView->center();
        // Moves the centre by the distance since the last event and pins x to 160, the middle of
        // the 320 wide panel, so a sideways drag has no effect.
        m_supportView->setCenter({160, c.y + t.y});
        if (m_supportView->frame().origin.y >= 50) {
            m_supportView->setFrame({0, kBarHeight, 320, m_tFrame.size.height - kBarHeight});
            setFollowDefault(true);
        }
        // Without this reset the next event would report the whole distance again and the panel
        // would run ahead of the finger.
        pan.setTranslationInView({0, 0}, view().get());
    } else if (state == GestureRecognizer::State::Ended) {
        endPanelDrag();
    }
}

// Settles the panel after a drag, open or closed, by where its centre was let go. Unlike
// showSupportView it sets the flag before the animation starts.
void BriskoChatsController::endPanelDrag() {
    auto panel = m_supportView;
    const double h = m_tFrame.size.height;
    // With a height of 400 the open panel is 374 high and centred at y 213, so it has to be
    // dragged up at least 63 points to close.
    const bool close = panel->center().y <= 150;
    if (close) {
        m_isShowSupportView = false;
        setFollowDefault(false);
        if (m_rneBar) m_rneBar->setHidden(false);
    } else {
        setFollowDefault(true);
        m_isShowSupportView = true;
        if (m_rneBar) m_rneBar->setHidden(true);
    }
    View::animateWithDurationAnimations(0.5, [panel, h, close] {
        // Closing parks the panel just above the view: at height 374 it goes to y -374, with its
        // lower edge at 0. It is not hidden; the next opening in showSupportView sets its frame
        // afresh.
        panel->setFrame({0, close ? -(h - kBarHeight) : kBarHeight, 320, h - kBarHeight});
    });
}

// Types 3 and 4 are not votes and return early: 4 toggles the panel and 3 opens the props. Type 0
// is sent to the delegate as side 1, and whatever remains as side 2.
void BriskoChatsController::supportHandler(int type) {
    if (type == 4) {
        showSupportView();
        return;
    }
    auto d = delegate();
    if (type == 3) {
        if (d) d->BriskoChatsSowProp(*this);
        return;
    }
    const int32_t host = m_briRoomInfo ? m_briRoomInfo->userid : 0;
    const int32_t topic = m_briRoomInfo ? m_briRoomInfo->topicId : 0;
    if (d) {
        const auto answer = d->BriskoChatsDoTalkVoteTopicIDUserIDVote(*this, topic, host, type == 0 ? 1 : 2);
        // The coin bag is fetched again only on an answer of 0; no answer at all is not taken for
        // 0.
        if (answer && *answer == 0) d->BriskoChatsGetCoinBagInfo();
    }
    setFollowDefault(true);
    // Voting also follows the host, once: m_isGZFans stops a repeat on the next vote, and a host
    // who votes does not follow himself.
    if (!m_isGZFans && host != signedInUserId()) {
        if (d) d->BriskoChatsFollowUserID(*this, host);
        m_isGZFans = true;
    }
}

// ---- Final vote ----------------------------------------------------------------------------------

void BriskoChatsController::startFinalVote() {
    // Leaves m_isDoFinalVote alone, so the next tap on the bar leads to the final-vote prompt if
    // the user has not voted in it.
    m_isFinalVote = true;
    m_supportBarTitle = kFinalVoteOpen;
    if (m_supportBtnView) m_supportBtnView->updateTitile(kFinalVoteOpen);
    // The check is needed because showSupportView toggles: called with the panel closed, it would
    // open it.
    if (m_isShowSupportView) showSupportView();
}

// Marks the final vote as cast. With both flags set, supportBarSelected only shows the counts and
// asks the user to wait.
void BriskoChatsController::briskoDoFinalvote() {
    m_isFinalVote = true;
    m_isDoFinalVote = true;
    if (m_supportBtnView && m_briRoomInfo) m_supportBtnView->updateVoteBlueVoteRed(m_briRoomInfo->voteBlue, m_briRoomInfo->voteRed);
    showBarCounts(true);
}

void BriskoChatsController::updateEndVoteCounts(const platform::Value& dic) {
    m_isFinalVote = true;
    m_isDoFinalVote = true;
    m_supportBarTitle.clear();
    if (m_supportBtnView) m_supportBtnView->updateTitile("");
    // Kept in the room info because showEndVotePrice picks its wording from it.
    if (m_briRoomInfo) m_briRoomInfo->winSide = dic["winSide"].intValue();
    if (m_supportBtnView) m_supportBtnView->showGzLogo(dic["gzVote"].intValue());
}

// ---- Prizes and level ------------------------------------------------------------------------------

void BriskoChatsController::updateEndVotePrizes(const platform::Value& dic) {
    const int32_t prize = dic["nAdddNum"].intValue();
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(1),
        [weak, prize] {
            if (auto self = weak.lock()) self->showEndVotePrice(prize);
        },
        this, "showEndVotePrice:");
}

void BriskoChatsController::showEndVotePrice(int32_t prize) {
    const BriskoRoomInfo empty;
    const BriskoRoomInfo& info = m_briRoomInfo ? *m_briRoomInfo : empty;
    std::string message;
    // 1 is blue and 2 is red, and the message then names the side and its view. With another
    // value, or no room info, the general text is used, which names only the topic and the prize.
    if (info.winSide == 1 || info.winSide == 2) {
        const bool blue = info.winSide == 1;
        message = fmt::format("由于您在Brisko活动“{}”中支持的{}观点:{} 赢得了大多数杠友的支持，恭喜您获得奖励道具幸运亲亲{}个，已发送至包裹.",
                              info.title, blue ? "蓝方" : "红方", blue ? info.titleBlue : info.titleRed, prize);
    } else {
        message = fmt::format("恭喜您在Brisko活动“{}”中，获得奖励道具幸运亲亲{}个，已发送至包裹.", info.title, prize);
    }
    m_prizeAlert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", message, nullptr, "确定");
    m_prizeAlert->show();
}

// The marquee text is posted at once, while the gift count in the table follows 1.5 s later. The
// callback keeps its own `dic`, since the reference may be gone by then.
void BriskoChatsController::updateLuckyPrizes(const platform::Value& dic) {
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(1500),
        [weak, dic] {
            if (auto self = weak.lock()) self->updateBriskoTableViewWithDic(dic);
        },
        this, "updateBriskoTableViewWithDic:");
    const std::string content =
        fmt::format("恭喜{}抢到第{}杠，获得奖励：幸运亲亲X{}", valueText(dic["userID"]), valueText(dic["nNum"]), valueText(dic["nAdddNum"]));
    platform::NotificationCenter::defaultCenter().post(notification::kBriskoPropMarquee, std::any(),
                                                       platform::Value::dictionary({{"content", content}}));
}

// Finds the winning post by author and number together, as one user can have several posts. Only
// the first match is changed, and without a match the table is not reloaded.
void BriskoChatsController::updateBriskoTableViewWithDic(const platform::Value& dic) {
    const std::string user = valueText(dic["userID"]);
    const int32_t number = dic["nNum"].intValue();
    for (const auto& m : m_wholeChatArray.messages) {
        if (m->idx != user || m->index != number) continue;
        // Adds to the count instead of replacing it: 2 gifts and a prize of 3 make 5, so handling
        // the same prize twice would count it twice.
        m->giftCount += dic["nAdddNum"].intValue();
        reloadTable(visibleTable());
        return;
    }
}

// Copies the level figures into the shared user status on every call, but shows the score
// animation only for a real gain; an added number of 0 or less updates silently.
void BriskoChatsController::DoGetBriskoLevel(const platform::Value& dic) {
    auto status = UserStatus::getGlobalUserStatus();
    const int added = dic["nAdddNum"].intValue();
    status->setBkLevel(dic["nLevel"].intValue());
    status->setBkAddNum(added);
    status->setBkNow(dic["nNow"].intValue());
    status->setBkFull(dic["nFull"].intValue());
    if (added > 0) showAddScoreImgvWithScore(fmt::format("{}", added));
}
