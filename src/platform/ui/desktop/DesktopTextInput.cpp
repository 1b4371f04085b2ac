/*
 * Connects a GTK input method context to whichever text field or text view is first responder. Key
 * events come in through key(), and composed text returns through the commit and preedit signals,
 * perhaps later. The caret's place goes the other way, so that the candidate window can stand
 * beside it. The input is looked up afresh at each step rather than stored, because delegates can
 * move or end editing at any callback. m_changed tells the host that something may need drawing.
 */
#include "platform/ui/desktop/DesktopTextInput.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/text/Utf16.h"
#include "platform/ui/views/Responder.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace platform::ui {

// The context, both signal handlers and the observers hold or serve this object by raw pointer, so
// the destructor has to undo each of them.
DesktopTextInput::DesktopTextInput(GtkWidget* widget, std::function<void()> changed)
    : m_widget(widget), m_context(gtk_im_multicontext_new()), m_changed(std::move(changed)) {
    g_signal_connect(m_context, "commit", G_CALLBACK(&DesktopTextInput::onCommit), this);
    g_signal_connect(m_context, "preedit-changed", G_CALLBACK(&DesktopTextInput::onPreeditChanged), this);
    // The caret's place goes to the context as an input takes the keyboard and as its text
    // changes; an input that ends editing drops what was being composed for it.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {TextField::TextDidBeginEditingNotification, TextField::TextDidChangeNotification,
                             TextView::TextDidBeginEditingNotification, TextView::TextDidChangeNotification})
        center.addObserver(name, this, [this](const platform::Notification&) { placeCandidates(); });
    for (const char* name : {TextField::TextDidEndEditingNotification, TextView::TextDidEndEditingNotification})
        center.addObserver(name, this, [this](const platform::Notification&) { editingEnded(); });
}

DesktopTextInput::~DesktopTextInput() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // Disconnected before the reference is dropped: another holder could keep the context alive,
    // and its signals would then reach a destroyed object.
    g_signal_handlers_disconnect_by_data(m_context, this);
    gtk_im_context_set_client_window(m_context, nullptr);
    g_object_unref(m_context);
}

// The widget has a GDK window only once it is realized, so this cannot be done in the constructor.
void DesktopTextInput::realized() { gtk_im_context_set_client_window(m_context, gtk_widget_get_window(m_widget)); }

void DesktopTextInput::focusChanged(bool in) {
    if (in) {
        gtk_im_context_focus_in(m_context);
        placeCandidates();
    } else {
        gtk_im_context_focus_out(m_context);
    }
}

// The scale and offset turn the caret's points into widget pixels, so a change of either moves the
// caret and it is handed over again.
void DesktopTextInput::setPlacement(double pixelsPerPoint, Point offset) {
    m_pixelsPerPoint = pixelsPerPoint;
    m_offset = offset;
    placeCandidates();
}

void DesktopTextInput::editingEnded() {
    // What was composed for the input that let the keyboard go is dropped, not carried to the next.
    if (m_preedit.empty()) return;
    gtk_im_context_reset(m_context);
    // Cleared here as well, so that the result does not depend on the reset emitting
    // preedit-changed.
    m_preedit.clear();
    if (m_changed) m_changed();
}

View* DesktopTextInput::focused() {
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    if (dynamic_cast<TextField*>(view) != nullptr || dynamic_cast<TextView*>(view) != nullptr) return view;
    return nullptr;
}

Rect DesktopTextInput::caretRect(View& input) {
    std::string text;
    Font font = Font::systemFontOfSize(14);
    if (auto* field = dynamic_cast<TextField*>(&input)) {
        text = field->text();
        font = field->font();
    } else if (auto* view = dynamic_cast<TextView*>(&input)) {
        text = view->text();
        font = view->font();
    }
    const Rect box = input.convertRectToView(input.bounds(), nullptr);
    // The text starts 4 points in, and the caret stops 4 points short of the right edge. In a box
    // 200 wide at x 10, text 50 wide puts it at 64, while text 300 wide is held to 192 and puts it
    // at 206.
    const double width = std::min(TextMetrics::widthOf(text, font), std::max(0.0, box.width() - 8));
    const double height = font.lineHeight();
    return {box.x() + 4 + width, box.y() + (box.height() - height) / 2, 1, height};
}

