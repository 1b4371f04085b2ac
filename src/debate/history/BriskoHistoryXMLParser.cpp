/*
 * Fetches or reads a history index and turns it into chat entries through SAX callbacks. Both
 * loaders end in parse(), which passes the parser itself to readSax1 as the context; the free
 * functions cast it back and forward each event. Text gathers in m_storingElementName until an end
 * tag stores it in the open m_item, and a closed item moves on to m_items. The download callbacks
 * hold the parser weakly, and a set m_request is what marks a load as running.
 */
#include "debate/history/BriskoHistoryXMLParser.h"

#include "core/config/Sax1Reader.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <libxml/parser.h>

namespace {

// A null pointer gives an empty view, since building a string_view from null would be undefined.
std::string_view text(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

void onStartElement(void* ctx, const xmlChar* name, const xmlChar**) {
    static_cast<BriskoHistoryXMLParser*>(ctx)->didStartElement(text(name));
}

void onEndElement(void* ctx, const xmlChar* name) {
    static_cast<BriskoHistoryXMLParser*>(ctx)->didEndElement(text(name));
}

// The characters are not null-terminated, so the length has to travel with them. One element's
// text may arrive in several runs, which foundCharacters() joins.
void onCharacters(void* ctx, const xmlChar* chars, int len) {
    if (len <= 0) return;
    static_cast<BriskoHistoryXMLParser*>(ctx)->foundCharacters(
        std::string_view(reinterpret_cast<const char*>(chars), static_cast<size_t>(len)));
}

void onError(void*, xmlErrorPtr error) {
    platform::logf("history xml parser Error = {}", error && error->message ? error->message : "unknown");
}

}  // namespace

BriskoHistoryXMLParser::~BriskoHistoryXMLParser() {
    if (m_request) m_request->cancel();
}

void BriskoHistoryXMLParser::loadItemConfigXmlFromUrl(const std::string& url) {
    // A new load replaces the running one, so m_request stands for one download at a time.
    if (m_request) m_request->cancel();
    auto request = platform::http::get(url);
    request.verifyCertificates = true;
    // This needs a parser owned by a shared_ptr, as make() returns it; otherwise the weak pointer
    // is empty and the callbacks do nothing.
    std::weak_ptr<BriskoHistoryXMLParser> weak = weak_from_this();
    // The count lives on the heap because the callback outlasts this method, and each request
    // starts again from 0.
    auto received = std::make_shared<size_t>(0);
    platform::http::Callbacks callbacks;
    callbacks.onData = [weak, received](std::string_view chunk) {
        *received += chunk.size();
        // Exactly 4,194,304 bytes still pass; one more stops the download. Later chunks then find
        // m_request empty and return.
        if (*received <= kMaxBytes) return;
        auto self = weak.lock();
        if (!self || !self->m_request) return;
        platform::log("history xml file too long");
        self->m_request->cancel();
        self->m_request.reset();
    };
    callbacks.onFinish = [weak](const platform::http::Response& response, const std::string& body) {
        auto self = weak.lock();
        if (!self) return;
        self->m_request.reset();
        // Any status but 200 ends here without parsing, so the entries of an earlier load stay as
        // they are.
        if (response.status != 200) {
            platform::logf("history xml download failed: status {}", response.status);
            return;
        }
        self->parse(body);
    };
    callbacks.onFailure = [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->m_request.reset();
        platform::logf("history xml download failed: {}", error);
    };
    m_request = platform::http::start(std::move(request), std::move(callbacks));
}

void BriskoHistoryXMLParser::loadItemConfigXmlFromLocation() {
    auto data = platform::readFile(platform::paths::bundleFile(kBundleFile));
    if (!data) {
        platform::log("BriskoHistoryChat.xml is missing from the bundle");
        return;
    }
    parse(*data);
}

// m_items is not cleared here: it is replaced when an "items" element starts. Data that fails
// before that point leaves the former list, and a later error leaves the entries closed so far.
bool BriskoHistoryXMLParser::parse(std::string_view data) {
    m_item.reset();
    m_storingElementName.clear();
    const bool read = readSax1(data, this, {onStartElement, onEndElement, onCharacters, onError});
    // Drops an item still open when the data broke off, so that half an entry is never listed.
    m_item.reset();
    return read;
}

void BriskoHistoryXMLParser::didStartElement(std::string_view name) {
    // Text seen before a child element, such as the indentation between tags, is thrown away here
    // and cannot leak into the child's value.
    m_storingElementName.clear();
    if (name == "items") {
        m_items.emplace();
        m_items->reserve(6);
    } else if (name == "item") {
        m_item = std::make_shared<BriskoChatXml>();
    }
}

void BriskoHistoryXMLParser::foundCharacters(std::string_view text) { m_storingElementName.append(text); }

void BriskoHistoryXMLParser::didEndElement(std::string_view name) {
    if (name == "items") {
        platform::logf("history xml items: {}", m_items ? m_items->size() : 0);
    } else if (name == "item") {
        // An item outside an "items" element has no list to join and is dropped.
        if (m_items && m_item) m_items->push_back(m_item);
        m_item.reset();
    } else if (name == "chatId") {
        // For <chatId>42</chatId> the start tag empties the buffer, the characters make it "42",
        // and this end tag stores it. Without an open item the value is ignored.
        if (m_item) m_item->setChatId(m_storingElementName);
    } else if (name == "chatDate") {
        if (m_item) m_item->setChatDate(m_storingElementName);
    }
    m_storingElementName.clear();
}
