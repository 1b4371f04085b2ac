#include "shell/bars/SlidingRoomBar.h"

#include "platform/foundation/NotificationCenter.h"

#include <fmt/format.h>

#include <memory>
#include <string>

using namespace platform::ui;

SlidingRoomBar::SlidingRoomBar(const Rect& frame) : View(frame) {
    const Rect f = frame;
    m_showCP = {f.origin.x + f.size.width / 2, f.origin.y - f.size.height / 2};
    m_hiddenCP = {f.origin.x + f.size.width / 2, f.origin.y + 2 * f.size.height};
    setCenter(m_hiddenCP);
    setBackgroundColor(Color::colorWithWhiteAlpha(0.3, 0.8));
}

void SlidingRoomBar::slideIn() {
    if (m_isHidden) moveTo(m_showCP, kShowSeconds, false);
}

void SlidingRoomBar::moveTo(Point centre, double seconds, bool hidden) {
    std::weak_ptr<View> weak = shared_from_this();
    View::animateWithDurationAnimations(seconds, [weak, centre] {
        if (auto bar = weak.lock()) bar->setCenter(centre);
    });
    m_isHidden = hidden;
    if (hidden) m_roomID = 0;
}

void SlidingRoomBar::postRoom(const char* name) const {
    platform::NotificationCenter::defaultCenter().post(name, fmt::format("{}", m_roomID));
}
