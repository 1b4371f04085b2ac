/*
 * Shows a picture with two buttons and passes the chosen answer on once the picture has shrunk
 * away. Both buttons lead to hidePopView, which queues the removal and starts the animation;
 * animationDidStopFinished then reads m_isGoFinishBtnClick to pick the delegate call. m_hiding
 * does two jobs: it blocks a second answer and owns the pop-up while it shrinks.
 */
#include "shell/guide/UserGuidePopView.h"

#include "core/session/FileHelperAPI.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

#include <chrono>

using namespace platform::ui;

namespace {
constexpr const char* kRemoval = "removeFromSuperview";
}

std::shared_ptr<UserGuidePopView> UserGuidePopView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<UserGuidePopView>(frame);
    view->build();
    return view;
}

UserGuidePopView::~UserGuidePopView() { platform::RunLoop::main().cancelPerforms(this); }

void UserGuidePopView::build() {
    setBackgroundColor(Color::clearColor());
    auto dim = View::make(bounds());
    dim->setBackgroundColor(Color::blackColor());
    dim->setAlpha(0.25);
    addSubview(dim);

    m_imageView = ImageView::make({20, 90, 280, 299});
    m_imageView->setImage(Image::imageNamed("userGuideStep.png"));
    // The buttons are subviews of the picture, so touches reach them only while the picture itself
    // accepts interaction.
    m_imageView->setUserInteractionEnabled(true);
    addSubview(m_imageView);

    const struct {
        const char* text;
        // These frames are relative to the picture, whose origin is (20, 90): "+80" at (200, 115)
        // lands at (220, 205) in the pop-up.
        Rect frame;
    } labels[] = {{"+80", {200, 115, 60, 30}}, {"3级", {200, 140, 60, 30}}, {"X       1", {177, 188, 60, 30}}};
    for (const auto& l : labels) {
        auto label = Label::make(l.frame);
        label->setTextAlignment(TextAlignment::Left);
        label->setFont(Font::systemFontOfSize(15));
        label->setTextColor(FileHelperAPI::colorWithHexString1("#ff6600"));
        label->setBackgroundColor(Color::clearColor());
        label->setText(l.text);
        m_imageView->addSubview(label);
    }

    // Works only once a shared pointer owns the pop-up, so build() cannot move into the
    // constructor.
    std::weak_ptr<View> weak = weak_from_this();
    auto button = [&](const Rect& frame, const char* image, void (UserGuidePopView::*action)()) {
        auto b = Button::make(frame);
        b->setImageForState(Image::imageNamed(image), ControlStates::Normal);
        b->addAction(
            [weak, action](const std::shared_ptr<Control>&) {
                if (auto self = std::static_pointer_cast<UserGuidePopView>(weak.lock())) ((*self).*action)();
            },
            ControlEvent::TouchUpInside);
        m_imageView->addSubview(b);
        return b;
    };
    m_cancelButton = button({10, 240, 130, 36}, "userGuideCancel.png", &UserGuidePopView::cancelBtnClick);
    m_finishButton = button({140, 240, 130, 36}, "userGuideFinish.png", &UserGuidePopView::goFinishBtnClick);
}

void UserGuidePopView::showPopView() {
    auto animation = Animation::animationWithKeyPath("transform.scale");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(m_forwardAnimationDuration);
    // The control value 1.7 carries the curve past its end, so the picture grows to about 1.08
    // times its size before it settles at 1.
    animation->setTimingFunctionWithControlPoints(0.5, 1.7, 0.6, 0.85);
    m_imageView->addAnimationForKey(animation, kAnimationKey);
}

void UserGuidePopView::hidePopView() {
    if (m_hiding) return;  // already shrinking: the answer is given once
    std::weak_ptr<View> weak = weak_from_this();
    // Removal comes 0.02 s before the 0.4 s animation ends. The superview may drop the last
    // outside reference then, which is why m_hiding has to be set by that time.
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(kRemovalDelay),
        [weak] {
            if (auto self = weak.lock()) self->removeFromSuperview();
        },
        this, kRemoval);
    auto animation = Animation::animationWithKeyPath("transform.scale");
    animation->setFromValue(1.0);
    animation->setToValue(0.0);
    animation->setDelegate(
        std::static_pointer_cast<AnimationDelegate>(std::static_pointer_cast<UserGuidePopView>(shared_from_this())));
    animation->setDuration(m_backwardAnimationDuration);
    // The negative control value first runs the curve backwards: the picture swells to about 1.08
    // and then shrinks to nothing.
    animation->setTimingFunctionWithControlPoints(0.4, 0.15, 0.5, -0.7);
    m_hiding = std::static_pointer_cast<UserGuidePopView>(shared_from_this());
    m_imageView->addAnimationForKey(animation, kAnimationKey);
}

void UserGuidePopView::cancelBtnClick() { hidePopView(); }

void UserGuidePopView::goFinishBtnClick() {
    // Checked before the flag is set; otherwise a tap on finish during the shrinking would turn a
    // cancel into an acceptance.
    if (m_hiding) return;  // the other button was first
    m_isGoFinishBtnClick = true;
    hidePopView();
}

// Only the shrinking animation has this object as its delegate, so growing never ends up here. The
// answer goes out whether or not the animation ran to its end.
void UserGuidePopView::animationDidStopFinished(Animation&, bool) {
    // Moving the pointer out ends the pop-up's ownership of itself, while the local copy keeps the
    // object alive until the last line here, even if the delegate lets go of it.
    auto keep = std::move(m_hiding);
    if (auto d = delegate()) {
        if (m_isGoFinishBtnClick) {
            d->goFinishBtnClick();
        } else {
            d->popViewCancelBtnClick();
        }
    }
    platform::RunLoop::main().cancelPerforms(this, kRemoval);
}
