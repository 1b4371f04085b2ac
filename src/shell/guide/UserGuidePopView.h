#pragma once
// The invitation to the new-user task over a dimmed screen: a picture with the reward
// ("+80", "3级", "X       1") and two buttons. showPopView grows the picture from nothing
// in 0.4 s; either button shrinks it away again (hidePopView), the pop-up leaves its
// superview after 0.38 s and, when the shrinking ends, the delegate hears which button it
// was. The pop-up keeps itself alive until then. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"
#include "shell/guide/UserGuidePopViewDelegate.h"

#include <memory>

class UserGuidePopView : public platform::ui::View, public platform::ui::AnimationDelegate {
public:
    static constexpr const char* kAnimationKey = "kLPPopupAnimationKey";
    static constexpr double kRemovalDelay = 0.38;

    static std::shared_ptr<UserGuidePopView> initWithFrame(const platform::ui::Rect& frame);
    explicit UserGuidePopView(const platform::ui::Rect& frame) : View(frame) {}
    ~UserGuidePopView() override;

    std::shared_ptr<UserGuidePopViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<UserGuidePopViewDelegate>& d) { m_delegate = d; }

    void showPopView();
    void hidePopView();
    void cancelBtnClick();
    void goFinishBtnClick();
    void animationDidStopFinished(platform::ui::Animation& animation, bool finished) override;

    double forwardAnimationDuration() const { return m_forwardAnimationDuration; }
    double backwardAnimationDuration() const { return m_backwardAnimationDuration; }
    bool isGoFinishBtnClick() const { return m_isGoFinishBtnClick; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::ui::Button>& finishButton() const { return m_finishButton; }
    std::string className() const override { return "UserGuidePopView"; }

private:
    void build();

    double m_forwardAnimationDuration = 0.4;
    double m_backwardAnimationDuration = 0.4;
    bool m_isGoFinishBtnClick = false;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::weak_ptr<UserGuidePopViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::Button> m_cancelButton, m_finishButton;
    std::shared_ptr<UserGuidePopView> m_hiding;  // alive until the shrinking ends
};
