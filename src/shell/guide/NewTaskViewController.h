#pragma once
// The new-user task: three guided pages (tap a voice message; tap it and then the marked
// spot; hold the record button) on a paged scroll view that only the program moves, a
// spoken instruction for each page from the bundle, and at the end the reward requests —
// the debate level 3 and, for users not VIP yet, a 7-day VIP trial or (for a guest, after
// choosing a password in the accounts module's "EnterNewPwdView") a new VIP account.
//
// The screen slides in over the main window (showGuide) and out again (hideGuide); it is
// not pushed. The debate hall makes a new one for each run and is its delegate. Requests in
// flight keep the screen alive until they answer. Once the task was quit, a late reward
// reply tells the delegate nothing more: a VIP trial is still recorded in the session
// (without its alert), a new account is still shown, as its password exists nowhere else.
// The reward and completion addresses are logged with their secrets masked. Main thread.

#include "platform/http/Http.h"
#include "platform/media/AudioPlayerDelegate.h"
#include "platform/ui/alerts/AlertViewDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ScrollView.h"
#include "shell/EnterNewPwdViewDelegate.h"
#include "shell/guide/NewTaskViewControllerDelegate.h"
#include "shell/guide/StepOneViewDelegate.h"
#include "shell/guide/StepThreeViewDelegate.h"
#include "shell/guide/StepTwoViewDelegate.h"

#include <memory>
#include <string>

namespace platform::media {
class AudioPlayer;
}
namespace platform::ui {
class PageControl;
}

class StepOneView;
class StepTwoView;
class StepThreeView;

class NewTaskViewController : public platform::ui::ViewController,
                              public platform::ui::ScrollViewDelegate,
                              public StepOneViewDelegate,
                              public StepTwoViewDelegate,
                              public StepThreeViewDelegate,
                              public platform::media::AudioPlayerDelegate,
                              public EnterNewPwdViewDelegate,
                              public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kAwardPath = "user/newhandaward.aspx";
    static constexpr const char* kCompleteMissionPath = "user/completeMission.aspx";
    static constexpr const char* kProgressText = "获取奖励中...";
    static constexpr int kNewAccountAlertTag = 11;
    static constexpr int kVipAlertTag = 12;
    static constexpr int kQuitAlertTag = 13;
    static constexpr int kPageCount = 3;

    // Builds the screen and its pages at once (the status bar is hidden then).
    static std::shared_ptr<NewTaskViewController> initWithNibNameBundle();
    NewTaskViewController() = default;
    ~NewTaskViewController() override;

    // The one shared instance (made on first use), and the class operations on it.
    static std::shared_ptr<NewTaskViewController> sharedGuide();
    static void show();
    static void hide();

    std::shared_ptr<NewTaskViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<NewTaskViewControllerDelegate>& d) { m_delegate = d; }

    void showGuide();
    void hideGuide();
    void pressEnterButton() { hideGuide(); }

    // Page callbacks.
    void stepOneFinish() override;
    void stepTwoFinish() override;
    void stepThreeFinish() override;
    void backBtnClick() override;
    void playVoiceWithIndex(int index) override;

    void enterNewPwdViewFinishWithPwd(const std::string& pwd) override;
    void getNewTaskGuideAward();
    void levelUpToThree();

    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
    void audioPlayerDidFinishPlayingSuccessfully(platform::media::AudioPlayer& player, bool flag) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    bool animating() const { return m_animating; }
    int currentPage() const { return m_currentPage; }
    int stepAuido() const { return m_stepAuido; }
    bool isVIPBeforeGetAward() const { return m_isVIPBeforeGetAward; }
    const std::string& newUserName() const { return m_newUserName; }
    const std::string& newPwd() const { return m_newPwd; }
    const std::shared_ptr<platform::ui::ScrollView>& pageScroll() const { return m_pageScroll; }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return m_pageControl; }
    const std::shared_ptr<platform::media::AudioPlayer>& avAudioPlayer() const { return m_avAudioPlayer; }
    const std::shared_ptr<StepOneView>& stepOneView() const { return m_stepOne; }
    const std::shared_ptr<StepTwoView>& stepTwoView() const { return m_stepTwo; }
    const std::shared_ptr<StepThreeView>& stepThreeView() const { return m_stepThree; }

    void viewDidLoad() override;
    std::string className() const override { return "NewTaskViewController"; }

private:
    std::shared_ptr<NewTaskViewController> self();
    void handleAwardReply(const platform::http::JsonReply& reply);
    void handleLevelUpReply(platform::http::JsonReply& reply);
    // The task ends here: the delegate hears guideViewBack (once), then hideGuide.
    void quit();
    void showAlert(int tag, const std::string& title, const std::string& message, const std::string& cancel,
                   const std::vector<std::string>& others = {});

    bool m_animating = false;
    std::shared_ptr<platform::ui::ScrollView> m_pageScroll;
    int m_currentPage = 0;
    int m_stepAuido = 0;
    std::string m_newUserName;
    std::string m_newPwd;
    bool m_isVIPBeforeGetAward = false;
    std::weak_ptr<NewTaskViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::shared_ptr<platform::media::AudioPlayer> m_avAudioPlayer;

    std::shared_ptr<StepOneView> m_stepOne;
    std::shared_ptr<StepTwoView> m_stepTwo;
    std::shared_ptr<StepThreeView> m_stepThree;
    bool m_quit = false;
    platform::http::CallPtr m_awardCall, m_levelUpCall;
};
