#pragma once
// A remote page (an http or https address) shown by a browser engine outside the process's own
// drawing: the desktop window installs a maker of them while it is open, and a web view then
// hands its remote addresses to one instead of laying them out itself. Without a maker (no
// display: tests, the gallery) web views keep every page in process.
//
// The page tells its client (the web view) about every navigation it would start, and when loads
// start, finish and fail; it answers scripts synchronously, keeps its own back and forward list
// and its title, and draws what it last showed when the web view's drawing needs it (a view
// drawn over it). Main thread only.

#include "platform/http/Http.h"
#include "platform/ui/views/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace platform::ui {

class WebView;
enum class WebViewNavigationType;

class RemotePage {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // A navigation the page would start; false refuses it.
        virtual bool remotePageShouldStart(const http::Request& request, WebViewNavigationType type) = 0;
        virtual void remotePageDidStart() = 0;
        virtual void remotePageDidFinish(const std::string& url) = 0;
        virtual void remotePageDidFail(const std::string& error) = 0;
        // A message the page's script posted to the program (a JSON text).
        virtual void remotePageMessage(const std::string& json) = 0;
    };
    // Makes the page of `view`, which is also its client and outlives it.
    using Maker = std::function<std::unique_ptr<RemotePage>(const std::shared_ptr<WebView>& view, Client& client)>;

    // Installs (or, with an empty one, removes) the maker web views use.
    static void setMaker(Maker maker);
    static const Maker& maker();

    virtual ~RemotePage() = default;

    // Loads `address`, which the client has already allowed.
    virtual void load(const std::string& address) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Runs `script` in the page and waits a bounded time for its value as a string ("" for
    // undefined, null, an error or no answer in time).
    virtual std::string evaluate(const std::string& script) = 0;
    // Runs `script` in the page without waiting for it; `done` (may be empty) gets its value as
    // evaluate() gives it, on this thread, once the page answers (never after the page has gone).
    // By default: evaluate(), then done.
    virtual void evaluateLater(const std::string& script, std::function<void(const std::string&)> done) {
        const std::string value = evaluate(script);
        if (done) done(value);
    }
    virtual std::string title() = 0;
    // Draws the page as last seen into `box` (the web view's coordinates); false when it has
    // no picture of it.
    virtual bool draw(cairo_t* cr, const Rect& box) = 0;
    // Changes whenever draw() would draw another picture.
    virtual uint64_t pictures() const = 0;
    // Whether the engine has drawn the page's content: false from the page's making until its
    // first load has finished and been drawn (draw() has a picture of it then). Until then the
    // engine shows nothing and the web view draws its placeholder.
    virtual bool hasContent() const = 0;
    // Whether a load has finished that the engine has not drawn yet (hasContent() soon).
    virtual bool drawingContent() const = 0;
};

}  // namespace platform::ui
