/*
 * Starts a program as a child process, reads the state of its window from a text dump the program
 * writes, and sends it input through xdotool and Xlib. dump() signals the child, parses the file
 * into a WindowDump and keeps it; click() and closeWindow() take the X window from that kept dump
 * and return false until there is one. start() comes first, since it sets the pid that the other
 * methods use. An exit status of 0 or more marks the child as reaped, and from then on its pid is
 * neither signalled nor waited for.
 */
#include "support/ProgramWindow.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace apptest {

namespace {

namespace fs = std::filesystem;

// Between two looks at the program.
constexpr auto kPause = std::chrono::milliseconds(100);

// A file that cannot be opened gives an empty string, which parse() turns into nullopt, so dump()
// just looks again on its next round.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The quoted texts at the end of a view line ("a" "b\"c"), unescaped.
std::vector<std::string> quotedTexts(std::string_view rest) {
    std::vector<std::string> texts;
    size_t i = 0;
    while ((i = rest.find('"', i)) != std::string_view::npos) {
        std::string text;
        for (++i; i < rest.size() && rest[i] != '"'; ++i) {
            // An escaped quote is consumed here, so the loop's test never takes it for the end of
            // the text. Written as x\ny, a text becomes x, a line break and y; after any other
            // backslash the next character is kept as it stands.
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                ++i;
                text += rest[i] == 'n' ? '\n' : rest[i];
            } else {
                text += rest[i];
            }
        }
        // Past the closing quote, or the next find() would take it for an opening one. When the
        // closing quote is missing, i ends beyond the line and find() returns npos.
        ++i;
        texts.push_back(std::move(text));
    }
    return texts;
}

// Returns the pid, which the caller must reap, or -1. The argument and environment arrays point
// into the caller's strings, so these must stay unchanged until posix_spawnp returns.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& envText, const fs::path& output) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // File actions run in the order they were added: standard output is already the file when
        // standard error is made a copy of it. The other way round, errors would go to the
        // caller's output.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // The signals a shell would give a child.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    // An exec keeps blocked and ignored signals, so the child would inherit the caller's. The mask
    // and the default set above count only when these two flags are set.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return failed == 0 ? pid : -1;
}

std::vector<std::string> currentEnvironment(const std::map<std::string, std::string>& over) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Split at the first equals sign, so a value may contain more of them: A=b=c gives the
        // name A and the value b=c.
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : over) {
        if (value.empty())
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> text;
    for (const auto& [name, value] : vars) text.push_back(name + "=" + value);
    return text;
}

}  // namespace

// An empty `text` matches a view that has at least one text; a view without texts never matches.
bool ShownView::holds(std::string_view text) const {
    for (const auto& t : texts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

std::optional<WindowDump> WindowDump::parse(const std::string& text) {
    WindowDump dump;
    dump.text = text;
    std::istringstream in(text);
    std::string line;
    bool headed = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "dump") {
            words >> dump.serial;
            headed = true;
        } else if (first == "window") {
            words >> dump.window;
        } else if (first == "front") {
            words >> dump.front;
        } else if (first == "room") {
            std::string name;
            // `name` only swallows the label before each number.
            words >> name >> dump.frames >> name >> dump.lines;
        } else if (first == "public") {
            const auto texts = quotedTexts(line);
            if (!texts.empty()) dump.publicLines.push_back(texts.front());
        } else if (first == "W") {
            std::string cls, level;
            double value = 0;
            words >> cls >> level >> value;
            dump.windows.emplace_back(cls, value);
        } else if (!first.empty() && line.front() == ' ') {
            ShownView view;
            // Two spaces make one level: a line indented by four has depth 2. inside() and
            // textWithin() find subtrees by this number alone.
            view.depth = static_cast<int>(line.find_first_not_of(' ') / 2);
            view.cls = first;
            words >> view.x >> view.y >> view.width >> view.height;
            // A line without four whole numbers after the class is dropped, so that no view has a
            // half-read position.
            if (!words) continue;
            std::string rest;
            std::getline(words, rest);
            view.texts = quotedTexts(rest);
            dump.views.push_back(std::move(view));
        }
    }
    if (!headed) return std::nullopt;
    return dump;
}

const ShownView* WindowDump::find(std::string_view cls, std::string_view text) const {
    // Views are stored bottom window first, so the first match from the end is the topmost. The
    // pointer leads into this dump's `views` and is valid only as long as they are.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((cls.empty() || it->cls == cls) && (text.empty() || it->holds(text))) return &*it;
    return nullptr;
}

const ShownView* WindowDump::inside(std::string_view container, std::string_view cls, std::string_view text) const {
    const ShownView* found = nullptr;
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i].cls != container) continue;
        // A view's subtree is the run of deeper lines right after it. With depths 1, 2, 3, 1 and
        // the container first, the second and third are looked at and the fourth ends the run.
        // Later matches replace earlier ones, which leaves the topmost.
        for (size_t k = i + 1; k < views.size() && views[k].depth > views[i].depth; ++k)
            if (views[k].cls == cls && (text.empty() || views[k].holds(text))) found = &views[k];
    }
    return found;
}

std::string WindowDump::textWithin(const ShownView& view) const {
    std::string text;
    // The index comes from the address, so `view` must be an element of this dump's own `views`,
    // not a copy or another dump's view.
    const size_t at = static_cast<size_t>(&view - views.data());
    for (size_t i = at; i < views.size() && (i == at || views[i].depth > view.depth); ++i)
        for (const auto& t : views[i].texts) text += t;
    return text;
}

