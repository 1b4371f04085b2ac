/*
 * Runs the support bar, the support panel below it and the final vote, then shows the prizes and
 * level gains. Two flags carry the vote's state: m_isFinalVote alone is a final vote still open to
 * the user, both it and m_isDoFinalVote mean done or over, neither means the first round.
 * applyVoteState derives them from the room info, the vote events set them directly, and taps on
 * the bar are answered by them. loadSupportViews has to come before addBar, which places the bar
 * it makes. Opening, folding and dragging the panel share m_isShowSupportView.
 */
#include "debate/chats/BriskoChatsVotes.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/DebateSettingsKeys.h"
#include "debate/DebateTexts.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/views/BriskoSupportBtnView.h"
#include "debate/views/BriskoSupportView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/Image.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"

#include <chrono>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

constexpr const char* kFinalVoteOpen = "红蓝方胜利最终投票已经开始";
constexpr const char* kWaitResult = "等待最终投票结果";
// Also the open panel's top edge: the panel begins where the bar ends, so both follow a change of
// this value.
constexpr double kBarHeight = 26;

// A user-info value as text: the text itself, or the number written out.
std::string valueText(const platform::Value& v) {
    return v.isString() ? v.stringValue() : fmt::format("{}", v.intValue());
}

}  // namespace

BriskoChatsVotes::BriskoChatsVotes(BriskoChatsController& screen) : m_screen(screen) {}

BriskoChatsVotes::~BriskoChatsVotes() = default;

void BriskoChatsVotes::loadSupportViews() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A repeated call keeps the views already made, so no second panel or gesture is added.
    if (m_supportView) return;
    // The views are members, so their handlers hold this object weakly; a strong pointer would let
    // them keep their owner alive.
    std::weak_ptr<BriskoChatsVotes> weak = m_screen.share(*this);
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
    // The panel waits hidden in the view until showSupportView. The bar is only made here; addBar
    // places it.
    m_supportView->setHidden(true);
    m_screen.view()->addSubview(m_supportView);
    m_supportBtnView = BriskoSupportBtnView::initWithFrameSelectHandler({0, 0, 320, kBarHeight},
                                                                        [weak](const std::shared_ptr<Button>&) {
                                                                            if (auto self = weak.lock())
                                                                                self->supportBarSelected();
                                                                        });
    m_supportBtnView->setVFrame({0, 0, 320, kBarHeight});
}

void BriskoChatsVotes::addBar(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    root.addSubview(m_supportBtnView);
    m_supportBtnView->setHidden(true);
}

void BriskoChatsVotes::layout(double h) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_supportView) {
        // With a height of 480 the panel starts at 26 and is 454 high, and its upDirecView sits at
        // 398, ending one point above the panel's bottom.
        m_supportView->setFrame({0, kBarHeight, 320, h - kBarHeight});
        m_supportView->setHidden(true);
        m_supportView->upDirecView()->setFrame({70, (h - kBarHeight) - 56, 180, 55});
    }
    if (m_supportBtnView) m_supportBtnView->setVFrame({0, 0, 320, kBarHeight});
}

void BriskoChatsVotes::applyVoteState() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_screen.briRoomInfo()) return;
    const BriskoRoomInfo& info = *m_screen.briRoomInfo();
    if (m_supportBtnView) m_supportBtnView->updateVoteBlueVoteRed(info.voteBlue, info.voteRed);
    // The order of the cases matters: a finished debate or the user's own vote wins over an open
    // final vote, so someone who has voted is not invited again.
    if (m_screen.briskoStatus() == 3 || info.nMyVote != 0) {
        m_isFinalVote = true;
        m_isDoFinalVote = true;
        showBarCounts(true);
    } else if (info.nIsVote == 1) {
        m_isFinalVote = true;
        m_isDoFinalVote = false;
        showBarCounts(false);
        m_supportBarTitle = kFinalVoteOpen;
        if (m_supportBtnView) m_supportBtnView->updateTitile(m_supportBarTitle);
    } else {
        m_isFinalVote = false;
        m_isDoFinalVote = false;
        // In the first round the counts are shown to a user whose support for this topic is on
        // record in the local store, where supportBarSelected writes it. A store that does not
        // open counts as no record, so the counts stay hidden.
        PDataBase store;
        int32_t voted = 0;
        if (store.open()) {
            voted = store.getIsVoteRoomIDSetUidSetTopicid(brisko_chats::enteredRoomId(), brisko_chats::signedInUserId(),
                                                          info.topicId);
            store.close();
        }
        showBarCounts(voted != 0);
    }
}

