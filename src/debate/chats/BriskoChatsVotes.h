#pragma once
// The debate screen's votes: the support bar and its taps, the support panel (open, close,
// drag) and its vote handler, the final vote, the final-vote and lucky prizes, the debate
// level and its score animation. Main thread only (checked): the screen's observers bring
// the room's vote notices here.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class BriskoChatsController;
class BriskoSupportBtnView;
class BriskoSupportView;

namespace platform::ui {
class AlertView;
class PanGestureRecognizer;
class View;
}  // namespace platform::ui

class BriskoChatsVotes {
public:
    explicit BriskoChatsVotes(BriskoChatsController& screen);
    ~BriskoChatsVotes();

    // Puts the support panel into the screen's view and makes the support bar; the bar is
    // added by addBar, above the views that come between.
    void loadSupportViews();
    void addBar(platform::ui::View& root);
    // Lays the panel and the bar out for a screen `height` high.
    void layout(double height);
    // The bar and the panel for the topic record just given, and for a topic that ends.
    void showRoomInfo();
    void showFinalCounts();
    // The vote state the topic record and this user's stored vote give.
    void applyVoteState();

    void supportBarSelected();
    // Unfolds the support panel, or folds it when it is shown.
    void showSupportView();
    void foldSupportView();
    void gestureClick(platform::ui::PanGestureRecognizer& pan);
    void supportHandler(int type);
    void startFinalVote();
    void briskoDoFinalvote();
    void updateEndVoteCounts(const platform::Value& dic);
    void updateEndVotePrizes(const platform::Value& dic);
    void showEndVotePrice(int32_t prize);
    void updateLuckyPrizes(const platform::Value& dic);
    void updateBriskoTableViewWithDic(const platform::Value& dic);
    void DoGetBriskoLevel(const platform::Value& dic);
    void ShowStartFinalVoteAlertView();
    void showAddScoreImgvWithScore(const std::string& score);

    const std::shared_ptr<BriskoSupportBtnView>& supportBtnView() const { return m_supportBtnView; }
    const std::shared_ptr<BriskoSupportView>& supportView() const { return m_supportView; }
    bool isShowSupportView() const { return m_isShowSupportView; }
    bool isGZFans() const { return m_isGZFans; }
    bool isFinalVote() const { return m_isFinalVote; }
    bool isDoFinalVote() const { return m_isDoFinalVote; }
    // Whether the support bar shows its counts (the bar arrives with the vote panel).
    bool isShowVoteCounts() const { return m_showVoteCounts; }
    const std::string& supportBarTitle() const { return m_supportBarTitle; }
    // The final-vote prize message, once shown.
    const std::shared_ptr<platform::ui::AlertView>& prizeAlert() const { return m_prizeAlert; }

private:
    void showBarCounts(bool show);
    void setFollowDefault(bool follow);
    void endPanelDrag();
    // The shown panel is a way back (View::setWayBack) that folds it.
    void beWayBackWhileShown(bool shown);

    BriskoChatsController& m_screen;
    bool m_isFinalVote = false;
    bool m_isDoFinalVote = false;
    bool m_showVoteCounts = false;
    std::string m_supportBarTitle;
    std::shared_ptr<BriskoSupportBtnView> m_supportBtnView;
    std::shared_ptr<BriskoSupportView> m_supportView;
    bool m_isShowSupportView = false;
    bool m_isGZFans = false;
    std::shared_ptr<platform::ui::AlertView> m_prizeAlert;
};
