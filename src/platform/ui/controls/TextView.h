#pragma once
// A multi-line text input. Like the text field: should-begin, should-change(range,
// replacement) for every typed change, did-change and
// "UITextViewTextDidChangeNotification" after it, did-end when the keyboard goes. Return
// types a "\n" (through should-change, where the screens catch it). The content height
// is the text wrapped by word in the width less 10 points, plus 16; the text view scrolls
// over it as any scroll view does.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TextViewDelegate.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextInputTraits.h"
#include "platform/ui/text/TextMetrics.h"

namespace platform::ui {

class TextView : public ScrollView {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

    static std::shared_ptr<TextView> make(const Rect& frame = {});
    explicit TextView(const Rect& frame = {}) : ScrollView(frame) {}
    ~TextView() override;

    const std::string& text() const { return m_text; }
    void setText(std::string text) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_text = std::move(text);
    }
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
    void setTextAlignment(TextAlignment a) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_alignment = a;
    }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_editable = editable;
    }
    ReturnKeyType returnKeyType() const { return m_traits.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.returnKeyType = t;
    }
    KeyboardType keyboardType() const { return m_traits.keyboardType; }
    void setKeyboardType(KeyboardType t) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_traits.keyboardType = t;
    }
    const std::shared_ptr<View>& inputView() const { return m_inputView; }
    // While editing, the new input view (or the keyboard) shows at once.
    void setInputView(std::shared_ptr<View> view);
    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TextViewDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
        ScrollView::setDelegate(d);
    }
    // The text wrapped by word in the width less 10 points, plus 16.
    Size contentSize() const override;

    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool insertText(const std::string& text);
    bool replaceText(Range range, const std::string& replacement);
    bool deleteBackward();
    void pressReturn() { insertText("\n"); }

    void touchesEnded(const Touches& touches) override;
    std::string className() const override { return "TextView"; }
    std::vector<std::string> texts() const override { return {m_text}; }

protected:
    void describeProperties(std::string& out) const override;
    void firstResponderTakenOver() override { endEditing(false); }

private:
    void endEditing(bool hideKeyboard);
    std::string m_text;
    Font m_font = Font::systemFontOfSize(12);
    Color m_textColor = Color::blackColor();
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_editing = false;
    TextInputTraits m_traits;
    std::shared_ptr<View> m_inputView;
    std::weak_ptr<TextViewDelegate> m_delegate;
};

}  // namespace platform::ui
