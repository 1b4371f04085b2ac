/*
 * Runs page scripts in Duktape heaps whose document object is built by a small script over native
 * functions. The natives find their PageScript through a pointer in the heap's global stash and
 * hand the work to its Page callbacks. Heaps are built ahead by a low-priority worker, so the
 * constructor takes a spare or builds its own, and only then ties the heap to itself, in the stash
 * and in the Owner. Each evaluation sets a deadline, which the engine's time-out check reads
 * through that Owner.
 */
#include "platform/ui/web/PageScript.h"

#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

#include <duktape.h>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::ui {

namespace {

// Builds document, window and location over the page's natives (the function's one argument).
constexpr const char* kDocumentScript = R"((function (page) {
    var g = this;
    var location = {
        assign: function (v) { page.navigate(String(v)); },
        replace: function (v) { page.navigate(String(v)); },
        reload: function () {},
        toString: function () { return page.location(); }
    };
    Object.defineProperty(location, 'href', {
        get: function () { return page.location(); },
        set: function (v) { page.navigate(String(v)); }
    });
    var body = { style: {} };
    Object.defineProperty(body, 'scrollHeight', { get: function () { return page.scrollHeight(); } });
    var document = {
        body: body,
        documentElement: { style: {} },
        write: function () { page.write(Array.prototype.join.call(arguments, '')); },
        writeln: function () { page.write(Array.prototype.join.call(arguments, '') + '\n'); }
    };
    var place = {
        get: function () { return location; },
        set: function (v) { page.navigate(String(v)); }
    };
    Object.defineProperty(document, 'location', place);
    Object.defineProperty(document, 'title', {
        get: function () { return page.title(); },
        set: function (v) { page.setTitle(String(v)); }
    });
    g.document = document;
    g.window = g;
    Object.defineProperty(g, 'location', place);
}))";

// Duktape does not allow a fatal handler to return, so the process ends here. Ordinary script
// errors are caught by the protected calls below and do not come this way.
void fatal(void*, const char* message) {
    platform::logf("PageScript: the script engine failed: {}", message != nullptr ? message : "");
    std::abort();
}

// The constructor stores the pointer under "script", so natives may run only after that. Building
// the document is fine before it, because the script only defines accessors and calls none. The
// pop takes off both the stash and the value.
PageScript& scriptOf(duk_context* ctx) {
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "script");
    auto* script = static_cast<PageScript*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return *script;
}

// `word` must be given in lower case, since only the text's side is lowered: "<SCRIPT" matches
// "<script", but not the other way round.
bool startsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

size_t findNoCase(std::string_view text, std::string_view word, size_t from) {
    for (size_t i = from; i + word.size() <= text.size(); ++i)
        if (startsWithNoCase(text, i, word)) return i;
    return std::string_view::npos;
}

}  // namespace

// A Page may leave callbacks empty, so each native tests its own first and falls back to doing
// nothing, "" or 0. Returning 0 gives the script undefined; returning 1 gives it the value on top
// of the stack.
struct PageScriptNatives {
    static const PageScript::Page& page(duk_context* ctx) { return scriptOf(ctx).m_page; }
    static duk_ret_t write(duk_context* ctx) {
        if (page(ctx).write) page(ctx).write(duk_safe_to_string(ctx, 0));
        return 0;
    }
    static duk_ret_t navigate(duk_context* ctx) {
        if (page(ctx).navigate) page(ctx).navigate(duk_safe_to_string(ctx, 0));
        return 0;
    }
    static duk_ret_t location(duk_context* ctx) {
        duk_push_string(ctx, page(ctx).location ? page(ctx).location().c_str() : "");
        return 1;
    }
    static duk_ret_t scrollHeight(duk_context* ctx) {
        duk_push_number(ctx, page(ctx).scrollHeight ? page(ctx).scrollHeight() : 0);
        return 1;
    }
    static duk_ret_t title(duk_context* ctx) {
        duk_push_string(ctx, page(ctx).title ? page(ctx).title().c_str() : "");
        return 1;
    }
    static duk_ret_t setTitle(duk_context* ctx) {
        if (page(ctx).setTitle) page(ctx).setTitle(duk_safe_to_string(ctx, 0));
        return 0;
    }
    // The owner has no script while a worker builds the heap, so building is not timed. Between
    // evaluations the deadline is the largest time point, which the clock does not pass.
    static bool timedOut(const void* owner) {
        const PageScript* script = static_cast<const PageScript::Owner*>(owner)->script;
        return script != nullptr && std::chrono::steady_clock::now() > script->m_deadline;
    }
};

}  // namespace platform::ui