// Feeds the text one code point at a time, so the delegate judges each by itself, and returns how
// many were taken: "1a2" into a text view whose delegate refuses "a" gives 2. Once no input has
// focus, the remaining characters are dropped.
size_t DesktopTextInput::insert(const std::string& text) {
    size_t accepted = 0;
    for (const Utf16::Char& c : Utf16::decode(text)) {
        const std::string one = text.substr(c.offset, c.size);
        View* input = focused();  // a delegate may end editing between characters
        bool ok = false;
        if (auto* field = dynamic_cast<TextField*>(input)) ok = field->insertText(one);
        if (auto* view = dynamic_cast<TextView*>(input)) ok = view->insertText(one);
        if (ok) ++accepted;
    }
    return accepted;
}

bool DesktopTextInput::key(GdkEventKey* event) {
    View* input = focused();
    if (input == nullptr) return false;
    // A password takes the keys as they are typed: no input method composes it (pinyin would turn
    // it into Chinese) nor shows it spelled out in its preedit or candidate window.
    if (auto* field = dynamic_cast<TextField*>(input); field != nullptr && field->isSecureTextEntry()) {
        if (event->type != GDK_KEY_PRESS) return false;
        if (pressSpecial(event->keyval)) return true;
        const gunichar c = gdk_keyval_to_unicode(event->keyval);
        // Keys that give no character yield 0 and fall under the first test. Control and Alt
        // combinations are left for the caller to handle.
        if (c < 0x20 || c == 0x7f || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return false;
        gchar utf8[8] = {};
        // g_unichar_to_utf8 returns the byte count and writes no terminator, so the string is
        // built from that length. The key counts as handled even if the delegate refuses the
        // character.
        insert(std::string(utf8, static_cast<size_t>(g_unichar_to_utf8(c, utf8))));
        if (m_changed) m_changed();
        return true;
    }
    placeCandidates();
    // The input method sees the key before pressSpecial does, so that Backspace and Return can act
    // on a composition instead of the text. Releases are passed to it too, but only a press can
    // edit.
    if (gtk_im_context_filter_keypress(m_context, event)) return true;
    return event->type == GDK_KEY_PRESS && pressSpecial(event->keyval);
}

// Answers true for these keys even when the delegate refuses the edit, so a refused Backspace does
// not go on to mean something else.
bool DesktopTextInput::pressSpecial(unsigned keyval) {
    View* input = focused();
    auto* field = dynamic_cast<TextField*>(input);
    auto* view = dynamic_cast<TextView*>(input);
    switch (keyval) {
        case GDK_KEY_BackSpace:
            if (field != nullptr) field->deleteBackward();
            if (view != nullptr) view->deleteBackward();
            return true;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            if (field != nullptr) field->pressReturn();
            if (view != nullptr) view->pressReturn();
            return true;
        default: return false;
    }
}

void DesktopTextInput::placeCandidates() {
    View* input = focused();
    if (input == nullptr) return;
    auto* field = dynamic_cast<TextField*>(input);
    const bool secret = field != nullptr && field->isSecureTextEntry();
    // Set on each call, because the same context serves password and plain inputs in turn.
    g_object_set(m_context, "input-purpose", secret ? GTK_INPUT_PURPOSE_PASSWORD : GTK_INPUT_PURPOSE_FREE_FORM,
                 nullptr);
    const Rect caret = caretRect(*input);
    const double scale = m_pixelsPerPoint;
    // With an offset of (100, 50) and 2 pixels per point, a caret at (14, 30) and 17 high becomes
    // (128, 110) and 34 high.
    GdkRectangle area{static_cast<int>(m_offset.x + caret.x() * scale),
                      static_cast<int>(m_offset.y + caret.y() * scale), 1, static_cast<int>(caret.height() * scale)};
    m_caretHanded = Rect(area.x, area.y, area.width, area.height);
    gtk_im_context_set_cursor_location(m_context, &area);
}

void DesktopTextInput::onCommit(GtkIMContext*, const char* text, void* self) {
    // An input method may commit long after the key (IBus answers over D-Bus): the host is told.
    auto* input = static_cast<DesktopTextInput*>(self);
    // Goes to the input focused now, which need not be the one that had the key.
    if (text != nullptr) insert(text);
    if (input->m_changed) input->m_changed();
}

void DesktopTextInput::onPreeditChanged(GtkIMContext* context, void* self) {
    auto* input = static_cast<DesktopTextInput*>(self);
    gchar* text = nullptr;
    gtk_im_context_get_preedit_string(context, &text, nullptr, nullptr);
    // Copied before the GTK string is freed. An empty string means that nothing is being composed.
    input->m_preedit = text != nullptr ? text : "";
    g_free(text);
    // Only a text field is given the marked text; for a text view the composition stays in
    // m_preedit.
    if (auto* field = dynamic_cast<TextField*>(focused())) field->setMarkedText(input->m_preedit);
    if (input->m_changed) input->m_changed();
}

}  // namespace platform::ui
