#pragma once
// The frame every page of the new-user task shares: the stretched background picture that
// carries the controls, a back button in the top-left corner, and the hint — a dot on the
// spot to touch and a hand pointing at it, pulsed by a repeating 0.9-second timer that also
// fires once at creation (each pulse: 0.4 s fading the dot out while the hand moves to its
// second place, then 0.4 s back). Main thread.
//
// The pages leave their timers running until their gesture is made; the task screen stops
// them (stopTimers) when it goes, and a page that goes stops its own.

#include "platform/foundation/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/View.h"

#include <memory>

class GuideStepView : public platform::ui::View {
public:
    static constexpr double kHintInterval = 0.9;
    static constexpr double kPulseDuration = 0.4;

    explicit GuideStepView(const platform::ui::Rect& frame) : View(frame) {}
    ~GuideStepView() override;

    // Stops the hint timers and anything the page has scheduled.
    virtual void stopTimers();
    // The back button's action.
    virtual void backAction() = 0;

    const std::shared_ptr<platform::ui::ImageView>& backgroundView() const { return m_background; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<platform::ui::Button>& dotBtn() const { return m_dotBtn; }
    const std::shared_ptr<platform::ui::Button>& handBtn() const { return m_handBtn; }
    // How many pulses the hint timers gave so far.
    int hintTicks() const { return m_hintTicks; }
    // Whether a hint timer is running.
    bool isHinting() const;

protected:
    // Builds the common frame with the dot at `dot` and the hand moving between `hand` and
    // `handSecond`, and starts the hint timer.
    void buildFrame(const platform::ui::Rect& dot, const platform::ui::Rect& hand,
                    const platform::ui::Rect& handSecond);
    // A new hint timer (fired once at once) pulsing the hand between these places; the
    // previous one is stopped.
    void startHint(const platform::ui::Rect& hand, const platform::ui::Rect& handSecond);
    void stopHint();
    // A transparent button laid over `frame` on the background, running `action` on the given events.
    std::shared_ptr<platform::ui::Button> addTouchButton(const platform::ui::Rect& frame,
                                                         std::function<void(GuideStepView&)> action,
                                                         platform::ui::ControlEvents events);
    // Takes the dot and the hand away.
    void removeHint();

private:
    void pulse();

    std::shared_ptr<platform::ui::ImageView> m_background;
    std::shared_ptr<platform::ui::Button> m_backButton, m_dotBtn, m_handBtn;
    std::shared_ptr<platform::Timer> m_hintTimer;
    platform::ui::Rect m_handFirst, m_handSecond;
    int m_hintTicks = 0;
};
