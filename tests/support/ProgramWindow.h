#pragma once
// The corvina program in its window on the X server DISPLAY names, used as a person uses it:
// input only through the X server (xdotool moves the pointer and clicks or types; closing sends
// the window manager's close request), at the positions the program's own view dump gives. The
// program writes the dump when it gets SIGUSR2 (CORVINA_VIEW_DUMP, src/app/ViewDump.h). Its
// output goes to console.txt in the run's folder. Used by the desktop tests and the soak
// benchmark; no GoogleTest in here.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apptest {

// One view of the dump: its class, the part of it that shows (X window pixels) and its texts.
struct ShownView {
    int depth = 0;
    std::string cls;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> texts;
    // Whether one of its texts holds `text`.
    bool holds(std::string_view text) const;
};

struct WindowDump {
    uint64_t serial = 0;
    unsigned long window = 0;  // the X window
    std::string front;         // the class of the screen in front
    int64_t frames = 0;        // video frames the front screen drew
    int64_t lines = 0;         // lines given to the room's public panel so far
    std::vector<std::string> publicLines;
    std::vector<std::pair<std::string, double>> windows;  // class and level, bottom first
    std::vector<ShownView> views;                         // every window's, bottom window first
    std::string text;                                     // the dump as written

    static std::optional<WindowDump> parse(const std::string& text);
    // The topmost view of class `cls` (any class when empty) one of whose texts holds `text` (any
    // view when empty); null when none shows.
    const ShownView* find(std::string_view cls, std::string_view text = {}) const;
    // The topmost view of class `cls` (holding `text`, when given) inside a view of class
    // `container` (its subtree); null when none shows.
    const ShownView* inside(std::string_view container, std::string_view cls, std::string_view text = {}) const;
    // Whether a window of `cls` (an alert's, a toast's) shows a view of class `view`.
    bool shows(std::string_view view) const { return find(view) != nullptr; }
    // Whether a public line holds `text`.
    bool saidInPublic(std::string_view text) const;
    // The texts of `view` and of every view inside it, joined in order (a line drawn as one
    // label per character reads whole).
    std::string textWithin(const ShownView& view) const;
};

class ProgramWindow {
public:
    using Clock = std::chrono::steady_clock;

    ProgramWindow() = default;
    ~ProgramWindow();  // a program still running is killed
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Starts `program` with `arguments` and `env` over this environment (an empty value unsets),
    // its dump and output in `folder` (made); false with the reason when it cannot start.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& env, const std::filesystem::path& folder, std::string& error);
    pid_t pid() const { return m_pid; }
    // The program's output so far.
    std::string console() const;

    // A fresh dump, within `bound`; nullopt when the program did not write one.
    std::optional<WindowDump> dump(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Dumps until `holds` holds for one (that one), within `bound`; nullopt otherwise (the last
    // dump is kept in last()).
    std::optional<WindowDump> until(const std::function<bool(const WindowDump&)>& holds,
                                    std::chrono::milliseconds bound);
    const std::optional<WindowDump>& last() const { return m_last; }

    // A click at the middle of `view` through the X server.
    bool click(const ShownView& view);
    // Keys by their X names ("Escape", "Return", "BackSpace"), through the X server.
    bool keys(const std::vector<std::string>& names);
    // Types `text` (UTF-8) through the X server: ASCII as keys, every other character through
    // the input method by its code (GTK's simple input method: ctrl+shift+u, the hexadecimal
    // code, space), as a person without a Chinese keyboard layout enters it.
    bool type(const std::string& text);
    // Asks the window to close, as a window manager does (WM_DELETE_WINDOW); false once the
    // program ended.
    bool closeWindow();
    // The exit status once the program ended within `bound` (128 + n for signal n).
    std::optional<int> waitExit(std::chrono::milliseconds bound);

    // The program's resident memory (kB), threads and open files now (-1 when unknown).
    long residentKb() const;
    int threads() const;
    int openFiles() const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_dumpFile;
    pid_t m_pid = -1;
    int m_status = -1;
    uint64_t m_serial = 0;
    std::optional<WindowDump> m_last;
};

// Runs a tool to its end (argv[0] searched on PATH); whether it exited with 0.
bool runTool(const std::vector<std::string>& argv);

}  // namespace apptest
