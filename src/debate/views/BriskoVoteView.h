#pragma once
// The final-vote popup: over a dimmed frame, a panel asks the user to bet on the winning
// side before the end time. It counts the time left each second (capped at an hour), keeps
// counting while the application is in the background, and refuses a bet once the time is
// out. Main thread.

#include "platform/foundation/Timer.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"
#include "shell/IBriskoVoteView.h"

#include <memory>
#include <string>

class BriskoVoteView : public platform::ui::View, public IBriskoVoteView, public platform::ui::AlertViewDelegate {
public:
    static std::shared_ptr<BriskoVoteView> make(const platform::ui::Rect& frame);
    static std::shared_ptr<BriskoVoteView> initWithFrameFinalTimeTimestamp(const platform::ui::Rect& frame,
                                                                           const std::string& finalTime,
                                                                           double timestamp);
    explicit BriskoVoteView(const platform::ui::Rect& frame) : View(frame) {}
    ~BriskoVoteView() override;
    std::string className() const override { return "BriskoVoteView"; }

    // IBriskoVoteView
    void startWithFinalTimeTimestamp(const std::string& finalTime, double timestamp) override;
    void setTopicID(int32_t topicId) override { m_topicID = topicId; }
    int32_t topicID() const override { return m_topicID; }

    int32_t residueTime() const { return m_residueTime; }
    void setResidueTime(int32_t seconds) { m_residueTime = seconds; }
    bool timeOut() const { return m_timeOut; }
    const std::shared_ptr<platform::ui::Label>& timeLab() const { return m_timeLab; }
    void setTimeLab(std::shared_ptr<platform::ui::Label> label) { m_timeLab = std::move(label); }
    const std::shared_ptr<platform::ui::Button>& blueButton() const { return m_blue; }
    const std::shared_ptr<platform::ui::Button>& redButton() const { return m_red; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return m_close; }

    void countDown();
    // Tag 1 blue, 2 red.
    void supportBlueOrRed(int tag);
    void closeVote();
    void saveTime();
    void becomefirst();
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

private:
    void build();
    void addCloseButton(platform::ui::View& panel);
    void addTexts(platform::ui::View& panel);
    std::shared_ptr<platform::ui::Button> addSideButton(platform::ui::View& panel, const char* picture, double x,
                                                        int tag);
    void stop();
    int32_t m_topicID = 0;
    int32_t m_residueTime = 0;
    bool m_timeOut = false;
    bool m_observing = false;
    std::shared_ptr<platform::Timer> m_timer;
    std::shared_ptr<platform::ui::Label> m_timeLab;
    std::shared_ptr<platform::ui::Button> m_blue;
    std::shared_ptr<platform::ui::Button> m_red;
    std::shared_ptr<platform::ui::Button> m_close;
    std::shared_ptr<platform::ui::AlertView> m_timeOutAlert;
};