void BriskoChatsVotes::showRoomInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& info = m_screen.briRoomInfo();
    if (!info) return;
    if (m_supportBtnView) m_supportBtnView->showGzLogo(info->nGZVote);
    // This also refreshes the bar's counts from the same room info, so they need no call of their
    // own here.
    applyVoteState();
    if (m_supportView) m_supportView->updateSupportInfoRedTitleBlueTitle(info->titleRed, info->titleBlue);
}

void BriskoChatsVotes::showFinalCounts() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& info = m_screen.briRoomInfo();
    if (!info) return;
    // Only the bar is refreshed: the vote flags stay as they are, unlike in briskoDoFinalvote.
    if (m_supportBtnView) {
        m_supportBtnView->updateVoteBlueVoteRed(info->voteBlue, info->voteRed);
        m_supportBtnView->showGzLogo(info->nGZVote);
    }
    showBarCounts(true);
}

void BriskoChatsVotes::showBarCounts(bool show) {
    // Remembered even when there is no bar to update yet.
    m_showVoteCounts = show;
    if (!m_supportBtnView) return;
    if (show)
        m_supportBtnView->showUI();
    else
        m_supportBtnView->hideUI();
}

// Opening the panel or voting stores true; folding it or dragging it shut stores false.
void BriskoChatsVotes::setFollowDefault(bool follow) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBoolForKey(follow, settings::kFollowDefault);
    defaults.synchronize();
}

// ---- Support bar -------------------------------------------------------------------------------

void BriskoChatsVotes::supportBarSelected() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The refusals come first and change nothing: signed in elsewhere, debate over, no room info,
    // already voted. After them the two vote flags choose between the waiting message, the
    // delegate's final vote and the first round's panel.
    if (m_screen.isLoginInOtherPlace()) {
        Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    if (m_screen.briskoStatus() == 3) {
        Toast::showText(texts::kDebateOver);
        return;
    }
    if (!m_screen.briRoomInfo()) return;
    const BriskoRoomInfo& info = *m_screen.briRoomInfo();
    if (info.nMyVote != 0) {
        Toast::showText("你已经投票,等待最终投票结果");
        return;
    }
    m_supportBtnView->updateVoteBlueVoteRed(info.voteBlue, info.voteRed);
    // briskoDoFinalvote sets both flags without touching nMyVote, so a vote already made can show
    // up here even though the check above let the tap through.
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
            // The record is made when the panel is asked for, before a side is picked, and lets
            // applyVoteState show the counts from then on. If the store does not open, only the
            // record is lost; the panel is still shown.
            if (store.open()) {
                store.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(brisko_chats::enteredRoomId(),
                                                                   brisko_chats::signedInUserId(), info.topicId, 1);
                store.close();
            }
            showSupportView();
        } else {
            Toast::showText(kWaitResult);
        }
    }
}

void BriskoChatsVotes::ShowStartFinalVoteAlertView() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& info = m_screen.briRoomInfo();
    // Type 3 passes the final vote on to the delegate. The second argument carries the topic's id
    // here, or 0 without room info.
    if (auto d = m_screen.delegate()) d->briskoChatsControllerHandlerWithTypeUserID(3, info ? info->topicId : 0);
}

// ---- Support panel -----------------------------------------------------------------------------

