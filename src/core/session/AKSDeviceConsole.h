#pragma once
// An on-screen log over all screens: every "KNotificationShowLog" (user info "logString",
// posted from any thread) becomes one time-stamped line. It is made one screen width to the
// left of the window; a swipe to the right on the window slides it in, a swipe to the left
// on it slides it out.

#include "platform/foundation/Value.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/View.h"

#include <memory>

class AKSDeviceConsole : public platform::ui::View {
public:
    static constexpr const char* kLogStringKey = "logString";

    // A console with the screen's size at `frame`'s origin (init: the text view, the swipe
    // recognisers and the notification observer).
    static std::shared_ptr<AKSDeviceConsole> make(const platform::ui::Rect& frame);
    explicit AKSDeviceConsole(const platform::ui::Rect& frame);
    ~AKSDeviceConsole() override;

    void initTextView();
    void initialSetup();
    void addGestureRecogniser();
    void setUpToGetLogData();
    void textViewPerformForMain(const platform::Value& userInfo);
    void scrollToLast();
    void showConsole();
    void hideWithAnimation();
    void moveThisViewTowardsLeftDuration(const std::shared_ptr<platform::ui::View>& view, double duration);
    void moveThisViewTowardsLeftToRightDuration(const std::shared_ptr<platform::ui::View>& view, double duration);

    std::shared_ptr<platform::ui::TextView> textView() const { return m_textView; }
    void setTextView(std::shared_ptr<platform::ui::TextView> textView) { m_textView = std::move(textView); }
    // Where scrollToLast left the selection (the end of the text).
    size_t selectedLocation() const { return m_selectedLocation; }

    std::string className() const override { return "AKSDeviceConsole"; }

private:
    std::shared_ptr<platform::ui::TextView> m_textView;
    size_t m_selectedLocation = 0;
    bool m_observing = false;
};
