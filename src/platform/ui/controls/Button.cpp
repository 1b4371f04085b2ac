/*
 * Looks up a button's title, colour and images by control state and copies the results into a
 * label and an image view. The title, colour and image setters, and the stateChanged hook of
 * Control, all lead to refresh(), which creates either subview when it first has something to
 * show. Measuring reads the current title and image straight from the maps, while layout works
 * from what refresh() last put in the subviews.
 */
#include "platform/ui/controls/Button.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>

#include <iterator>

namespace platform::ui {

std::shared_ptr<Button> Button::buttonWithType(Type type) { return std::make_shared<Button>(Rect{}, type); }

std::shared_ptr<Button> Button::make(const Rect& frame) { return std::make_shared<Button>(frame); }

// Seeds the normal title colour, which colour lookups fall back to: white for a custom button,
// blue for the other types. No subview is made here.
Button::Button(const Rect& frame, Type type) : Control(frame), m_type(type) {
    if (type != Type::Custom)
        m_titleColors[ControlStates::Normal] = Color(0, 122 / 255.0, 1, 1);
    else
        m_titleColors[ControlStates::Normal] = Color::whiteColor();
}

template <typename T>
const T* Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
    // The exact combination is tried first. Selected with highlighted is 4 | 1 = 5, tried as 5, 4,
    // 1 and then 0; selected with disabled is 6, tried as 6 and then 0. A stored empty title or
    // null image counts as a value and stops the search.
    auto it = values.find(state);
    if (it != values.end()) return &it->second;
    // Highlighted while selected falls back to selected, then to highlighted.
    if ((state & ControlStates::Selected) && (state & ControlStates::Highlighted)) {
        if ((it = values.find(ControlStates::Selected)) != values.end()) return &it->second;
        if ((it = values.find(ControlStates::Highlighted)) != values.end()) return &it->second;
    }
    if ((it = values.find(ControlStates::Normal)) != values.end()) return &it->second;
    return nullptr;
}

void Button::setTitleForState(std::string title, ControlState state) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_titles[state] = std::move(title);
    refresh();
}

std::string Button::titleForState(ControlState state) const {
    const std::string* t = lookup(m_titles, state);
    return t ? *t : std::string();
}

void Button::setTitleColorForState(const Color& color, ControlState state) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_titleColors[state] = color;
    refresh();
}

Color Button::titleColorForState(ControlState state) const {
    const Color* c = lookup(m_titleColors, state);
    return c ? *c : Color::whiteColor();
}

void Button::setImageForState(std::shared_ptr<Image> image, ControlState state) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_images[state] = std::move(image);
    refresh();
}

std::shared_ptr<Image> Button::imageForState(ControlState state) const {
    const auto* i = lookup(m_images, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImageForState(std::shared_ptr<Image> image, ControlState state) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_backgrounds[state] = std::move(image);
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
    const auto* i = lookup(m_backgrounds, state);
    return i ? *i : nullptr;
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!m_titleLabel) {
        // The member is set before refresh() runs below, so the nested call finds a label and does
        // not come back here.
        m_titleLabel = Label::make();
        m_titleLabel->setFont(Font::systemFontOfSize(15));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        addSubview(m_titleLabel);
        refresh();
    }
    return m_titleLabel;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!m_imageView) {
        m_imageView = ImageView::make();
        insertSubviewAtIndex(m_imageView, 0);
        refresh();
    }
    return m_imageView;
}

void Button::stateChanged() { refresh(); }

void Button::refresh() {
    const std::string title = currentTitle();
    // A label already made is kept when the title becomes empty; it is given the empty text
    // instead.
    if (!m_titleLabel && !title.empty()) titleLabel();
    if (m_titleLabel) {
        m_titleLabel->setText(title);
        m_titleLabel->setTextColor(currentTitleColor());
    }
    auto image = currentImage();
    if (!m_imageView && image) imageView();
    if (m_imageView) m_imageView->setImage(image);
    setNeedsLayout();
}

// The proposed size is ignored. A 40 by 18 title with side insets of 5, beside a 20 by 24 image,
// inside content insets of 10, gives 50 + 20 + 20 = 90 wide and 24 + 20 = 44 high.
Size Button::sizeThatFits(Size) const {
    double w = 0, h = 0;
    const std::string title = currentTitle();
    if (!title.empty()) {
        const Font font = m_titleLabel ? m_titleLabel->font() : Font::systemFontOfSize(15);
        const Size t = TextMetrics::sizeWithFont(title, font);
        w += t.width + m_titleInsets.left + m_titleInsets.right;
        h = std::max(h, t.height);
    }
    if (auto i = currentImage()) {
        w += i->size().width;
        h = std::max(h, i->size().height);
    }
    return {w + m_contentInsets.left + m_contentInsets.right, h + m_contentInsets.top + m_contentInsets.bottom};
}

void Button::layoutSubviews() {
    const Rect content = m_contentInsets.inset(bounds());
    double imageWidth = 0;
    if (m_imageView && m_imageView->image()) {
        const Size s = m_imageView->image()->size();
        imageWidth = s.width;
        // With a title the image sits at the left edge of the content; alone it is centred.
        const bool titled = m_titleLabel && !m_titleLabel->text().empty();
        const Rect f = titled ? Rect(content.x(), content.midY() - s.height / 2, s.width, s.height)
                              : Rect(content.midX() - s.width / 2, content.midY() - s.height / 2, s.width, s.height);
        m_imageView->setFrame(m_imageInsets.inset(f));
    }
    if (m_titleLabel) {
        Rect f = content;
        // The title gets what the image leaves: in content 100 wide, a 20 wide image moves it
        // right by 20 and leaves 80.
        f.origin.x += imageWidth;
        f.size.width -= imageWidth;
        m_titleLabel->setFrame(m_titleInsets.inset(f));
    }
}

std::vector<std::string> Button::texts() const {
    std::vector<std::string> out;
    if (auto t = currentTitle(); !t.empty()) out.push_back(t);
    return out;
}

void Button::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    if (auto t = currentTitle(); !t.empty()) fmt::format_to(std::back_inserter(out), " title=\"{}\"", t);
    if (auto i = currentBackgroundImage()) {
        out += " background=";
        out += i->describe();
    }
}

}  // namespace platform::ui