void BriskoChatsVotes::showSupportView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_supportView) return;
    if (const auto& info = m_screen.briRoomInfo())
        m_supportView->updateSupportInfoRedTitleBlueTitle(info->titleRed, info->titleBlue);
    const double h = m_screen.tFrame().size.height;
    auto panel = m_supportView;
    auto& menu = m_screen.input().rneBar();
    std::weak_ptr<BriskoChatsVotes> weak = m_screen.share(*this);
    // A toggle: an open panel is folded instead. The flag turns true when the opening animation
    // has ended, so until then the panel still counts as closed.
    if (!m_isShowSupportView) {
        setFollowDefault(true);
        if (auto d = m_screen.delegate()) d->BriskoChatsGetCoinBagInfo();
        // The panel starts one point high at the top and grows over 0.3 s to its full size below
        // the bar.
        panel->setFrame({0, 0, 320, 1});
        panel->setHidden(false);
        // The input's menu stays hidden while the panel is up; foldSupportView and a closing drag
        // bring it back.
        if (menu) menu->setHidden(true);
        beWayBackWhileShown(true);
        View::animateWithDurationAnimationsCompletion(
            0.3,
            [panel, h] {
                panel->setFrame({0, kBarHeight, 320, h - kBarHeight});
            },
            [weak](bool) {
                if (auto self = weak.lock()) self->m_isShowSupportView = true;
            });
    } else {
        foldSupportView();
    }
}

void BriskoChatsVotes::foldSupportView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_supportView) return;
    const double h = m_screen.tFrame().size.height;
    auto panel = m_supportView;
    std::weak_ptr<BriskoChatsVotes> weak = m_screen.share(*this);
    // The stored preference and the way back change at once, while the flag, the hiding and the
    // menu's return wait for the animation's end.
    setFollowDefault(false);
    beWayBackWhileShown(false);
    View::animateWithDurationAnimationsCompletion(
        0.3,
        [panel, h] {
            panel->setFrame({0, kBarHeight, 320, h - kBarHeight});
        },
        [weak, panel](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->m_isShowSupportView = false;
            panel->setHidden(true);
            if (const auto& bar = self->m_screen.input().rneBar()) bar->setHidden(false);
        });
}

void BriskoChatsVotes::beWayBackWhileShown(bool shown) {
    if (!m_supportView) return;
    if (!shown) {
        // An empty handler takes the panel out of the way back, so that going back is not spent on
        // a panel already shut.
        m_supportView->setWayBack({});
        return;
    }
    // Going back folds the panel, as its fold button does.
    std::weak_ptr<BriskoChatsVotes> weak = m_screen.share(*this);
    m_supportView->setWayBack([weak] {
        if (auto self = weak.lock()) self->foldSupportView();
    });
}

void BriskoChatsVotes::gestureClick(PanGestureRecognizer& pan) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_supportView) return;
    const auto state = pan.state();
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        const Point t = pan.translationInView(m_screen.view().get());
        if (t.y > 0) return;  // the panel only goes up
        Point c = m_supportView->center();
        // The centre's x stays at 160, the middle of the 320 wide panel, so a slanted drag moves
        // it only vertically.
        m_supportView->setCenter({160, c.y + t.y});
        if (m_supportView->frame().origin.y >= 50) {
            m_supportView->setFrame({0, kBarHeight, 320, m_screen.tFrame().size.height - kBarHeight});
            setFollowDefault(true);
        }
        // Set back to zero so that each event brings only the movement since the last one. Two
        // moves of -10 would otherwise read -10 and -20 and shift the panel by 30 instead of 20.
        pan.setTranslationInView({0, 0}, m_screen.view().get());
    } else if (state == GestureRecognizer::State::Ended) {
        endPanelDrag();
    }
}

void BriskoChatsVotes::endPanelDrag() {
    auto panel = m_supportView;
    const double h = m_screen.tFrame().size.height;
    // With a height of 480 the open panel's centre is at 253, so it closes after being dragged up
    // by 103 or more; a shorter drag lets it slide back.
    const bool close = panel->center().y <= 150;
    const auto& menu = m_screen.input().rneBar();
    if (close) {
        // Here the flag and the menu change before the animation, not in its completion as when
        // opening or folding.
        m_isShowSupportView = false;
        setFollowDefault(false);
        if (menu) menu->setHidden(false);
    } else {
        setFollowDefault(true);
        m_isShowSupportView = true;
        if (menu) menu->setHidden(true);
    }
    beWayBackWhileShown(!close);
    View::animateWithDurationAnimations(0.5, [panel, h, close] {
        // A closing panel goes up by its own height, to -454 for a height of 480, so its bottom
        // edge ends at 0 and it is out of view without being hidden.
        panel->setFrame({0, close ? -(h - kBarHeight) : kBarHeight, 320, h - kBarHeight});
    });
}