// The engine asks this now and then while a script runs, with the heap's data (its owner);
// true makes the script fail with a RangeError.
extern "C" int corvina_duktape_timed_out(void* udata) {
    return udata != nullptr && platform::ui::PageScriptNatives::timedOut(udata) ? 1 : 0;
}

namespace platform::ui {

namespace {

// Leaves the value stack as it found it on success and on failure. The evaluated function stays on
// the stack, the global object becomes its `this` and the natives object its one argument; the
// call replaces these with a single result or error, which the last pop removes.
void defineDocument(duk_context* ctx) {
    if (duk_peval_string(ctx, kDocumentScript) != 0) {
        platform::logf("PageScript: the document does not build: {}", duk_safe_to_string(ctx, -1));
        duk_pop(ctx);
        return;
    }
    duk_push_global_object(ctx);  // this
    duk_push_object(ctx);         // page
    // The number is the argument count. Duktape pads missing arguments with undefined, so a native
    // listed with 1 can read index 0 even when the script passed nothing.
    const duk_function_list_entry natives[] = {
        {"write", PageScriptNatives::write, 1},
        {"navigate", PageScriptNatives::navigate, 1},
        {"location", PageScriptNatives::location, 0},
        {"scrollHeight", PageScriptNatives::scrollHeight, 0},
        {"title", PageScriptNatives::title, 0},
        {"setTitle", PageScriptNatives::setTitle, 1},
        {nullptr, nullptr, 0},
    };
    duk_put_function_list(ctx, -1, natives);
    if (duk_pcall_method(ctx, 1) != 0)
        platform::logf("PageScript: the document does not build: {}", duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
}

// An engine with the document defined, its data the owner given.
duk_context* makeEngine(PageScript::Owner* owner) {
    // The owner becomes the heap's user data, which the time-out check receives, so it must live
    // as long as the heap. A null result means the heap could not be made.
    duk_context* ctx = duk_create_heap(nullptr, nullptr, nullptr, owner, fatal);
    if (ctx != nullptr) defineDocument(ctx);
    return ctx;
}

// Engines made ahead by a worker, taken by page loads on the main thread.
class SpareEngines {
public:
    // Nothing here frees `context`: whoever takes an engine must destroy its heap, and keep the
    // owner until then.
    struct Engine {
        duk_context* context = nullptr;
        std::unique_ptr<PageScript::Owner> owner;
    };
    static constexpr size_t kSpares = 2;

    static SpareEngines& shared() {
        static auto* spares = new SpareEngines;  // lives to the end of the process, as a worker may
        return *spares;
    }

    // Counts the engines being made as well as those ready, so repeated calls do not overshoot:
    // with one ready and none in the making, one job is queued. A worker cannot lower m_making
    // before this loop has raised it, since both need the mutex.
    void refill() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        for (; m_ready.size() + m_making < kSpares; ++m_making)
            dispatch::async(dispatch::globalQueue(dispatch::Priority::Low), [this] {
                Engine engine;
                engine.owner = std::make_unique<PageScript::Owner>();
                // Built before the mutex is taken, so that take() on the main thread does not wait
                // for the building.
                engine.context = makeEngine(engine.owner.get());
                const std::lock_guard<std::mutex> hold(m_mutex);
                // Lowered even when the engine could not be made; otherwise a failure would hold
                // its place for good and later refills would make too few.
                --m_making;
                if (engine.context != nullptr) m_ready.push_back(std::move(engine));
                m_readied.notify_all();
            });
    }
    std::optional<Engine> take() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_ready.empty()) return std::nullopt;
        Engine engine = std::move(m_ready.back());
        m_ready.pop_back();
        return engine;
    }
    // The condition is tested before waiting too, so an engine that is already there is reported
    // at once. It stays in the pool.
    bool waitForOne(std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_readied.wait_for(hold, bound, [this] { return !m_ready.empty(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_readied;
    std::vector<Engine> m_ready;
    size_t m_making = 0;
};

}  // namespace

PageScript::PageScript(Page page) : m_page(std::move(page)) {
    if (auto spare = SpareEngines::shared().take()) {
        m_owner = std::move(spare->owner);
        m_context = spare->context;
        m_madeAhead = true;
    } else {
        m_owner = std::make_unique<Owner>();
        m_context = makeEngine(m_owner.get());
    }
    // Replaces the spare just taken, or starts a first batch when there was none.
    SpareEngines::shared().refill();
    if (m_context == nullptr) {
        platform::log("PageScript: no script engine (out of memory): scripts evaluate to nothing");
        return;
    }
    // From here on the deadline applies and natives reach this object. Both the owner and the
    // stash hold its plain address, so the object must stay where it is.
    m_owner->script = this;
    duk_push_global_stash(m_context);
    duk_push_pointer(m_context, this);
    duk_put_prop_string(m_context, -2, "script");
    duk_pop(m_context);
}

PageScript::~PageScript() {
    // Destroyed in the body, before the members go, so m_owner still exists while the heap is torn
    // down.
    if (m_context != nullptr) duk_destroy_heap(m_context);
}

void PageScript::prepareAhead() { SpareEngines::shared().refill(); }

bool PageScript::waitForSpare(std::chrono::milliseconds bound) { return SpareEngines::shared().waitForOne(bound); }

std::string PageScript::evaluate(const std::string& script) {
    if (m_context == nullptr) return {};
    duk_context* ctx = m_context;
    std::string result;
    m_deadline = std::chrono::steady_clock::now() + kTimeLimit * platform::kBuildSlowdown;
    if (duk_peval_lstring(ctx, script.data(), script.size()) != 0) {
        platform::logf("PageScript: {}", duk_safe_to_string(ctx, -1));
    } else if (!duk_is_null_or_undefined(ctx, -1)) {
        // Turning an object into a string can run the script's own toString, so this happens
        // before the deadline is lifted.
        result = duk_safe_to_string(ctx, -1);
    }
    m_deadline = std::chrono::steady_clock::time_point::max();
    duk_pop(ctx);
    return result;
}

// For "<script>a()</script>" the tag opens at 0, its '>' is at 7 and the closing tag at 11, so 3
// characters from 8 are run. A block without a closing tag runs to the end of the text. A block
// that fails is logged and the next one still runs.
void PageScript::runScriptsOf(const std::string& html) {
    for (size_t at = findNoCase(html, "<script", 0); at != std::string::npos; at = findNoCase(html, "<script", at)) {
        const size_t open = html.find('>', at);
        if (open == std::string::npos) return;
        const size_t close = findNoCase(html, "</script", open);
        const std::string tag = html.substr(at, open - at);
        // Scripts named by address are not fetched: the program's pages carry theirs inline.
        if (findNoCase(tag, " src", 0) == std::string::npos)
            evaluate(html.substr(open + 1, std::min(close, html.size()) - open - 1));
        if (close == std::string::npos) return;
        // Steps over the 8 characters of "</script".
        at = close + 8;
    }
}

std::string PageScript::escapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 8);
    // Working byte by byte is enough: in UTF-8 the bytes of a longer character are never ASCII, so
    // none is mistaken for a quote or a backslash.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                 (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // U+2028 and U+2029 end a line inside a script.
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The loop's own step takes the third byte.
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace platform::ui
