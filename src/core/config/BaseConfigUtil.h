#pragma once
// Reads "baseconfig.xml" into a BaseConfig: the local copy first (the configuration cache,
// or the bundle's copy when the cache has none or an unusable one) and reports it; the web
// copy is checked and stored in the cache for the next start, never reported. Main thread;
// the web copy of loadBaseConfigXmlFromNet is read and stored on the HTTP client's thread.

#include "core/config/BaseConfig.h"
#include "core/config/BaseConfigUtilDelegate.h"
#include "platform/http/Http.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _xmlTextReader* xmlTextReaderPtr;

class BaseConfigUtil : public std::enable_shared_from_this<BaseConfigUtil> {
public:
    static constexpr const char* kFileName = "baseconfig.xml";
    static constexpr const char* kLoadFailed = "load BaseConfig xml failed...";
    static constexpr const char* kParseFailed = "parser BaseConfig xml failed...";
    static constexpr const char* kXmlFailed = "parser XmlData failed...";

    static std::shared_ptr<BaseConfigUtil> make() { return std::make_shared<BaseConfigUtil>(); }

    // Reads and reports the local copy before returning.
    void loadBaseConfigXmlFromLocation();
    // Queues the web load on the main run loop (runs after the caller returns); the download
    // runs there without holding the loop, and is read and stored off it.
    void loadBaseConfigXmlFromNet(const std::string& url);
    // Whether that download is running.
    bool isLoading() const { return m_call != nullptr; }
    // Downloads synchronously and stores a valid copy; without network or data, loads the
    // local copy instead.
    void loadBaseConfigXmlFromNetOnThread(const std::string& url);
    void handleResponseData(std::string_view data);
    // Parses `data`; local data is reported, valid web data stored. Returns whether the
    // record was valid.
    bool parserXmlDataIsDataFromNet(const std::optional<std::string>& data, bool fromNet);
    std::shared_ptr<LoginServer> parserLoginServerListEndElement(xmlTextReaderPtr reader, const std::string& name);

    std::shared_ptr<BaseConfigUtilDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<BaseConfigUtilDelegate>& d) { m_delegate = d; }
    const std::shared_ptr<BaseConfig>& baseConfig() const { return m_baseConfig; }

private:
    // What became of a web copy: stored in the cache, or dropped; Unreadable asks for the
    // local copy instead.
    enum class WebCopy { Stored, Dropped, Unreadable };
    // Checks a web copy (text, trimmed, a valid record) and stores it. Any thread: it touches
    // nothing of this object's.
    static WebCopy storeWebCopy(std::string_view data);
    void startWebLoad(const std::string& url);
    void reportFailure(const std::string& error);
    // Parses without reporting; the record, or nothing when the reader could not be opened.
    std::shared_ptr<BaseConfig> parse(std::string_view data);

    std::weak_ptr<BaseConfigUtilDelegate> m_delegate;
    std::shared_ptr<BaseConfig> m_baseConfig;
    platform::http::CallPtr m_call;
};