bool WindowDump::saidInPublic(std::string_view text) const {
    for (const auto& line : publicLines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

ProgramWindow::~ProgramWindow() {
    // Once the status is known the child has been reaped and its number may belong to another
    // process, so it must not be killed. Otherwise the wait after SIGKILL keeps it from staying a
    // zombie.
    if (m_pid > 0 && m_status < 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ProgramWindow::start(const fs::path& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& env, const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    m_folder = folder;
    m_dumpFile = folder / "views.txt";
    // dump() takes the file's existence as the sign that the program handles SIGUSR2. One left
    // from an earlier run would bring the signal too soon.
    fs::remove(m_dumpFile, ec);
    auto vars = env;
    vars["CORVINA_VIEW_DUMP"] = m_dumpFile.string();
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    m_pid = spawn(args, currentEnvironment(vars), folder / "console.txt");
    if (m_pid < 0) error = "cannot start " + program.string() + ": " + std::strerror(errno);
    return m_pid > 0;
}

std::string ProgramWindow::console() const { return readFile(m_folder / "console.txt"); }

std::optional<WindowDump> ProgramWindow::dump(std::chrono::milliseconds bound) {
    if (m_pid <= 0 || m_status >= 0) return std::nullopt;
    const auto deadline = Clock::now() + bound;
    // Asked again now and then: a signal that came before the program watched for it is lost.
    auto asked = Clock::time_point();
    while (Clock::now() < deadline) {
        // The program writes its first dump by itself once its window is open: asked earlier,
        // it would end (the signal's default).
        std::error_code ec;
        if (fs::exists(m_dumpFile, ec) && Clock::now() - asked > std::chrono::seconds(2)) {
            ::kill(m_pid, SIGUSR2);
            asked = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto dump = WindowDump::parse(readFile(m_dumpFile));
        // The file may still hold the dump returned last time. After serial 4 was returned, 4 is
        // passed over and 5 is taken.
        if (dump && dump->serial > m_serial) {
            m_serial = dump->serial;
            m_last = dump;
            return dump;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // An ending by signal is stored as 128 plus its number, so SIGKILL (9) gives 137. The
            // value is never negative and so also marks the child as reaped.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<WindowDump> ProgramWindow::until(const std::function<bool(const WindowDump&)>& holds,
                                               std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        // Each dump gets only the time that is left: with a bound of 5 s and 2 s used, the next
        // may take 3 s.
        auto dump = this->dump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        if (!dump) return std::nullopt;
        if (holds(*dump)) return dump;
        std::this_thread::sleep_for(kPause);
    }
    return std::nullopt;
}

bool ProgramWindow::click(const ShownView& view) {
    if (!m_last) return false;
    // The position is relative to the window of the last dump, so `view` should come from that
    // dump.
    return runTool({"xdotool", "mousemove", "--window", std::to_string(m_last->window),
                    std::to_string(view.x + view.width / 2), std::to_string(view.y + view.height / 2), "click", "1"});
}

bool ProgramWindow::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"xdotool", "key", "--clearmodifiers"};
    args.insert(args.end(), names.begin(), names.end());
    return runTool(args);
}

bool ProgramWindow::type(const std::string& text) {
    std::string ascii;
    const auto flush = [&] {
        const bool ok = ascii.empty() || runTool({"xdotool", "type", "--delay", "40", ascii});
        ascii.clear();
        return ok;
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ascii += text[i++];
            continue;
        }
        // The lead byte gives the length and the top bits; each following byte adds six. E4 B8 AD
        // has length 3: 4, then 138, then 4E2D in hexadecimal.
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t code = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // The ASCII gathered so far goes out first, or it would appear after this character.
        if (!flush()) return false;
        std::vector<std::string> keys{"ctrl+shift+u"};
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
        for (const char* h = hex; *h != '\0'; ++h) keys.emplace_back(1, *h);
        keys.emplace_back("space");
        if (!this->keys(keys)) return false;
    }
    return flush();
}

bool ProgramWindow::closeWindow() {
    // (Its window is gone once the program ended: a message to it would be an X error.)
    if (!m_last || m_status >= 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_last->window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // True means only that the request was sent; the program may still be running, and waitExit()
    // tells when it ended.
    const bool sent = XSendEvent(display, m_last->window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

std::optional<int> ProgramWindow::waitExit(std::chrono::milliseconds bound) {
    // A process can be reaped only once, so an end already seen here or in dump() is answered from
    // the stored status.
    if (m_status >= 0) return m_status;
    if (m_pid <= 0) return std::nullopt;
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

long ProgramWindow::residentKb() const {
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    // The number follows the six characters of the label; atol skips the blanks and stops before
    // the unit.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

namespace {

// The entries of a folder (-1 when it cannot be read).
int entriesOf(const fs::path& folder) {
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    // An error at any step gives -1, not a partial count.
    return ec ? -1 : n;
}

}  // namespace

int ProgramWindow::threads() const { return entriesOf("/proc/" + std::to_string(m_pid) + "/task"); }

int ProgramWindow::openFiles() const { return entriesOf("/proc/" + std::to_string(m_pid) + "/fd"); }

bool runTool(const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv, currentEnvironment({}), {});
    if (pid <= 0) return false;
    int status = 0;
    // A signal to the caller can interrupt the wait, which is then taken up again; there is no
    // time limit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace apptest
