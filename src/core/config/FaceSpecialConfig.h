#pragma once
// Reads the special emoticons, "facespecialconfig.xml", into FaceSpecial records: the local
// copy (the configuration cache's "facespecilaconfig.xml", else the bundle's file) is
// reported to the delegate; a good web copy only refreshes the cache for the next start.
// Everything runs on the calling thread, except the download of loadFaceSpecialConfigXmlFromNet,
// which runs without holding it and whose copy is checked and stored on the HTTP client's
// thread (the OnThread variant downloads here and now).

#include "core/config/FaceSpecial.h"
#include "core/config/FaceSpecialConfigDelegate.h"
#include "platform/http/Http.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FaceSpecialConfig : public std::enable_shared_from_this<FaceSpecialConfig> {
public:
    static constexpr const char* kCacheName = "facespecilaconfig.xml";  // spelled so in the cache
    static constexpr const char* kBundleName = "facespecialconfig.xml";
    static constexpr const char* kParseFailed = "loadFaceConfigXml failed...please check";
    static constexpr const char* kEmptyFailed = "loadFaceSpecialConfigXml failed...please check";
    static constexpr const char* kXmlFailed = "parser XmlData failed...please check";

    static std::shared_ptr<FaceSpecialConfig> make() { return std::make_shared<FaceSpecialConfig>(); }

    // Parses and reports the local copy.
    void loadFacenameXml();
    // Starts downloading `url`; without network or data, reports the local copy again (at
    // once without network, else when the download ends).
    void loadFaceSpecialConfigXmlFromNet(const std::string& url);
    // Whether that download is running.
    bool isLoading() const { return m_call != nullptr; }
    // Downloads `url` here and now; without network or data, reports the local copy again.
    void loadFaceSpecialConfigXmlFromNetOnThread(const std::string& url);
    void handleResponseData(std::string_view data);
    // Returns whether the document parsed with at least one special emoticon.
    bool parserXmlDataIsParserXmlFromNet(const std::optional<std::string>& data, bool fromNet);

    std::shared_ptr<FaceSpecialConfigDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<FaceSpecialConfigDelegate>& d) { m_delegate = d; }
    int64_t version() const { return m_version; }
    const std::vector<std::shared_ptr<FaceSpecial>>& faces() const { return m_faces; }

private:
    class Events;
    void reportFailure(const std::string& error);

    std::weak_ptr<FaceSpecialConfigDelegate> m_delegate;
    int64_t m_version = 0;
    std::vector<std::shared_ptr<FaceSpecial>> m_faces;
    platform::http::CallPtr m_call;
};
