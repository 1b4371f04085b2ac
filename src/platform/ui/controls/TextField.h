#pragma once
// A one-line text input. Taking the keyboard asks the delegate (should begin), makes the
// field first responder and brings the keyboard up; every change typed asks the delegate
// (should change characters in range, in UTF-16 units, with the replacement) and, when
// allowed, sends editing-changed and posts "UITextFieldTextDidChangeNotification". The
// Return key asks should-return and sends did-end-on-exit; giving the keyboard up tells
// did-end-editing. Text set from code asks nobody.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/TextFieldDelegate.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextInputTraits.h"
#include "platform/ui/text/TextMetrics.h"

namespace platform::ui {

class TextField : public Control {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    enum class BorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
    enum class ViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

    static std::shared_ptr<TextField> make(const Rect& frame = {});
    explicit TextField(const Rect& frame = {}) : Control(frame) {}
    ~TextField() override;

    const std::string& text() const { return m_text; }
    void setText(std::string text) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_text = std::move(text);
    }
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_placeholder = std::move(placeholder);
    }
    // The text an input method is composing at the caret (its preedit), not yet part of the text:
    // kept only while editing (set outside it, it is dropped), cleared when editing ends.
    const std::string& markedText() const { return m_marked; }
    void setMarkedText(std::string text) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_marked = m_editing ? std::move(text) : std::string();
    }
    // The placeholder shows while there is no text, typed or being composed.
    bool isPlaceholderShown() const { return m_text.empty() && m_marked.empty(); }
    const Font& font() const { return m_font; }
    void setFont(const Font& font) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_font = font;
    }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_textColor = color;
    }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_alignment = alignment;
    }
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_border = style;
    }
    ViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ViewMode mode) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_clearMode = mode;
    }
    bool isSecureTextEntry() const { return m_traits.secureTextEntry; }
    void setSecureTextEntry(bool secure) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.secureTextEntry = secure;
    }
    KeyboardType keyboardType() const { return m_traits.keyboardType; }
    void setKeyboardType(KeyboardType type) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.keyboardType = type;
    }
    ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.returnKeyType = type;
    }
    void setAutocorrection(bool on) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.autocorrection = on;
    }
    void setAutocapitalization(int type) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.autocapitalization = type;
    }
    // A view shown instead of the keyboard; its height is the keyboard's.
    const std::shared_ptr<View>& inputView() const { return m_inputView; }
    // While editing, the new input view (or the keyboard) shows at once.
    void setInputView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View> view) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_leftView = std::move(view);
    }
    void setLeftViewMode(ViewMode mode) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_leftViewMode = mode;
    }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // What the keyboard does (and what tests call): each goes through the delegate.
    // Typing inserts at the end of the text; returns whether the change was made.
    bool insertText(const std::string& text);
    bool replaceText(Range range, const std::string& replacement);
    bool deleteBackward();
    void pressReturn();
    // The clear button (only while it is shown).
    bool tapClearButton();
    bool isClearButtonShown() const;

    // A tap takes the keyboard.
    void touchesEnded(const Touches& touches) override;
    std::string className() const override { return "TextField"; }
    std::vector<std::string> texts() const override;

protected:
    void describeProperties(std::string& out) const override;
    void firstResponderTakenOver() override;

private:
    void endEditing(bool hideKeyboard);

    std::string m_text;
    std::string m_placeholder;
    std::string m_marked;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::blackColor();
    TextAlignment m_alignment = TextAlignment::Left;
    BorderStyle m_border = BorderStyle::None;
    ViewMode m_clearMode = ViewMode::Never;
    ViewMode m_leftViewMode = ViewMode::Never;
    TextInputTraits m_traits;
    std::shared_ptr<View> m_inputView;
    std::shared_ptr<View> m_leftView;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing = false;
};

}  // namespace platform::ui
