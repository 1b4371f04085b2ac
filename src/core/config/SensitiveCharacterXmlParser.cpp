/*
 * Turns a word-list document into an immutable pair, the words and the automaton built from them,
 * and filters chat lines with it. Bundle and web bytes both end in readList, which touches no
 * member and so may run on another thread. install then swaps the pair in under the mutex. Readers
 * take shared snapshots, so a list in use stays valid after it is replaced. The filter functions
 * are static and work only on the text, words and level they are given.
 */
#include "core/config/SensitiveCharacterXmlParser.h"

#include "core/config/Sax1Reader.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"
#include "platform/http/Reachability.h"

#include <libxml/parser.h>

#include <cstring>

namespace http = platform::http;

namespace {

// State of one parse, handed to the callbacks as `ctx`. `words` points at the caller's optional,
// which stays absent until a "filter" opens; that is how a document without a list differs from
// one with an empty list.
struct SaxState {
    std::optional<std::vector<std::string>>* words;
    std::optional<std::string> pending;
};

void onStartElement(void* ctx, const xmlChar* name, const xmlChar**) {
    auto* s = static_cast<SaxState*>(ctx);
    if (std::strcmp(reinterpret_cast<const char*>(name), "filter") == 0) {
        // emplace starts a fresh vector, so a second "filter" discards the words gathered from the
        // first.
        s->words->emplace();
        (*s->words)->reserve(6);
    }
}

void onCharacters(void* ctx, const xmlChar* text, int len) {
    auto* s = static_cast<SaxState*>(ctx);
    s->pending = std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(len));
}

void onEndElement(void* ctx, const xmlChar* name) {
    auto* s = static_cast<SaxState*>(ctx);
    const char* n = reinterpret_cast<const char*>(name);
    // A "string" that closes before any "filter" has opened is dropped, as there is no vector to
    // take it. The pending text is cleared at each closing tag, so the text of a closed element is
    // not taken for a later one.
    if (std::strcmp(n, "filter") == 0) {
        platform::logf("parser loadItemConfigXml fnished, giftItemsCount: {}", *s->words ? (*s->words)->size() : 0);
    } else if (std::strcmp(n, "string") == 0 && s->pending && *s->words) {
        (*s->words)->push_back(*s->pending);
    }
    s->pending.reset();
}

void onError(void*, xmlErrorPtr error) {
    platform::logf("sensitive charactor config xml file parser Error = {}",
                   error != nullptr && error->message != nullptr ? error->message : "unknown");
}

}  // namespace

std::optional<std::vector<std::string>> SensitiveCharacterXmlParser::strArray() const {
    auto list = words();
    if (!list) return std::nullopt;
    // The copy is made after words() has released the mutex; the local shared pointer keeps the
    // vector alive meanwhile.
    return *list;
}

namespace {

// Keeps both pointers null or both set. The automaton is built from the stored vector because
// `words` has been moved from by then. An empty but present list gives two non-null pointers, so
// hasList() is true for it.
SensitiveCharacterXmlParser::List listOf(std::optional<std::vector<std::string>> words) {
    SensitiveCharacterXmlParser::List list;
    if (words) {
        list.words = std::make_shared<const std::vector<std::string>>(std::move(*words));
        list.matcher = std::make_shared<const SensitiveWordMatcher>(*list.words);
    }
    return list;
}

}  // namespace

// An absent value removes the current list. The automaton is built before install takes the lock,
// so readers do not wait for it.
void SensitiveCharacterXmlParser::setStrArray(std::optional<std::vector<std::string>> words) {
    install(listOf(std::move(words)));
}

// Both pointers change under one lock. The previous pair leaves in `list`, which is destroyed
// after the guard, so freeing a large list does not hold up readers. words() and matcher() lock
// separately, so two calls in a row may see different lists.
void SensitiveCharacterXmlParser::install(List list) {
    std::lock_guard lock(m_wordsMutex);
    m_strArray.swap(list.words);
    m_matcher.swap(list.matcher);
}

std::shared_ptr<const SensitiveWordMatcher> SensitiveCharacterXmlParser::matcher() const {
    std::lock_guard lock(m_wordsMutex);
    return m_matcher;
}

std::shared_ptr<const std::vector<std::string>> SensitiveCharacterXmlParser::words() const {
    std::lock_guard lock(m_wordsMutex);
    return m_strArray;
}

bool SensitiveCharacterXmlParser::parserXmlData(std::string_view data) {
    List list = readList(data);
    const bool parsed = list.parsed;
    // Installing depends on a "filter" having been seen, not on `parsed`. A document that breaks
    // off after some words still replaces the list while the result is false; one without a list
    // leaves the current one in place.
    if (list.words) install(std::move(list));
    return parsed;
}

SensitiveCharacterXmlParser::List SensitiveCharacterXmlParser::readList(std::string_view data) {
    platform::log("loadFaceConfigXml parserXmlData...");
    std::optional<std::vector<std::string>> parsed;
    // The callbacks fill `parsed` through this pointer. readSax1 returns only when parsing is
    // over, so the local outlives its use.
    SaxState state{&parsed, std::nullopt};
    const bool read = readSax1(data, &state, {onStartElement, onEndElement, onCharacters, onError});
    List list = listOf(std::move(parsed));
    list.parsed = read;
    return list;
}

