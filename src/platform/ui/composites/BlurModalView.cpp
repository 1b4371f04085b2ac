/*
 * Builds a screen-sized dimming view that carries a centred content view with a close button on
 * its top-right corner, then attaches it to or detaches it from a parent. Both factories end in
 * build(), which creates the content and button that showInView() later positions. Whether the
 * view counts as visible is simply whether it has a superview. The close button and outside
 * callers share hide(), so the did-hide handler runs on either path.
 */
#include "platform/ui/composites/BlurModalView.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"

namespace platform::ui {

std::shared_ptr<BlurModalView> BlurModalView::makeWithTitleMessage(const std::string& title,
                                                                   const std::string& message) {
    constexpr double kWidth = 280, kPad = 12;
    auto box = View::make();
    box->setBackgroundColor(Color(0, 0, 0, 0.8));
    box->setCornerRadius(5);
    auto titleLabel = Label::make(Rect(kPad, kPad, kWidth - 2 * kPad, 22));
    titleLabel->setText(title);
    titleLabel->setFont(Font::boldSystemFontOfSize(17));
    titleLabel->setTextColor(Color::whiteColor());
    titleLabel->setTextAlignment(TextAlignment::Center);
    auto text = Label::make();
    text->setText(message);
    text->setFont(Font::systemFontOfSize(14));
    text->setTextColor(Color::whiteColor());
    text->setNumberOfLines(0);
    text->setLineBreakMode(LineBreakMode::WordWrapping);
    // The box height depends on the wrapped message, so the text is measured first, at 280 - 2 ×
    // 12 = 256 wide with no height limit.
    const Size fit = TextMetrics::measure(message, text->font(), {kWidth - 2 * kPad, TextMetrics::kUnlimited},
                                          LineBreakMode::WordWrapping);
    text->setFrame(Rect(kPad, kPad + 30, kWidth - 2 * kPad, fit.height));
    // A message 40 high gives 40 + 30 + 24 = 94: the 30 covers the title's 22 and a gap of 8.
    box->setFrame(Rect(0, 0, kWidth, fit.height + 30 + 2 * kPad));
    box->addSubview(titleLabel);
    box->addSubview(text);
    return makeWithView(box);
}

std::shared_ptr<BlurModalView> BlurModalView::makeWithView(const std::shared_ptr<View>& content) {
    auto view = std::make_shared<BlurModalView>(Screen::mainScreen().bounds());
    // Kept out of the constructor because weak_from_this() works only once a shared_ptr owns the
    // view.
    view->build(content);
    return view;
}

void BlurModalView::build(const std::shared_ptr<View>& content) {
    setBackgroundColor(Color(0, 0, 0, 0.3));
    m_content = content ? content : View::make();
    m_content->setCenter(bounds().center());
    addSubview(m_content);
    m_dismiss = Button::make(Rect(0, 0, 32, 32));
    m_dismiss->setTitleForState("×", ControlStates::Normal);
    const Rect f = m_content->frame();
    m_dismiss->setCenter({f.maxX(), f.minY()});
    // The view owns the button and its action, so a strong capture would be a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    m_dismiss->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto v = std::static_pointer_cast<BlurModalView>(weak.lock())) v->hide();
        },
        ControlEvent::TouchUpInside);
    // Going back (the desktop's Escape) closes the view as its close button does.
    m_dismiss->beWayBack();
    addSubview(m_dismiss);
}

void BlurModalView::show() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto window = Application::sharedApplication().keyWindow();
    showInView(window ? std::static_pointer_cast<View>(window) : Application::sharedApplication().alertWindow());
}

void BlurModalView::showInView(const std::shared_ptr<View>& parent) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!parent) return;
    // The parent may differ in size from the screen bounds used in build(), so content and button
    // are placed again.
    setFrame(parent->bounds());
    m_content->setCenter(bounds().center());
    const Rect f = m_content->frame();
    m_dismiss->setCenter({f.maxX(), f.minY()});
    parent->addSubview(shared_from_this());
}

void BlurModalView::hide() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!superview()) return;
    // Removal may drop the last other reference; this one keeps m_didHide valid for the call.
    auto self = shared_from_this();
    removeFromSuperview();
    if (m_didHide) m_didHide();
}

}  // namespace platform::ui
