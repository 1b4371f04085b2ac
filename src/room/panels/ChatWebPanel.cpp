#include "room/panels/ChatWebPanel.h"

#include "core/util/OutsideAddress.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/PageScript.h"
#include "shell/common/ColorHex.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace ui = platform::ui;

namespace {

// The first of the three link kinds in the address: its offset and length (without the
// colons that follow), or npos.
struct LinkMatch {
    size_t offset = std::string::npos;
    std::string_view kind;
};

LinkMatch firstLink(const std::string& address) {
    LinkMatch best;
    for (std::string_view kind :
         {std::string_view("touch:sharp"), std::string_view("touch:at"), std::string_view("touch:http")}) {
        const size_t at = address.find(kind);
        if (at < best.offset) best = {at, kind};
    }
    return best;
}

std::string after(const std::string& text, size_t count) {
    return count < text.size() ? text.substr(count) : std::string();
}

}  // namespace

std::string ChatWebPanel::baseURL() { return "file://" + platform::paths::bundle().string() + "/"; }

ChatWebPanel::ChatWebPanel(std::string lineName) : m_lineName(std::move(lineName)) {}

ChatWebPanel::~ChatWebPanel() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    platform::RunLoop::main().cancelPerforms(this);
    if (m_webView) m_webView->setDelegate(nullptr);
}

std::shared_ptr<ChatWebPanel> ChatWebPanel::self() {
    return std::static_pointer_cast<ChatWebPanel>(shared_from_this());
}

void ChatWebPanel::viewDidLoad() {
    ViewController::viewDidLoad();
    const ui::Rect bounds = view()->bounds();
    m_webView = ui::WebView::make(ui::Rect{0, 0, bounds.size.width, bounds.size.height});
    m_webView->setBackgroundColor(hexChangeFloat("f4f5f7"));
    m_webView->setOpaque(false);
    m_webView->setDataDetectorTypes(0);
    m_webView->setDelegate(std::shared_ptr<ui::WebViewDelegate>(self(), static_cast<ui::WebViewDelegate*>(this)));
    view()->addSubview(m_webView);
    std::weak_ptr<ChatWebPanel> weak = self();
    platform::NotificationCenter::defaultCenter().addObserver(m_lineName, this,
                                                              [weak](const platform::Notification& n) {
                                                                  if (auto s = weak.lock()) s->updateMessage(n);
                                                              });
    initWebView();
}

void ChatWebPanel::setPanelFrame(const ui::Rect& frame) {
    const bool following = showsPageEnd();
    view()->setFrame(frame);
    if (!m_webView) return;
    m_webView->setFrame(ui::Rect{0, 0, frame.size.width, frame.size.height});
    placeBottomInset();
    if (following) m_webView->scrollView()->setContentOffset(ui::Point{0, pageEndOffset()});
}

void ChatWebPanel::setCoveredTop(double height) {
    if (m_webView) m_webView->scrollView()->setBarInsetTop(height);
}

void ChatWebPanel::setCoveredBottom(double height) {
    const bool following = showsPageEnd();
    m_coveredBottom = std::max(height, 0.0);
    placeBottomInset();
    if (following && m_webView) m_webView->scrollView()->setContentOffset(ui::Point{0, pageEndOffset()});
}

void ChatWebPanel::placeBottomInset() {
    if (!m_webView) return;
    // A panel above the chat bar or the keyboard ends above the button too.
    const double screenBottom = ui::Screen::mainScreen().bounds().size.height;
    const bool reachesBottom = view()->frame().maxY() >= screenBottom - 1;
    auto inset = m_webView->scrollView()->contentInset();
    inset.bottom = reachesBottom ? m_coveredBottom : 0;
    m_webView->scrollView()->setContentInset(inset);
}

double ChatWebPanel::pageEndOffset() const {
    const auto& scroll = *m_webView->scrollView();
    return static_cast<double>(
        static_cast<long>(scroll.contentSize().height + scroll.contentInset().bottom - m_webView->frame().size.height));
}

bool ChatWebPanel::showsPageEnd() const {
    return m_webView && m_webView->scrollView()->contentOffset().y >= pageEndOffset() - 1;
}

void ChatWebPanel::initWebViewJs() {
    m_buffer.clear();
    m_jsCommand = kChatPageScript;
    m_loaded = false;
    m_count = 0;
}

