#pragma once
// The keyboard of the desktop window into the focused text input (the first responder, a
// text field or a text view), through GTK's input-method context, so that an input method
// (IBus, fcitx) composes Chinese text: the context sees each key first; its committed text
// is inserted character by character through the input's delegate, as typing does; its
// preedit (the text being composed) is kept for the host to show at the input and is the
// focused field's marked text (its placeholder gives way). The context knows where the
// caret is from the moment an input takes the keyboard and whenever it moves (the text
// changed, the window was resized, a key came), so that an input method's candidate window
// opens beside it from the first key on; an input that ends editing drops what was being
// composed. A password field's keys go in as typed, past the context. Keys the context
// leaves alone: BackSpace deletes backward, Return and Enter press the input's return key.
// Main thread only.

#include "platform/ui/views/Geometry.h"

#include <functional>
#include <string>

typedef struct _GtkIMContext GtkIMContext;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;

namespace platform::ui {

class View;

class DesktopTextInput {
public:
    // `changed` runs whenever the input method changed what is shown: a commit or the preedit.
    DesktopTextInput(GtkWidget* widget, std::function<void()> changed);
    ~DesktopTextInput();
    DesktopTextInput(const DesktopTextInput&) = delete;
    DesktopTextInput& operator=(const DesktopTextInput&) = delete;

    // The window's GDK window exists now (the context needs it).
    void realized();
    void focusChanged(bool in);
    // How screen points map to the widget's pixels (for the candidate window's place).
    void setPlacement(double pixelsPerPoint, Point offset);
    // A key press or release; returns whether it was used.
    bool key(GdkEventKey* event);

    const std::string& preedit() const { return m_preedit; }
    // The caret's place last handed to the context, in the widget's pixels (empty before any).
    const Rect& caretHanded() const { return m_caretHanded; }
    // The focused input, if it is a text field or text view.
    static View* focused();
    // Where the input's text ends on the screen (points): the caret, for the preedit and for
    // the input method's candidate window.
    static Rect caretRect(View& input);

    // Inserts `text` into the focused input one character at a time; returns how many went in.
    static size_t insert(const std::string& text);

private:
    static void onCommit(GtkIMContext*, const char* text, void* self);
    static void onPreeditChanged(GtkIMContext*, void* self);
    bool pressSpecial(unsigned keyval);
    void placeCandidates();
    void editingEnded();

    GtkWidget* m_widget;
    GtkIMContext* m_context;
    std::function<void()> m_changed;
    std::string m_preedit;
    double m_pixelsPerPoint = 2;
    Point m_offset;
    Rect m_caretHanded;
};

}  // namespace platform::ui
