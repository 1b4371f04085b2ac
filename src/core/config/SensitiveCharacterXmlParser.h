#pragma once
// The sensitive-word list "filter.xml": one word per "string" element of "filter". Loaded
// from the web when the network is reachable, else from the bundle; a download that fails
// (or gives no list) falls back to the bundle's list. Loading starts on the main thread (a
// download is read, and its automaton built, on the HTTP client's thread); the list itself
// may be read from any thread (the room filters chat lines on its event thread): it is
// replaced whole under a lock and read as a copy or a shared snapshot.
//
// Until a list is in, strArray() is absent: readers treat that as an empty list.

#include "core/config/SensitiveWordMatcher.h"
#include "platform/http/Http.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SensitiveCharacterXmlParser : public std::enable_shared_from_this<SensitiveCharacterXmlParser> {
public:
    static constexpr const char* kFileName = "filter.xml";

    static std::shared_ptr<SensitiveCharacterXmlParser> make() {
        return std::make_shared<SensitiveCharacterXmlParser>();
    }

    // Reachable: starts the download and returns (the list arrives on this run loop).
    // Not reachable: the bundle's list is in place when it returns.
    void loadSensitiveCharacterConfigXmlFromUrl(const std::string& url);
    void loadSensitiveCharacterConfigXmlFromLocation();
    // Synchronous variant: downloads (10 seconds at most) and parses, or reads the bundle.
    void loadSensitiveCharacterConfigXmlFromNetOnThread(const std::string& url);
    // Decodes a GB 18030 body, names UTF-8 in place of GB2312 and parses it.
    void handleResponseData(std::string_view data);
    // Parses a list document; returns whether it parsed without error.
    bool parserXmlData(std::string_view data);

    // A list document read on any thread: its words (null when it holds no list) with their
    // automaton, and whether it parsed without error.
    struct List {
        std::shared_ptr<const std::vector<std::string>> words;
        std::shared_ptr<const SensitiveWordMatcher> matcher;
        bool parsed = false;
    };
    static List readList(std::string_view data);

    std::optional<std::vector<std::string>> strArray() const;
    void setStrArray(std::optional<std::vector<std::string>> words);
    // The list as it is now, shared (null before a list is in).
    std::shared_ptr<const std::vector<std::string>> words() const;
    // The list's automaton, built when the list was set (null before a list is in).
    std::shared_ptr<const SensitiveWordMatcher> matcher() const;
    // Whether a download is running.
    bool isLoading() const { return m_call != nullptr; }

    // The room's filter of a chat line: the first word of `words` (in list order) found in
    // `text` drops the line (nothing) for a sender level below 12, and from level 12 has its
    // first occurrence masked with one '*' per character. Without a match, or without a
    // text, the text comes back unchanged.
    static std::optional<std::string> SensitiveCharacterFilterArrayFromUserPopedomLevel(
        const std::optional<std::string>& text, const std::vector<std::string>& words, int level);
    // The same through a list's automaton (null: no list).
    static std::optional<std::string> SensitiveCharacterFilterArrayFromUserPopedomLevel(
        const std::optional<std::string>& text, const SensitiveWordMatcher* words, int level);

private:
    void downloadFailed(const std::string& why);
    void install(List list);

    bool hasList() const { return words() != nullptr; }

    mutable std::mutex m_wordsMutex;
    std::shared_ptr<const std::vector<std::string>> m_strArray;
    std::shared_ptr<const SensitiveWordMatcher> m_matcher;
    platform::http::CallPtr m_call;
};
