#include "room/ScreenHold.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"

std::shared_ptr<platform::ui::View> ScreenHold::view() const { return m_screen.view(); }

std::weak_ptr<platform::ui::ViewController> ScreenHold::weak() const { return m_screen.weak_from_this(); }

void ScreenHold::observeOnMain(const char* name, std::function<void(const platform::Notification&)> handler) const {
    auto& center = platform::NotificationCenter::defaultCenter();
    // One registration per name, whatever came before.
    center.removeObserversOf(m_owner, name);
    center.addObserver(name, m_owner, [weak = weak(), handler = std::move(handler)](const platform::Notification& n) {
        if (auto held = weak.lock()) {
            handler(n);
            // A screen is let go on the main thread, never on a posting worker.
            platform::RunLoop::main().perform([held = std::move(held)] {});
        }
    });
}
