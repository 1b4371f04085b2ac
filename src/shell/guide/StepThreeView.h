#pragma once
// Third page of the new-user task: hold the record button until the countdown completes.
// A press starts a 1-second countdown, fired at once, so the label reads "2", "1" and then
// "发录音任务已经完成..." after two seconds of holding; the page then reports stepThreeFinish
// 2.0 s later. Letting go, or dragging out of or into the button, before that stops the
// countdown with a warning. Back cancels a pending finish first. Main thread.

#include "shell/guide/GuideStepView.h"
#include "shell/guide/StepThreeViewDelegate.h"

#include "platform/ui/controls/Label.h"

class StepThreeView : public GuideStepView {
public:
    static constexpr const char* kRemindText = "亲按住3秒完成任务奥...";
    static constexpr const char* kDoneText = "发录音任务已经完成...";
    static constexpr const char* kTooShortText = "时间少于3秒请再次按住说话";
    static constexpr double kFinishDelay = 2.0;

    static std::shared_ptr<StepThreeView> initWithFrame(const platform::ui::Rect& frame);
    explicit StepThreeView(const platform::ui::Rect& frame) : GuideStepView(frame) {}
    ~StepThreeView() override;

    std::shared_ptr<StepThreeViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<StepThreeViewDelegate>& d) { m_delegate = d; }

    void stopTimers() override;
    void backAction() override;
    void onSpeakDown();
    void onSpeakUp();
    void timerCount();
    void touchBtnClick3();

    int count() const { return m_count; }
    bool isCountingDown() const { return m_timer2 && m_timer2->isValid(); }
    const std::shared_ptr<platform::ui::Label>& remindLabel() const { return m_remindLabel; }
    const std::shared_ptr<platform::ui::ImageView>& voiceImageView1() const { return m_voiceImageView1; }
    const std::shared_ptr<platform::ui::ImageView>& voiceImageView2() const { return m_voiceImageView2; }
    const std::shared_ptr<platform::ui::ImageView>& menuImageView1() const { return m_menuImageView1; }
    const std::shared_ptr<platform::ui::ImageView>& menuImageView2() const { return m_menuImageView2; }
    const std::shared_ptr<platform::ui::Button>& touchBtn1() const { return m_touchBtn1; }
    std::string className() const override { return "StepThreeView"; }

private:
    void build();
    void stopCountdown();

    std::shared_ptr<platform::Timer> m_timer2;
    int m_count = 0;
    std::weak_ptr<StepThreeViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::ImageView> m_menuImageView1, m_menuImageView2;
    std::shared_ptr<platform::ui::Label> m_remindLabel;
    std::shared_ptr<platform::ui::ImageView> m_voiceImageView1, m_voiceImageView2;
    std::shared_ptr<platform::ui::Button> m_touchBtn1;
};
