/*
 * Carries messages between a page's script and the program's handlers, and stands between the web
 * view and the delegate it was made with. A script put in the page posts each message as JSON;
 * pageMessage() parses it, builds a reply callback if the page asked for one, and hands it to
 * pageCallHandler() or pageSend(). A reply travels back as a script evaluated in the web view,
 * matched to its callback by id. Messages towards the page are only queued here. The bridge holds
 * the view and the delegate weakly, so neither is kept alive by it.
 */
#include "platform/ui/web/WebViewJavascriptBridge.h"

#include "platform/foundation/Log.h"

namespace platform::ui {

namespace {

// The first line makes a second run in the same page harmless: the existing bridge keeps its
// pending callbacks. Ids count up from cb_1, and a callback is removed before it is called, so a
// second answer with the same id is ignored. The script has to run before DOMContentLoaded fires,
// or the ready event is never dispatched.
constexpr const char* kPageScript = R"((function () {
    if (window.WebViewJavascriptBridge) return;
    var callbacks = {};
    var next = 1;
    function post(message, callback) {
        if (typeof callback === 'function') {
            message.callbackId = 'cb_' + (next++);
            callbacks[message.callbackId] = callback;
        }
        window.webkit.messageHandlers.corvinaBridge.postMessage(JSON.stringify(message));
    }
    var bridge = {
        callHandler: function (name, data, callback) {
            post({ handlerName: String(name), data: data === undefined ? null : data }, callback);
        },
        send: function (data, callback) { post({ data: data === undefined ? null : data }, callback); },
        _handleMessageFromNative: function (message) {
            var callback = callbacks[message.responseId];
            if (!callback) return;
            delete callbacks[message.responseId];
            callback(message.responseData);
        }
    };
    window.WebViewJavascriptBridge = bridge;
    document.addEventListener('DOMContentLoaded', function () {
        var ready = document.createEvent('Events');
        ready.initEvent('WebViewJavascriptBridgeReady', false, false);
        ready.bridge = bridge;
        document.dispatchEvent(ready);
    });
})();)";

}  // namespace

const char* WebViewJavascriptBridge::pageScript() { return kPageScript; }

void WebViewJavascriptBridge::pageMessage(const std::string& json) {
    const std::optional<Value> message = Value::fromJson(json);
    if (!message || !message->isDictionary()) {
        platform::logf("WebViewJavascriptBridge: the page posted something that is not a message: {}", json);
        return;
    }
    // Stays empty when the page passed no callback; the delivery methods then put a do-nothing one
    // in its place.
    ResponseCallback respond;
    const std::string callbackId = (*message)["callbackId"].stringValue();
    if (!callbackId.empty()) {
        // A handler may keep the callback and answer much later, so it holds the view weakly; an
        // answer after the view has gone is dropped.
        std::weak_ptr<WebView> weak = m_webView;
        respond = [weak, callbackId](const Value& responseData) {
            auto view = weak.lock();
            if (!view) return;
            const Value answer = Value::dictionary({{"responseId", Value(callbackId)}, {"responseData", responseData}});
            view->evaluateJavaScript("WebViewJavascriptBridge._handleMessageFromNative(" + answer.toJson() + ");");
        };
    }
    // The key's presence decides, not its value: an unregistered name still goes through
    // pageCallHandler(), which can log it.
    if (message->contains("handlerName"))
        pageCallHandler((*message)["handlerName"].stringValue(), (*message)["data"], std::move(respond));
    else
        pageSend((*message)["data"], std::move(respond));
}

std::shared_ptr<WebViewJavascriptBridge> WebViewJavascriptBridge::bridgeForWebView(
    const std::shared_ptr<WebView>& webView, const std::shared_ptr<WebViewDelegate>& webViewDelegate,
    Handler defaultHandler) {
    auto bridge = std::make_shared<WebViewJavascriptBridge>();
    bridge->m_webView = webView;
    bridge->m_delegate = webViewDelegate;
    bridge->m_defaultHandler = std::move(defaultHandler);
    if (webView) {
        // The view keeps its delegate weakly, so the caller must hold the returned bridge or the
        // forwarding stops.
        webView->setDelegate(bridge);
        std::weak_ptr<WebViewJavascriptBridge> weak = bridge;
        webView->setPageMessageHandler([weak](const std::string& json) {
            if (auto b = weak.lock()) b->pageMessage(json);
        });
    }
    return bridge;
}

// Registering a name again replaces its handler; an empty handler removes the name, so stored
// handlers can be called unchecked.
void WebViewJavascriptBridge::registerHandler(const std::string& name, Handler handler) {
    if (handler)
        m_handlers[name] = std::move(handler);
    else
        m_handlers.erase(name);
}

void WebViewJavascriptBridge::send(const Value& data, ResponseCallback responseCallback) {
    m_pageMessages.push_back({"", data, std::move(responseCallback)});
}

void WebViewJavascriptBridge::callHandler(const std::string& name, const Value& data,
                                          ResponseCallback responseCallback) {
    m_pageMessages.push_back({name, data, std::move(responseCallback)});
}

bool WebViewJavascriptBridge::pageCallHandler(const std::string& name, const Value& data, ResponseCallback onResponse) {
    // Keeps the bridge alive if the handler releases its last owner. The bridge must already be
    // owned by a shared_ptr.
    auto self = shared_from_this();
    ResponseCallback respond = onResponse ? std::move(onResponse) : [](const Value&) {};
    auto it = m_handlers.find(name);
    if (it != m_handlers.end()) {
        const Handler handler = it->second;  // a handler may re-register itself
        handler(data, respond);
        return true;
    }
    if (m_defaultHandler)
        m_defaultHandler(data, respond);
    else
        platform::logf("WebViewJavascriptBridge: no handler for message from the page: {}", name);
    // False even when the default handler took the message.
    return false;
}

void WebViewJavascriptBridge::pageSend(const Value& data, ResponseCallback onResponse) {
    auto self = shared_from_this();
    ResponseCallback respond = onResponse ? std::move(onResponse) : [](const Value&) {};
    if (m_defaultHandler) m_defaultHandler(data, respond);
}

bool WebViewJavascriptBridge::webViewShouldStartLoadWithRequestNavigationType(WebView& webView,
                                                                              const http::Request& request,
                                                                              WebViewNavigationType type) {
    auto d = m_delegate.lock();
    // With the delegate gone, loads are allowed, as in the base class.
    return !d || d->webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
}

void WebViewJavascriptBridge::webViewDidStartLoad(WebView& webView) {
    if (auto d = m_delegate.lock()) d->webViewDidStartLoad(webView);
}

void WebViewJavascriptBridge::webViewDidFinishLoad(WebView& webView) {
    if (auto d = m_delegate.lock()) d->webViewDidFinishLoad(webView);
}

void WebViewJavascriptBridge::webViewDidFailLoadWithError(WebView& webView, const std::string& error) {
    if (auto d = m_delegate.lock()) d->webViewDidFailLoadWithError(webView, error);
}

}  // namespace platform::ui
