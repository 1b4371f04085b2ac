/*
 * Covers a window with a half-transparent view, centres the content in it and takes both away on
 * dismissal. Both animation flags are ignored, so the popup comes and goes at once.
 */
#include "platform/ui/composites/Popup.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"

namespace platform::ui {

std::shared_ptr<Popup> Popup::presentView(const std::shared_ptr<View>& content, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!content) return nullptr;
    auto window = Application::sharedApplication().keyWindow();
    if (!window) window = Application::sharedApplication().alertWindow();
    auto popup = std::make_shared<Popup>(window->bounds());
    popup->setBackgroundColor(Color::blackColor().colorWithAlphaComponent(0.5));
    popup->m_content = content;
    // In the popup's own coordinates, as the content becomes its subview. The content keeps its
    // size.
    content->setCenter(popup->bounds().center());
    popup->addSubview(content);
    window->addSubview(popup);
    return popup;
}

void Popup::dismissAnimated(bool, std::function<void()> completion) {
    CORVINA_ASSERT_MAIN_THREAD();
    removeFromSuperview();
    // Handed over once the popup is out of the window. No member is touched after the removal,
    // which may release the popup.
    if (completion) RunLoop::main().perform(std::move(completion));
}

}  // namespace platform::ui
