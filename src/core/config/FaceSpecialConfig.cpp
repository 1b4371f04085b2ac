/*
 * Loads the special emoticons from the cache or the bundle and refreshes the cache from the web.
 * Both sources meet in parserXmlDataIsParserXmlFromNet(), where fromNet decides the outcome: a
 * local copy is reported to the delegate, a web copy is only written to the cache. The
 * asynchronous download does its parsing in a separate temporary loader, so this object's members
 * are not touched from the HTTP client's thread. Missing network or an empty download leads back
 * to loadFacenameXml().
 */
#include "core/config/FaceSpecialConfig.h"

#include "core/config/ConfigDownload.h"
#include "core/config/FaceListEvents.h"
#include "core/session/FileHelperAPI.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"

#include <cctype>
#include <exception>

// Collects one document's records and version apart from the loader, which takes them over only
// after the parser has accepted the whole document.
class FaceSpecialConfig::Events : public FaceListEvents<FaceSpecial> {
public:
    int64_t version = 0;

    Events() : FaceListEvents("items") {}

protected:
    void endField(std::string_view name, std::optional<std::string> text, FaceSpecial* face) override {
        // Tested before the null check, because the version is taken whether or not a face record
        // is open. Without this element the version stays 0.
        if (name == "NewVer") {
            version = platform::Value(text.value_or("")).intValue();  // 32-bit, widened
        } else if (face == nullptr) {
            return;
        } else if (name == "pic") {
            face->pic = std::move(text);
        } else if (name == "HK") {
            // The cast to unsigned char is needed because toupper() is undefined for negative
            // values, which bytes of non-ASCII text can be where char is signed. "a1b" becomes
            // "A1B".
            if (text)
                for (auto& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            face->hk = std::move(text);
        } else if (name == "CN") {
            // An element without text still sets the name, to "[]".
            face->cn = "[" + text.value_or("") + "]";
        } else if (name == "nType") {
            face->ntype = std::move(text);
        }
    }
};

void FaceSpecialConfig::reportFailure(const std::string& error) {
    if (auto d = delegate())
        d->loadFaceSpecialConfigDidParserFailWithError(*this, error);
    else
        platform::log(error);
}

void FaceSpecialConfig::loadFacenameXml() {
    try {
        // A cached copy is used whatever its parse result; the bundle's file is read only when the
        // cache gives nothing.
        if (auto cached = FileHelperAPI::getConfigFileDataByName(kCacheName)) {
            parserXmlDataIsParserXmlFromNet(cached, false);
            return;
        }
        parserXmlDataIsParserXmlFromNet(platform::readFile(platform::paths::bundleFile(kBundleName)), false);
    } catch (const std::exception&) {
        platform::log("loadItemConfigXmlFromLocation error...please check");
    }
}

void FaceSpecialConfig::loadFaceSpecialConfigXmlFromNet(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        // Without network the synchronous variant goes straight to the local copy, so nothing is
        // left running.
        loadFaceSpecialConfigXmlFromNetOnThread(url);
        return;
    }
    auto self = shared_from_this();
    // Cancelled first, because the older download's completion would otherwise reset m_call while
    // it already holds the new call.
    if (m_call) m_call->cancel();
    m_call = configdownload::start(
        url,
        [](const std::string& body) {
            // Checked and cached by a reader of its own: this object is the main thread's.
            if (!body.empty()) make()->handleResponseData(body);
            // Only an empty body asks for the local copy; a body that was refused by the parser is
            // just logged.
            return body.empty();
        },
        [self](bool fallBack) {
            // Cleared before the local copy is reported, so a delegate asking isLoading() from its
            // callback gets false.
            self->m_call.reset();
            if (fallBack) self->loadFacenameXml();
        });
}

void FaceSpecialConfig::loadFaceSpecialConfigXmlFromNetOnThread(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        platform::log("没有网络，从本地读取baseconfig.xml文件...");
        loadFacenameXml();
        return;
    }
    auto data = FileHelperAPI::getDataFromNetByUrl(url);
    if (!data || data->empty()) {
        loadFacenameXml();
        return;
    }
    handleResponseData(*data);
}

// Trims blanks around the text, since an XML declaration must stand at the very start:
// "\n<items/>\r\n" is parsed as "<items/>". Data that is not valid UTF-8 is passed on as no
// document, which the parser step refuses.
void FaceSpecialConfig::handleResponseData(std::string_view data) {
    std::optional<std::string> text;
    if (platform::isValidUtf8(data)) {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        while (!data.empty() && blank(data.front())) data.remove_prefix(1);
        while (!data.empty() && blank(data.back())) data.remove_suffix(1);
        text = std::string(data);
    }
    parserXmlDataIsParserXmlFromNet(text, true);
}

bool FaceSpecialConfig::parserXmlDataIsParserXmlFromNet(const std::optional<std::string>& data, bool fromNet) {
    try {
        Events events;
        if (!events.read(data)) {
            if (fromNet)
                platform::log("下载特殊表情配置文件失败,读取本地历史文件。。。");
            else
                reportFailure(kParseFailed);
            return false;
        }
        // Version and faces are replaced before the empty check, so a document without faces
        // empties the loader's list even though false is returned. A refused document changes
        // neither.
        m_version = events.version;
        m_faces = std::move(events.faces);
        if (m_faces.empty()) {
            if (fromNet)
                platform::log(" 解析网络资源facespecialconfig.xml错误");
            else
                reportFailure(kEmptyFailed);
            return false;
        }
        if (fromNet) {
            // Dereferencing data is sound here, because read() returns true only when there is a
            // document. The trimmed text is what gets stored.
            if (!FileHelperAPI::saveConfigFile2LocationDirToFile(*data, kCacheName))
                platform::log("FaceSpecialConfig: the web copy could not be stored");
        } else if (auto d = delegate()) {
            d->loadFaceSpecialConfigDidFinishLoadingWithVersion(*this, m_version);
        }
        return true;
    } catch (const std::exception&) {
        if (delegate())
            reportFailure(kXmlFailed);
        else
            platform::log("parser XmlData failed...please check!");
        return false;
    }
}
