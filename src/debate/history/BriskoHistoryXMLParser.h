#pragma once
// Loads a recorded debate's history index ("items" of "item" with "chatId" and "chatDate")
// from the video server and parses it with a SAX parser that loads neither entities nor
// anything from the network. Each element's text is every character run between its tags,
// joined. A second "items" element starts a new list. Main thread.
//
//   auto index = BriskoHistoryXMLParser::make();
//   index->loadItemConfigXmlFromUrl(ServiceRoots::videoRoot() + "video/history_video_mobile/42.xml");
//   ... index->items()  // none until the download has been parsed

#include "debate/history/BriskoChatXml.h"
#include "platform/http/Http.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BriskoHistoryXMLParser : public std::enable_shared_from_this<BriskoHistoryXMLParser> {
public:
    using Items = std::vector<std::shared_ptr<BriskoChatXml>>;
    static constexpr const char* kBundleFile = "BriskoHistoryChat.xml";
    // Longest index file read.
    static constexpr size_t kMaxBytes = 4u << 20;

    static std::shared_ptr<BriskoHistoryXMLParser> make() { return std::make_shared<BriskoHistoryXMLParser>(); }
    ~BriskoHistoryXMLParser();

    // Starts the download (certificates checked); returns at once.
    void loadItemConfigXmlFromUrl(const std::string& url);
    // Parses the bundle's "BriskoHistoryChat.xml".
    void loadItemConfigXmlFromLocation();
    // Parses `data` into the entries; false (and a log line) on a parse error.
    bool parse(std::string_view data);

    // None until an "items" element has started.
    const std::optional<Items>& items() const { return m_items; }
    bool isLoading() const { return m_request != nullptr; }

    // The SAX parser's calls.
    void didStartElement(std::string_view name);
    void foundCharacters(std::string_view text);
    void didEndElement(std::string_view name);

private:
    std::optional<Items> m_items;
    std::shared_ptr<BriskoChatXml> m_item;
    std::string m_storingElementName;
    platform::http::CallPtr m_request;
};
