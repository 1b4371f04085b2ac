#pragma once
// A search field with a prompt, a placeholder and an optional cancel button. Typing goes
// through the delegate (should change, then text did change); the keyboard's Search key
// tells search-button-clicked.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/TextField.h"

namespace platform::ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar& /*bar*/) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& /*bar*/) {}
    virtual void searchBarTextDidEndEditing(SearchBar& /*bar*/) {}
    virtual bool searchBarShouldChangeTextInRangeReplacementText(SearchBar& /*bar*/, Range /*range*/,
                                                                 const std::string& /*text*/) {
        return true;
    }
    virtual void searchBarTextDidChange(SearchBar& /*bar*/, const std::string& /*text*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar& /*bar*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar& /*bar*/) {}
};

class SearchBar : public View {
public:
    static std::shared_ptr<SearchBar> make(const Rect& frame = {});
    explicit SearchBar(const Rect& frame = {}) : View(frame) {}

    std::string text() const;
    void setText(std::string text);
    std::string placeholder() const;
    void setPlaceholder(std::string placeholder);
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_prompt = std::move(prompt);
    }
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool shows, bool /*animated*/ = false) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_showsCancel = shows;
    }
    std::shared_ptr<SearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SearchBarDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    // The field inside (made on first use).
    std::shared_ptr<TextField> textField();
    bool becomeFirstResponder() override {
        CORVINA_ASSERT_MAIN_THREAD();
        return textField()->becomeFirstResponder();
    }
    bool resignFirstResponder() override {
        CORVINA_ASSERT_MAIN_THREAD();
        return textField()->resignFirstResponder();
    }
    bool isFirstResponderInside() const { return m_field && m_field->isFirstResponder(); }
    void pressSearch() { textField()->pressReturn(); }
    // Only while the cancel button shows.
    bool tapCancelButton();

    std::string className() const override { return "SearchBar"; }
    std::vector<std::string> texts() const override { return {text(), m_prompt}; }

protected:
    void describeProperties(std::string& out) const override;

private:
    struct FieldDelegate;
    std::shared_ptr<TextField> m_field;
    std::shared_ptr<FieldDelegate> m_fieldDelegate;
    std::string m_prompt;
    bool m_showsCancel = false;
    std::weak_ptr<SearchBarDelegate> m_delegate;
};

}  // namespace platform::ui
