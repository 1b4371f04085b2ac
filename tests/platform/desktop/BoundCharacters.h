#pragma once
// Characters the X keymap lacks, bound to spare keycodes while the object lives. xdotool types a
// character missing from the keymap by binding a spare key for the moment of its press and
// unbinding it right after; GDK reads the keymap from the server only when it translates the
// key, so a window that gets to the press late finds the key unbound and the character is
// lost. Bound for good, the characters are in the keymap xdotool reads and it just presses them.

#include <vector>

typedef struct _XDisplay Display;

class BoundCharacters {
public:
    // Binds one spare keycode to each character (fewer when the keymap has too few spare).
    explicit BoundCharacters(const std::vector<char32_t>& characters);
    ~BoundCharacters();
    BoundCharacters(const BoundCharacters&) = delete;
    BoundCharacters& operator=(const BoundCharacters&) = delete;

    // Every character has its key in the keymap this process's GDK reads: the mapping change
    // has come through GDK's own connection (the run loop serves it).
    static bool known(const std::vector<char32_t>& characters);

private:
    void bind(int code, unsigned long symbol);

    Display* m_display;
    std::vector<int> m_codes;
};