void ChatWebPanel::initWebView() {
    initWebViewJs();
    if (m_webView) m_webView->loadHTMLStringBaseURL(m_jsCommand, baseURL());
}

void ChatWebPanel::updateMessage(const platform::Notification& notification) {
    std::string line;
    if (const auto* text = notification.objectAs<std::string>()) {
        line = *text;
    } else if (const auto* value = notification.objectAs<platform::Value>(); value && value->isString()) {
        line = value->string();
    } else if (const auto* chars = notification.objectAs<const char*>(); chars && *chars) {
        line = *chars;
    } else {
        return;  // no object, the null object or another kind: not counted
    }
    onMain([line = std::move(line)](ChatWebPanel& s) { s.takeLine(line); });
}

void ChatWebPanel::takeLine(const std::string& line) {
    const int remembered = m_count++;
    if (remembered >= kRebuildCount) initWebView();
    if (!line.empty()) m_buffer += line;
    if (m_loaded && !m_buffer.empty()) writeBuffer();
}

void ChatWebPanel::writeBuffer() {
    const bool following = showsPageEnd();
    // The whole buffer goes as one escaped script string: no character of a line ends the call.
    m_webView->stringByEvaluatingJavaScriptFromString("Onwrite(\"" + ui::PageScript::escapeString(m_buffer) + "\")");
    m_buffer.clear();
    // A page that showed its end shows the new lines at once; the scroll below then has nothing
    // left to do (it still brings a page read further up back to its end).
    if (following) m_webView->scrollView()->setContentOffset(ui::Point{0, pageEndOffset()});
    linesWritten();
    // One scroll waits at a time: it goes to the end as the page then stands.
    if (m_scrollPending) return;
    m_scrollPending = true;
    onMainAfter(0.1, "webscrollViewEx", [](ChatWebPanel& s) {
        s.m_scrollPending = false;
        s.webscrollViewEx();
    });
}

void ChatWebPanel::webscrollViewEx() {
    if (!m_webView) return;
    m_webView->scrollView()->setContentOffsetAnimated(ui::Point{0, pageEndOffset()}, true);
}

void ChatWebPanel::webViewDidFinishLoad(ui::WebView& webView) {
    // A rebuilt page starts at its end, not where the longer page before it stood.
    webView.scrollView()->setContentOffset(ui::Point{0, pageEndOffset()});
    m_loaded = true;
    pageLoaded();
    for (const auto& sub : webView.scrollView()->subviews())
        if (std::dynamic_pointer_cast<ui::ImageView>(sub)) sub->setHidden(true);
}

bool ChatWebPanel::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const platform::http::Request& request,
                                                                   ui::WebViewNavigationType) {
    const std::string& address = request.url;
    const LinkMatch match = firstLink(address);
    if (match.offset == std::string::npos) return true;
    if (match.kind == "touch:at") {
        userLinkTapped(after(address, 9));
    } else if (match.kind == "touch:http") {
        httpLinkTapped(address, after(address, 11));
    } else {
        const std::string topic = platform::percentUnescape(after(address, 12)).value_or(after(address, 12));
        platform::logf("touch:sharp: {}", topic);
        const std::string name = topic.size() >= 2 ? topic.substr(1, topic.size() - 2) : std::string();
        platform::logf("topic name: {}", name);
    }
    return false;
}

void ChatWebPanel::postPersonChoice(const std::string& userId, std::initializer_list<const char*> names) {
    try {
        for (const char* name : names) platform::NotificationCenter::defaultCenter().post(name, userId);
    } catch (const std::exception&) {
        platform::log(
            "send notification: "
            "[kNotificationNameUpdateSelectPeopleName],[[kNotificationUpdateCanSelsectPeopleNameArray]] failed...");
    }
}

void ChatWebPanel::scrollToPageEnd() {
    if (!m_webView) return;
    const long height =
        std::atol(m_webView->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight").c_str());
    const double width = ui::Screen::mainScreen().bounds().size.width;
    const double below = m_webView->scrollView()->contentInset().bottom;
    m_webView->scrollView()->scrollRectToVisibleAnimated(
        ui::Rect{0, static_cast<double>(height - 201), width, 201 + below}, false);
}

void ChatWebPanel::openPayAddress(const std::string& parameter) {
    const auto address = platform::percentUnescape(parameter);
    if (!address) {
        platform::logf("pay address not decodable: {}", platform::maskedAddress(parameter));
        return;
    }
    OutsideAddress::open(*address);
}
