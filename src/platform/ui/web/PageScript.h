#pragma once
// The scripts of the pages the program writes itself, run by an embedded Duktape engine with
// the little DOM those pages use: document.write (and writeln), document.location and
// window.location (reading gives the address; setting one starts a navigation),
// document.title, document.body.scrollHeight, and the style objects of document.body and
// document.documentElement (the touch-callout switch is a property like any other). Each page
// load gets a fresh engine. A script that throws logs its error and evaluates to "". One
// evaluation runs for at most kTimeLimit (stretched in slow builds): a script still running then
// (a loop that never ends) fails the same way, and what it had written stays.
// An engine with its document costs a few milliseconds to make, most of it fresh memory: a web
// view asks for spares ahead (prepareAhead), which a worker makes, and a page load takes one when
// it is ready. Main thread only, but for prepareAhead and waitForSpare.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct duk_hthread;

namespace platform::ui {

class PageScript {
public:
    // What the scripts reach of the page they run in.
    struct Page {
        std::function<void(const std::string& html)> write;
        std::function<void(const std::string& address)> navigate;
        std::function<std::string()> location;
        std::function<double()> scrollHeight;
        std::function<std::string()> title;
        std::function<void(const std::string& title)> setTitle;
    };

    static constexpr std::chrono::milliseconds kTimeLimit{300};

    // The engine's own data: the page's script it runs for, set once the engine is taken.
    struct Owner {
        const PageScript* script = nullptr;
    };

    explicit PageScript(Page page);
    ~PageScript();
    PageScript(const PageScript&) = delete;
    PageScript& operator=(const PageScript&) = delete;

    // Runs `script`; its value as a string ("" for undefined, null or an error).
    std::string evaluate(const std::string& script);
    // Runs the <script> blocks of an HTML document in order.
    void runScriptsOf(const std::string& html);

    // Has a worker make engines ready for the next page loads, up to a few kept spare.
    static void prepareAhead();
    // Blocks until an engine made ahead waits to be taken, at most `bound`; whether one does.
    // For tests: the program never waits for one, it makes its own when none is ready.
    static bool waitForSpare(std::chrono::milliseconds bound);
    // Whether this page's engine was made ahead.
    bool madeAhead() const { return m_madeAhead; }

    // `text` as the body of a double-quoted script string: backslashes, double quotes, carriage
    // returns, line feeds, U+2028 and U+2029 escaped, so that no character ends the string.
    static std::string escapeString(std::string_view text);

private:
    friend struct PageScriptNatives;
    Page m_page;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    // What the engine's time-out check is handed; it outlives the engine.
    std::unique_ptr<Owner> m_owner;
    duk_hthread* m_context = nullptr;
    bool m_madeAhead = false;
};

}  // namespace platform::ui
