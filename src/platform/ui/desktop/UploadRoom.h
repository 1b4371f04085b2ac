#pragma once
// Room for the window's pictures on their way to the X server, ready before the first, and free again when the
// server is done with them.
//
// Cairo puts a picture onto an X window through memory it shares with the server, taken from a pool it keeps for
// the display. A picture's room is free again once cairo has read a word from the server sent after it took the
// picture (any event will do); until then the next picture takes other room, and a pool with nothing taken from it
// is given back. A picture the size of the window (the window's whole picture at its first frame, at an expose, a
// web page's first showing) then takes fresh shared memory, and each of its some 700 pages faults on the main
// thread as the picture is copied in: 10-16 ms in this paravirtualised guest.
//
// The room holds a small picture from the pool for as long as it lives, so that the pool stays. Two pictures the
// size of the window are taken from the same pool at once, which makes the pool, and given back on the main thread
// once a worker has made all of the pool's pages present (it takes their faults): cairo makes a pool room for eight
// pictures the size of its first, so that a third picture of the window's size, or the smaller pictures of a part
// of the window drawn again, go into pages already there as well as the first two. That costs the pool's shared
// memory (32 MB at 640 × 1136), kept while the window lives. Where the system cannot make pages present without
// writing them, the worker writes the two pictures instead, and only their pages are there. After pictures were sent,
// the window sends itself an event through the server (GDK reads it and lets it go), so that cairo learns without
// waiting that their room is free. Until the worker is done, pictures go as they would without the room (never waiting
// for it). The window's word coming back also tells that the server has taken the pictures sent before it in: while as
// many pictures as the room holds are not yet taken in (a server falling behind), the window is busy and draws no new
// one, which would take fresh shared memory. Without shared memory (no X, a remote display) the room does nothing.
// Main thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

typedef struct _GdkWindow GdkWindow;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

class UploadRoom {
public:
    // Room beside `window` (realized) for pictures of `width` × `height` pixels. `whenReady` runs on the main
    // thread once the worker's pages are back in the pool (tests).
    UploadRoom(GdkWindow* window, int width, int height, std::function<void()> whenReady = {});
    ~UploadRoom();
    UploadRoom(const UploadRoom&) = delete;
    UploadRoom& operator=(const UploadRoom&) = delete;

    // Whether the pages written through are back in the pool for the next picture.
    bool isReady() const;
    // Pictures went to the display in this turn (the window was drawn): once GLib's dispatch of it is over (GDK's
    // own copies sent too), the window's event is sent after them.
    void sent();
    // Whether as many pictures as the room holds are still on their way into the server (its word for the oldest
    // not back for less than a quarter of a second: a server that does not answer does not hold the window up).
    bool busy() const;
    // Pictures sent that the server has not yet been heard to take in.
    uint64_t picturesOnTheirWay() const { return m_pictures - m_takenIn; }

private:
    static int sendWord(void* self);
    struct Filter;  // hears the word come back

    struct State;
    cairo_surface_t* m_keeper = nullptr;  // holds the pool
    std::shared_ptr<State> m_state;
    void* m_display = nullptr;       // the X display, with shared memory
    unsigned long m_window = 0;      // the X window the event goes to
    unsigned long m_word = 0;        // the event's type
    unsigned m_pending = 0;          // the GLib source that sends it
    GdkWindow* m_watched = nullptr;  // where the word comes back (held)
    // Pictures sent, and those the server has taken in; for each word on its way, the pictures sent before it and
    // when it went.
    uint64_t m_pictures = 0;
    uint64_t m_takenIn = 0;
    std::deque<std::pair<uint64_t, std::chrono::steady_clock::time_point>> m_words;
};

}  // namespace platform::ui
