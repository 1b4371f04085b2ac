/*
 * Finds keycodes with no symbol in the server's keyboard map, gives each a character's keysym, and
 * clears them again on destruction. Binding runs over an X connection of its own, while known()
 * asks GDK's keymap, which learns of the change later. A caller therefore constructs the object,
 * runs the loop until known() is true, and only then types.
 */
#include "BoundCharacters.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>

BoundCharacters::BoundCharacters(const std::vector<char32_t>& characters) : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr) return;
    int low = 0, high = 0, perKey = 0;
    XDisplayKeycodes(m_display, &low, &high);
    KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(low), high - low + 1, &perKey);
    auto unused = [&](int code) {
        for (int i = 0; i < perKey; ++i)
            if (map[(code - low) * perKey + i] != NoSymbol) return false;
        return true;
    };
    for (int code = high; code >= low && m_codes.size() < characters.size(); --code)
        if (unused(code)) m_codes.push_back(code);
    XFree(map);
    // Goes by the keycodes found, which may be fewer than the characters; the rest stay unbound.
    for (size_t i = 0; i < m_codes.size(); ++i) bind(m_codes[i], gdk_unicode_to_keyval(characters[i]));
}

BoundCharacters::~BoundCharacters() {
    if (m_display == nullptr) return;
    for (int code : m_codes) bind(code, NoSymbol);
    XCloseDisplay(m_display);
}

bool BoundCharacters::known(const std::vector<char32_t>& characters) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    for (char32_t c : characters) {
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        const bool found =
            gdk_keymap_get_entries_for_keyval(keymap, gdk_unicode_to_keyval(c), &keys, &count) && count > 0;
        g_free(keys);
        if (!found) return false;
    }
    return true;
}

void BoundCharacters::bind(int code, unsigned long symbol) {
    KeySym keysym = symbol;
    XChangeKeyboardMapping(m_display, code, 1, &keysym, 1);
    // Waits until the server has processed the change, which would otherwise sit in the output
    // buffer.
    XSync(m_display, False);
}
