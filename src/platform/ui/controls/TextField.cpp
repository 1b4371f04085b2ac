/*
 * Runs the editing life of a one-line field: taking first responder and the keyboard, changing the
 * text, and giving both up. Typing and deleting meet in replaceText(), which asks the delegate;
 * losing the keyboard, by request or by takeover, ends in endEditing(). m_editing marks the span
 * between. Methods that call out first take a shared pointer to the field, so it must be owned by
 * one.
 */
#include "platform/ui/controls/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/Utf16.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<TextField> TextField::make(const Rect& frame) { return std::make_shared<TextField>(frame); }

// Does not go through endEditing(): shared_from_this() cannot be used during destruction, so the
// delegate and observers hear nothing.
TextField::~TextField() {
    if (isFirstResponder()) {
        setFirstResponder(nullptr);
        Keyboard::hide(nullptr);
    }
}

void TextField::setInputView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_inputView = std::move(view);
    if (isFirstResponder() && m_editing) Keyboard::show(this, Keyboard::kHeight, m_inputView);
}

bool TextField::becomeFirstResponder() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Keeps the field alive while the delegate, the actions and the observers run, as any of them
    // may drop it.
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    setFirstResponder(this);
    // Editing begins only if the field really became first responder.
    if (!isFirstResponder()) return false;
    // Set before the calls below, so they already see the field as editing.
    m_editing = true;
    Keyboard::show(this, Keyboard::kHeight, m_inputView);
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, std::static_pointer_cast<View>(self));
    return true;
}

bool TextField::resignFirstResponder() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!isFirstResponder()) return true;
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    endEditing(true);
    return true;
}

// Another responder has taken over: should-end is not asked, and the keyboard is left up for the
// newcomer.
void TextField::firstResponderTakenOver() { endEditing(false); }

void TextField::endEditing(bool hideKeyboard) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (isFirstResponder()) setFirstResponder(nullptr);
    // Since the flag is cleared before anyone is told, a repeated or nested call stops here and
    // did-end-editing is told once per editing session.
    if (!m_editing) return;
    m_editing = false;
    m_marked.clear();
    if (hideKeyboard) Keyboard::hide(this);
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, std::static_pointer_cast<View>(self));
}

bool TextField::replaceText(Range range, const std::string& replacement) {
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    // A trial run: a replacement that cannot be made returns false before the delegate is asked.
    // Its result is not stored, because the delegate may alter the text meanwhile.
    auto changed = Utf16::replace(m_text, range, replacement);
    if (!changed) return false;
    if (auto d = delegate();
        d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement))
        return false;
    // The delegate may have changed the text itself; apply to what is there now.
    if (auto again = Utf16::replace(m_text, range, replacement))
        m_text = std::move(*again);
    else
        return false;
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, std::static_pointer_cast<View>(self));
    return true;
}

bool TextField::insertText(const std::string& text) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An empty range at the end of the text, so nothing is replaced.
    return replaceText({Utf16::length(m_text), 0}, text);
}

bool TextField::deleteBackward() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto chars = Utf16::decode(m_text);
    if (chars.empty()) return false;
    // Ranges count UTF-16 units, and a code point from 0x10000 up takes two. For "a" followed by
    // U+1F600 the length is 3 and the range is {1, 2}, so the pair is removed whole.
    const size_t units = chars.back().codePoint >= 0x10000 ? 2 : 1;
    const size_t length = Utf16::length(m_text);
    return replaceText({length - units, units}, "");
}

void TextField::pressReturn() {
    auto self = shared_from_this();
    bool ok = true;
    if (auto d = delegate()) ok = d->textFieldShouldReturn(*this);
    // Without a delegate the event is sent; a delegate answering false holds it back. Neither case
    // ends editing here.
    if (ok) sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
}

bool TextField::isClearButtonShown() const {
    if (m_text.empty()) return false;
    switch (m_clearMode) {
        case ViewMode::Never: return false;
        case ViewMode::WhileEditing: return m_editing;
        case ViewMode::UnlessEditing: return !m_editing;
        case ViewMode::Always: return true;
    }
    return false;
}

bool TextField::tapClearButton() {
    if (!isClearButtonShown()) return false;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    // Clearing asks should-clear instead of should-change, but reports the change just as typing
    // does.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    m_text.clear();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, std::static_pointer_cast<View>(self));
    return true;
}

void TextField::touchesEnded(const Touches& touches) {
    // Read before the base class handles the lift, which may reset it. isEnabled() is asked
    // afterwards, so it reflects whatever that handling did.
    const bool inside = isTouchInside();
    Control::touchesEnded(touches);
    if (inside && isEnabled()) becomeFirstResponder();
}

std::vector<std::string> TextField::texts() const {
    if (isPlaceholderShown()) return {m_placeholder};
    return {m_text};
}

void TextField::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    // Only the length of a secure text is written out: "abc" gives text=<3 hidden>. Text being
    // composed is treated alike below.
    if (m_traits.secureTextEntry)
        out += fmt::format(" text=<{} hidden>", Utf16::length(m_text));
    else
        out += fmt::format(" text=\"{}\"", m_text);
    if (!m_placeholder.empty()) out += fmt::format(" placeholder=\"{}\"", m_placeholder);
    if (!m_marked.empty())
        out += m_traits.secureTextEntry ? fmt::format(" marked=<{} hidden>", Utf16::length(m_marked))
                                        : fmt::format(" marked=\"{}\"", m_marked);
    if (m_editing) out += " editing";
}

}  // namespace platform::ui