void SensitiveCharacterXmlParser::handleResponseData(std::string_view data) {
    platform::log("BaseConfigUtil handleResponseData...");
    auto text = platform::gb18030ToUtf8(data);
    if (!text) {
        platform::log("sensitive charactor config xml file is not GB18030 text");
        return;
    }
    std::string s = std::move(*text);
    // The text is UTF-8 by now, so a declaration still naming GB2312 would make libxml2 decode it
    // wrongly. Each hit, anywhere in the text, shrinks from 6 to 5 bytes, and the search resumes 5
    // further on, just past the inserted name.
    for (size_t pos = 0; (pos = s.find("GB2312", pos)) != std::string::npos; pos += 5) s.replace(pos, 6, "UTF-8");
    parserXmlData(s);
}

void SensitiveCharacterXmlParser::loadSensitiveCharacterConfigXmlFromLocation() {
    auto data = platform::readFile(platform::paths::bundleFile(kFileName));
    if (!data) {
        platform::log("sensitive charactor config xml file is missing from the bundle");
        return;
    }
    parserXmlData(*data);
}

void SensitiveCharacterXmlParser::downloadFailed(const std::string& why) {
    // A list already installed is kept after a failed download; the bundle is read only when there
    // is none.
    platform::logf("{}", why);
    // The filter must not stay off for the session: the bundle has a list.
    if (!hasList()) loadSensitiveCharacterConfigXmlFromLocation();
}

void SensitiveCharacterXmlParser::loadSensitiveCharacterConfigXmlFromUrl(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        loadSensitiveCharacterConfigXmlFromLocation();
        platform::log("没有网络，从本地读取baseconfig.xml文件...");
        return;
    }
    // Certificates are checked: the list decides what the room masks, so nobody on the path
    // may swap it. A failed check is a failed download and falls back to the bundle's list.
    http::Request r = http::get(url);
    // The callbacks capture `self`, so the parser stays alive while they exist. Only one call is
    // tracked: a new load cancels the running one before m_call is overwritten.
    auto self = shared_from_this();
    if (m_call) m_call->cancel();
    m_call =
        http::start(std::move(r), {
                                      .onFailure =
                                          [self](const std::string& error) {
                                              // Reset first, so isLoading() is already false while
                                              // the bundle's list is being read.
                                              self->m_call.reset();
                                              self->downloadFailed("sensitive word list request failed: " + error);
                                          },
                                      .digest = http::readWith<List>(
                                          [](const http::Response& response, const std::string& body) {
                                              // An error status yields an empty List, so the body
                                              // of an error page is not parsed as a word list. The
                                              // body goes to readList undecoded, leaving the
                                              // charset to libxml2 and the document's declaration.
                                              return response.status >= 400 ? List{} : readList(body);
                                          },
                                          [self](const http::Response& response, List& list) {
                                              self->m_call.reset();
                                              if (response.status >= 400) {
                                                  self->downloadFailed("sensitive word list request failed: status " +
                                                                       std::to_string(response.status));
                                                  return;
                                              }
                                              // A download without a "filter" keeps an earlier
                                              // list, and the bundle is read only if there was
                                              // none. An empty "filter" counts as a list and is
                                              // installed.
                                              if (list.words) self->install(std::move(list));
                                              if (!self->hasList())
                                                  self->downloadFailed("sensitive word list download holds no list");
                                          }),
                                  });
}

void SensitiveCharacterXmlParser::loadSensitiveCharacterConfigXmlFromNetOnThread(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        loadSensitiveCharacterConfigXmlFromLocation();
        platform::log("没有网络，从本地读取baseconfig.xml文件...");
        return;
    }
    http::Request r = http::get(url);
    r.timeout = std::chrono::seconds(10);
    auto result = http::send(std::move(r));
    // Both a failed transfer and an error status end here; the response is looked at only when the
    // transfer succeeded.
    if (!result.ok || result.response.status >= 400) {
        downloadFailed("connection failed");
        return;
    }
    handleResponseData(result.body);
}

std::optional<std::string> SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(
    const std::optional<std::string>& text, const std::vector<std::string>& words, int level) {
    if (!text) return text;
    // Builds an automaton for this one call. Code that filters many lines should pass matcher() to
    // the other overload, which reuses the one built with the list.
    const SensitiveWordMatcher matcher(words);
    return SensitiveCharacterFilterArrayFromUserPopedomLevel(text, &matcher, level);
}

std::optional<std::string> SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(
    const std::optional<std::string>& text, const SensitiveWordMatcher* words, int level) {
    if (!text || !words) return text;
    const std::string_view line(*text);
    const auto match = words->firstListedMatch(line);
    if (!match) return text;
    // Level 11 loses the whole line, level 12 gets it masked. With "bad" listed, "a bad day"
    // matches at position 2, length 3, and becomes "a *** day".
    if (level < 12) return std::nullopt;
    const std::string_view word = line.substr(match->position, match->length);
    platform::logf("str is {}", word);
    std::string masked;
    masked.reserve(line.size());
    masked.append(line.substr(0, match->position));
    // Positions are in bytes but the mask is counted in UTF-16 units: a word of two Chinese
    // characters fills 6 bytes in UTF-8 and gets two stars. A character outside the basic plane
    // gets two.
    masked.append(platform::utf16Length(word), '*');
    masked.append(line.substr(match->position + match->length));
    return masked;
}
