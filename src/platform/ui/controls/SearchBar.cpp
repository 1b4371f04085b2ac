/*
 * Joins a search bar to the text field inside it: what the field reports to its own delegate, and
 * its editing-changed action, is passed on to the bar's delegate with the bar as sender. The
 * field, its adapter and the action are set up together the first time textField() runs. The bar
 * owns the field and the adapter, and they point back to it weakly.
 */
#include "platform/ui/controls/SearchBar.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>

namespace platform::ui {

// Adapter between the two delegate interfaces. Each callback locks the bar first, so the reference
// handed on stays valid even if the delegate lets go of the bar.
struct SearchBar::FieldDelegate : TextFieldDelegate {
    std::weak_ptr<View> bar;
    SearchBar* get() const { return static_cast<SearchBar*>(bar.lock().get()); }
    std::shared_ptr<SearchBarDelegate> outer() const {
        auto b = bar.lock();
        return b ? static_cast<SearchBar*>(b.get())->delegate() : nullptr;
    }
    bool textFieldShouldBeginEditing(TextField&) override {
        auto b = bar.lock();
        auto d = outer();
        // With the bar gone or no delegate set, editing is allowed.
        return !b || !d || d->searchBarShouldBeginEditing(*static_cast<SearchBar*>(b.get()));
    }
    void textFieldDidBeginEditing(TextField&) override {
        auto b = bar.lock();
        if (auto d = outer(); b && d) d->searchBarTextDidBeginEditing(*static_cast<SearchBar*>(b.get()));
    }
    void textFieldDidEndEditing(TextField&) override {
        auto b = bar.lock();
        if (auto d = outer(); b && d) d->searchBarTextDidEndEditing(*static_cast<SearchBar*>(b.get()));
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range r, const std::string& s) override {
        auto b = bar.lock();
        auto d = outer();
        return !b || !d || d->searchBarShouldChangeTextInRangeReplacementText(*static_cast<SearchBar*>(b.get()), r, s);
    }
    bool textFieldShouldReturn(TextField&) override {
        auto b = bar.lock();
        if (auto d = outer(); b && d) d->searchBarSearchButtonClicked(*static_cast<SearchBar*>(b.get()));
        // False makes TextField::pressReturn() skip did-end-on-exit.
        return false;
    }
};

std::shared_ptr<SearchBar> SearchBar::make(const Rect& frame) { return std::make_shared<SearchBar>(frame); }

std::shared_ptr<TextField> SearchBar::textField() {
    if (!m_field) {
        m_field = TextField::make(bounds().insetBy(8, 8));
        m_field->setReturnKeyType(ReturnKeyType::Search);
        // The field keeps its delegate weakly, so this member is what keeps the adapter alive.
        m_fieldDelegate = std::make_shared<FieldDelegate>();
        m_fieldDelegate->bar = weak_from_this();
        m_field->setDelegate(m_fieldDelegate);
        // A strong capture would close an ownership cycle from bar to field to action and back.
        std::weak_ptr<View> weak = weak_from_this();
        m_field->addAction(
            [weak](const std::shared_ptr<Control>&) {
                auto b = std::static_pointer_cast<SearchBar>(weak.lock());
                if (!b) return;
                // The field stores its text before sending editing-changed, so text() is already
                // the new one.
                if (auto d = b->delegate()) d->searchBarTextDidChange(*b, b->text());
            },
            ControlEvent::EditingChanged);
        addSubview(m_field);
    }
    return m_field;
}

// Reading does not make the field; without one the text is empty.
std::string SearchBar::text() const { return m_field ? m_field->text() : std::string(); }
void SearchBar::setText(std::string text) {
    CORVINA_ASSERT_MAIN_THREAD();
    textField()->setText(std::move(text));
}
std::string SearchBar::placeholder() const { return m_field ? m_field->placeholder() : std::string(); }
void SearchBar::setPlaceholder(std::string placeholder) {
    CORVINA_ASSERT_MAIN_THREAD();
    textField()->setPlaceholder(std::move(placeholder));
}

bool SearchBar::tapCancelButton() {
    if (!m_showsCancel) return false;
    // Keeps the bar alive should the delegate drop its last owner during the call.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
    return true;
}

void SearchBar::describeProperties(std::string& out) const {
    if (!m_prompt.empty()) out += fmt::format(" prompt=\"{}\"", m_prompt);
    if (m_showsCancel) out += " cancel";
}

}  // namespace platform::ui
