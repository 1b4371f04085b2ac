#pragma once
// Room for pixels the main thread draws into all at once (the window's picture, or a translucent view's, 2.9 MB for
// the whole screen): fresh zeroed pages, advised onto the system's transparent huge pages where it has them, and made
// present by a worker (the kernel's prefault, which leaves the bytes as they are) ahead of the first drawing. The first
// drawing into fresh pages otherwise takes some 700 page faults, 12-30 ms in a paravirtualised guest; a drawing that
// comes before the worker is done takes the faults still left, never waiting for the worker. The pages go back on
// whichever of the two lets them go last.

#include <cstddef>
#include <functional>
#include <memory>

namespace platform::ui {

class PresentPixels {
public:
    explicit PresentPixels(size_t bytes);
    ~PresentPixels();
    PresentPixels(const PresentPixels&) = delete;
    PresentPixels& operator=(const PresentPixels&) = delete;

    // Null when the system gave no room.
    unsigned char* data() const { return m_data; }
    size_t size() const { return m_bytes; }
    // Runs `call` once the pages are present: on the worker as it is done, or at once when it is. Never when the
    // system gave no room.
    void whenPresent(std::function<void()> call);

private:
    struct Mapping;
    std::shared_ptr<Mapping> m_mapping;
    unsigned char* m_data = nullptr;
    size_t m_bytes = 0;
};

}  // namespace platform::ui
