/*
 * Runs the editing life of a multi-line text input: taking the keyboard, changing the text and
 * giving the keyboard up. Typing and deleting both go through replaceText, which asks the delegate
 * before the change and reports after it. m_editing is kept apart from first responder status and
 * marks an editing whose end is still to be reported. Ranges count UTF-16 units, not bytes.
 */
#include "platform/ui/controls/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/Utf16.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<TextView> TextView::make(const Rect& frame) { return std::make_shared<TextView>(frame); }

// Lets the keyboard go directly rather than through endEditing, whose shared_from_this() would
// throw once the last owner is gone.
TextView::~TextView() {
    if (isFirstResponder()) {
        setFirstResponder(nullptr);
        Keyboard::hide(nullptr);
    }
}

Size TextView::contentSize() const {
    const Size s = TextMetrics::measure(m_text, m_font, {std::max(0.0, bounds().width() - 10), TextMetrics::kUnlimited},
                                        LineBreakMode::WordWrapping);
    // Empty text still counts as one line, so the height is never less than the line height plus
    // 16.
    return {bounds().width(), std::max(s.height, m_font.lineHeight()) + 16};
}

void TextView::setInputView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_inputView = std::move(view);
    if (isFirstResponder() && m_editing) Keyboard::show(this, Keyboard::kHeight, m_inputView);
}

bool TextView::becomeFirstResponder() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    // Focus moves only once the delegate has agreed, and did-begin is sent with the keyboard
    // already asked for.
    setFirstResponder(this);
    m_editing = true;
    Keyboard::show(this, Keyboard::kHeight, m_inputView);
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, self);
    return true;
}

bool TextView::resignFirstResponder() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!isFirstResponder()) return true;
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    endEditing(true);
    return true;
}

void TextView::endEditing(bool hideKeyboard) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto self = std::static_pointer_cast<View>(shared_from_this());
    if (isFirstResponder()) setFirstResponder(nullptr);
    // The flag falls before the callbacks, so a repeated or nested call stops here and one editing
    // reports one end.
    if (!m_editing) return;
    m_editing = false;
    if (hideKeyboard) Keyboard::hide(this);
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, self);
}

bool TextView::replaceText(Range range, const std::string& replacement) {
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // A trial run whose result is dropped: the delegate is not asked about a change that cannot be
    // made. The replacement is worked out again after its answer, since the delegate may have set
    // another text meanwhile.
    if (!Utf16::replace(m_text, range, replacement)) return false;
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement))
        return false;
    auto changed = Utf16::replace(m_text, range, replacement);
    if (!changed) return false;
    m_text = std::move(*changed);
    if (auto d = delegate()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, self);
    return true;
}

bool TextView::insertText(const std::string& text) {
    CORVINA_ASSERT_MAIN_THREAD();
    return replaceText({Utf16::length(m_text), 0}, text);
}

bool TextView::deleteBackward() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto chars = Utf16::decode(m_text);
    if (chars.empty()) return false;
    // A code point from 0x10000 up is a surrogate pair: "a" followed by an emoji is 3 units long,
    // so the range removed is {1, 2}.
    const size_t units = chars.back().codePoint >= 0x10000 ? 2 : 1;
    return replaceText({Utf16::length(m_text) - units, units}, "");
}

void TextView::touchesEnded(const Touches&) {
    if (m_editable) becomeFirstResponder();
}

void TextView::describeProperties(std::string& out) const {
    out += fmt::format(" text=\"{}\"", m_text);
    if (m_editing) out += " editing";
}

}  // namespace platform::ui