void BriskoChatsVotes::supportHandler(int type) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Types 4 and 3 work the panel and the props and return before any vote. What remains is a
    // vote, with type 0 sent as 1 and the rest as 2.
    if (type == 4) {
        showSupportView();
        return;
    }
    auto d = m_screen.delegate();
    if (type == 3) {
        if (d) d->BriskoChatsSowProp(m_screen);
        return;
    }
    const auto& info = m_screen.briRoomInfo();
    const int32_t host = info ? info->userid : 0;
    const int32_t topic = info ? info->topicId : 0;
    if (d) {
        const auto answer = d->BriskoChatsDoTalkVoteTopicIDUserIDVote(m_screen, topic, host, type == 0 ? 1 : 2);
        // The coin bag is asked for again after an answer of 0; another answer, or none, leaves it
        // as it was.
        if (answer && *answer == 0) d->BriskoChatsGetCoinBagInfo();
    }
    setFollowDefault(true);
    // A vote also follows the host. m_isGZFans keeps this to one request, and hosts voting in
    // their own room do not follow themselves.
    if (!m_isGZFans && host != brisko_chats::signedInUserId()) {
        if (d) d->BriskoChatsFollowUserID(m_screen, host);
        m_isGZFans = true;
    }
}

// ---- Final vote ----------------------------------------------------------------------------------

void BriskoChatsVotes::startFinalVote() {
    CORVINA_ASSERT_MAIN_THREAD();
    // With the second flag cleared, a tap on the bar can reach the final-vote branch of
    // supportBarSelected.
    m_isFinalVote = true;
    m_isDoFinalVote = false;
    // The title takes the bar's whole width: the first round's counts go until the user bets.
    showBarCounts(false);
    m_supportBarTitle = kFinalVoteOpen;
    if (m_supportBtnView) m_supportBtnView->updateTitile(kFinalVoteOpen);
    // The panel is open at this point, so this call of the toggle folds it.
    if (m_isShowSupportView) showSupportView();
}

void BriskoChatsVotes::briskoDoFinalvote() {
    CORVINA_ASSERT_MAIN_THREAD();
    // With both flags set, later taps on the bar get the waiting message. The counts come from the
    // room info as it stands, so it has to be updated before this call for new numbers to show.
    m_isFinalVote = true;
    m_isDoFinalVote = true;
    const auto& info = m_screen.briRoomInfo();
    if (m_supportBtnView && info) m_supportBtnView->updateVoteBlueVoteRed(info->voteBlue, info->voteRed);
    showBarCounts(true);
}

void BriskoChatsVotes::updateEndVoteCounts(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isFinalVote = true;
    m_isDoFinalVote = true;
    m_supportBarTitle.clear();
    if (m_supportBtnView) m_supportBtnView->updateTitile("");
    // Kept in the room info for showEndVotePrice, which words its message by the winning side.
    if (const auto& info = m_screen.briRoomInfo()) info->winSide = dic["winSide"].intValue();
    if (m_supportBtnView) m_supportBtnView->showGzLogo(dic["gzVote"].intValue());
}

// ---- Prizes and level ------------------------------------------------------------------------------

void BriskoChatsVotes::updateEndVotePrizes(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    const int32_t prize = dic["nAdddNum"].intValue();
    std::weak_ptr<BriskoChatsVotes> weak = m_screen.share(*this);
    // The prize is taken from dic now, but the winning side is read when the second has passed, so
    // a result arriving in the meantime still shapes the message.
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(1),
        [weak, prize] {
            if (auto self = weak.lock()) self->showEndVotePrice(prize);
        },
        &m_screen, "showEndVotePrice:");
}

