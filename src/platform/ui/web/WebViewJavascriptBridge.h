#pragma once
// The bridge between a page's script and the program. The program registers named
// handlers; each gets the message's data and a callback to answer the page with. Messages
// that name no handler, or one not registered, go to the default handler. The bridge
// takes the web view's delegate role and passes every delegate call on to the delegate it
// was made with.
//
// In a browser engine (a remote page in the window) the page's script reaches the bridge
// through `WebViewJavascriptBridge.callHandler(name, data, callback)` and `.send(data,
// callback)` (pageScript(), put in every remote page before its own scripts); each message
// comes to the program as JSON and a callback is answered through the page's
// `WebViewJavascriptBridge._handleMessageFromNative`. In process, pageCallHandler() delivers a
// message as the page's script would, and what the program sends or calls towards the page is
// kept in pageMessages() for a test (or a page model) to read and answer.

#include "platform/foundation/Value.h"
#include "platform/ui/web/WebView.h"

#include <map>

namespace platform::ui {

class WebViewJavascriptBridge : public WebViewDelegate, public std::enable_shared_from_this<WebViewJavascriptBridge> {
public:
    using ResponseCallback = std::function<void(const Value& responseData)>;
    using Handler = std::function<void(const Value& data, ResponseCallback responseCallback)>;

    // A message towards the page.
    struct PageMessage {
        std::string handlerName;  // empty for send()
        Value data;
        ResponseCallback responseCallback;  // may be empty
    };

    static std::shared_ptr<WebViewJavascriptBridge> bridgeForWebView(
        const std::shared_ptr<WebView>& webView, const std::shared_ptr<WebViewDelegate>& webViewDelegate,
        Handler defaultHandler);

    void registerHandler(const std::string& name, Handler handler);
    bool hasHandler(const std::string& name) const { return m_handlers.count(name) != 0; }
    // Towards the page.
    void send(const Value& data, ResponseCallback responseCallback = nullptr);
    void callHandler(const std::string& name, const Value& data = {}, ResponseCallback responseCallback = nullptr);

    // The page side --------------------------------------------------------------------
    // Delivers a message from the page to the handler `name` (or the default handler);
    // `onResponse` receives what the handler answers. Returns whether a named handler took it.
    bool pageCallHandler(const std::string& name, const Value& data, ResponseCallback onResponse = nullptr);
    // A message from the page's send(): the default handler receives it.
    void pageSend(const Value& data, ResponseCallback onResponse = nullptr);
    const std::vector<PageMessage>& pageMessages() const { return m_pageMessages; }

    std::shared_ptr<WebView> webView() const { return m_webView.lock(); }

    // The bridge's side in the page: the script a browser engine runs before the page's own.
    static const char* pageScript();
    // A message the page's script posted ({"handlerName", "data", "callbackId"} as JSON).
    void pageMessage(const std::string& json);

    // The web view's delegate role, passed on.
    bool webViewShouldStartLoadWithRequestNavigationType(WebView& webView, const http::Request& request,
                                                         WebViewNavigationType type) override;
    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoadWithError(WebView& webView, const std::string& error) override;

private:
    std::weak_ptr<WebView> m_webView;
    std::weak_ptr<WebViewDelegate> m_delegate;
    Handler m_defaultHandler;
    std::map<std::string, Handler> m_handlers;
    std::vector<PageMessage> m_pageMessages;
};

}  // namespace platform::ui