void BriskoChatsVotes::showEndVotePrice(int32_t prize) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Used when there is no room info, so the message can be built without a null check at each
    // field.
    const BriskoRoomInfo empty;
    const BriskoRoomInfo& info = m_screen.briRoomInfo() ? *m_screen.briRoomInfo() : empty;
    std::string message;
    // 1 is blue and 2 is red; another value gives the wording that names no side.
    if (info.winSide == 1 || info.winSide == 2) {
        const bool blue = info.winSide == 1;
        message = fmt::format(
            "由于您在Brisko活动“{}”中支持的{}观点:{} "
            "赢得了大多数杠友的支持，恭喜您获得奖励道具幸运亲亲{}个，已发送至包裹.",
            info.title, blue ? "蓝方" : "红方", blue ? info.titleBlue : info.titleRed, prize);
    } else {
        message = fmt::format("恭喜您在Brisko活动“{}”中，获得奖励道具幸运亲亲{}个，已发送至包裹.", info.title, prize);
    }
    m_prizeAlert =
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", message, nullptr, "确定");
    m_prizeAlert->show();
}

void BriskoChatsVotes::updateLuckyPrizes(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    std::weak_ptr<BriskoChatsVotes> weak = m_screen.share(*this);
    // The marquee below is posted at once, while the gift reaches the list 1.5 s later. dic is
    // captured by value because it is used after this call has returned.
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(1500),
        [weak, dic] {
            if (auto self = weak.lock()) self->updateBriskoTableViewWithDic(dic);
        },
        &m_screen, "updateBriskoTableViewWithDic:");
    // The fields may arrive as text or as numbers, and valueText prints either.
    const std::string content = fmt::format("恭喜{}抢到第{}杠，获得奖励：幸运亲亲X{}", valueText(dic["userID"]),
                                            valueText(dic["nNum"]), valueText(dic["nAdddNum"]));
    platform::NotificationCenter::defaultCenter().post(notification::kBriskoPropMarquee, std::any(),
                                                       platform::Value::dictionary({{"content", content}}));
}

void BriskoChatsVotes::updateBriskoTableViewWithDic(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.lists().addGiftsToPost(valueText(dic["userID"]), dic["nNum"].intValue(), dic["nAdddNum"].intValue());
}

void BriskoChatsVotes::DoGetBriskoLevel(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    const int added = dic["nAdddNum"].intValue();
    // The new level counts from the next press of a speak button, where users without VIP need
    // more than 2.
    status->setBkLevel(dic["nLevel"].intValue());
    status->setBkAddNum(added);
    status->setBkNow(dic["nNow"].intValue());
    status->setBkFull(dic["nFull"].intValue());
    // A message that reports the level with nothing gained shows no picture.
    if (added > 0) showAddScoreImgvWithScore(fmt::format("{}", added));
}

void BriskoChatsVotes::showAddScoreImgvWithScore(const std::string& score) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Starts at 66 x 20 and grows to 100 x 30 around the same centre: 127 + 33 and 110 + 50 both
    // give 160, 110 + 10 and 105 + 15 both give 120.
    auto picture = ImageView::make({160 - 33, 120 - 10, 66, 20});
    // The gain itself picks the image: 5 shows 5_score.
    picture->setImage(Image::imageNamed(score + "_score"));
    picture->setAlpha(0.3);
    m_screen.view()->addSubview(picture);
    View::animateWithDurationAnimationsCompletion(
        0.3,
        [picture] {
            picture->setFrame({160 - 50, 120 - 15, 100, 30});
            picture->setAlpha(1);
        },
        [picture](bool) {
            // Started from the first animation's completion, so the rise of 20 points and the fade
            // begin once the picture has its full size. The lambdas hold the picture until it is
            // removed at the end.
            View::animateWithDurationAnimationsCompletion(
                1.5,
                [picture] {
                    Rect f = picture->frame();
                    f.origin.y -= 20;
                    picture->setFrame(f);
                    picture->setAlpha(0);
                },
                [picture](bool) { picture->removeFromSuperview(); });
        });
}
