/*
 * Loads the base configuration from a stored copy, the bundle or the web, and turns its XML into a
 * BaseConfig. A local load tries the stored copy, then the bundle, and gives the outcome to the
 * delegate. A web load checks the download and stores it without handing it to the delegate, so it
 * is a later local load that delivers it. With no connection the web routes turn to the local load
 * at once.
 */
#include "core/config/BaseConfigUtil.h"

#include "core/config/ConfigDownload.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/http/Reachability.h"

#include <libxml/xmlreader.h>

#include <exception>
#include <utility>

namespace {

// Entities are left alone and nothing is fetched from the network: the document is data
// from outside. No error or warning reports, blank nodes dropped, CDATA read as text.
constexpr int kReaderOptions =
    XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET;

using TextField = BaseConfig::Text BaseConfig::*;
// Pairs an element name with the field that takes its text, so a new text field needs a row here
// and no change in parse. Case counts: "Dianxin" matches, "DianXin" does not.
constexpr std::pair<const char*, TextField> kTextFields[] = {
    {"UpdateURL", &BaseConfig::updateUrl},
    {"APKMD5", &BaseConfig::apkMD5},
    {"RoomListURL", &BaseConfig::roomListUrl},
    {"RegistURL", &BaseConfig::registUrl},
    {"UserInfoURL", &BaseConfig::userInfoUrl},
    {"FavoritesRoomURL", &BaseConfig::favoritesRoomUrl},
    {"RechargeURL", &BaseConfig::rechargeUrl},
    {"ItemConfigURL", &BaseConfig::itemConfigUrl},
    {"ItemPicRootURL", &BaseConfig::itemPicRootUrl},
    {"AndroidItemXmlURL", &BaseConfig::androidItemXmlUrl},
    {"HostYu", &BaseConfig::hostYu},
    {"Dianxin", &BaseConfig::dianXin},
    {"WangTong", &BaseConfig::wangTong},
    {"ItemXMLVer", &BaseConfig::itemXmlVer},
    {"LatestVer", &BaseConfig::latestVer},
    {"LowestVer", &BaseConfig::lowestVer},
    {"GuestLoginURL", &BaseConfig::guestLoginUrl},
    {"RechargeType", &BaseConfig::rechargeType},
};

// The reader hands over a string that the caller must free, hence the copy. An element without
// text gives "", so its field ends up present but empty, not absent.
std::string elementText(xmlTextReaderPtr reader) {
    xmlChar* text = xmlTextReaderReadString(reader);
    std::string out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

std::string nodeName(xmlTextReaderPtr reader) {
    const xmlChar* name = xmlTextReaderConstName(reader);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

struct ReaderCloser {
    void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

}  // namespace

void BaseConfigUtil::reportFailure(const std::string& error) {
    if (auto d = delegate())
        d->loadBaseConfigXmlDidParserFailWithError(*this, error);
    else
        platform::logf("{}please check", error);
}

void BaseConfigUtil::loadBaseConfigXmlFromLocation() {
    try {
        if (auto cached = FileHelperAPI::getConfigFileDataByName(kFileName)) {
            platform::log("load oldBaseConfigXmlData...");
            // The stored copy is parsed directly, not through parserXmlDataIsDataFromNet, so an
            // invalid one leads on to the bundle instead of an error report.
            if (auto config = parse(*cached); config && config->isValid()) {
                if (auto d = delegate()) d->loadBaseConfigXmlDidParserFinishWithResult(*this, config);
                return;
            }
            // A broken cached copy must not cost the configuration: the bundle has one.
            platform::log("cached baseconfig.xml is unusable, reading the bundle copy...");
        }
        const auto path = platform::paths::bundleFile(kFileName);
        platform::logf("baseConfigXmlPath: {}", path.string());
        auto data = platform::readFile(path);
        if (!data) {
            reportFailure(kLoadFailed);
            return;
        }
        parserXmlDataIsDataFromNet(data, false);
    } catch (const std::exception&) {
        platform::log("loadItemConfigXmlFromLocation error...please check");
    }
}

void BaseConfigUtil::loadBaseConfigXmlFromNet(const std::string& url) {
    // The strong reference keeps this object alive until the main loop has run the task.
    auto self = shared_from_this();
    platform::RunLoop::main().perform([self, url] { self->startWebLoad(url); });
}

void BaseConfigUtil::startWebLoad(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        platform::log("没有网络，从本地读取baseconfig.xml文件...");
        loadBaseConfigXmlFromLocation();
        return;
    }
    auto self = shared_from_this();
    if (m_call) m_call->cancel();
    m_call = configdownload::start(
        url, [](const std::string& body) { return storeWebCopy(body) == WebCopy::Unreadable; },
        [self](bool fallBack) {
            // The handle is dropped first, so a local load that follows runs with no call held.
            // The captured self keeps this object alive for the callback.
            self->m_call.reset();
            if (fallBack) self->loadBaseConfigXmlFromLocation();
        });
}

// Stores a downloaded body if it proves usable. Dropped covers text that is not UTF-8, a parse
// that throws and a record without a lowest version; the copy stored earlier then stays.
// Unreadable means that no XML reader could be made, and handleResponseData falls back to the
// local load on that result alone.
BaseConfigUtil::WebCopy BaseConfigUtil::storeWebCopy(std::string_view data) {
    if (!platform::isValidUtf8(data)) return WebCopy::Dropped;  // not text
    // An XML declaration must stand at the very start of the document, so a leading line break
    // would spoil the parse. The trimmed text is also what gets stored.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!data.empty() && blank(data.front())) data.remove_prefix(1);
    while (!data.empty() && blank(data.back())) data.remove_suffix(1);
    platform::log("BaseConfigUtil parserXmlData...");
    std::shared_ptr<BaseConfig> config;
    try {
        // A temporary object does the parsing, so the m_baseConfig of a loader in use is not
        // touched.
        config = BaseConfigUtil().parse(data);
    } catch (const std::exception&) {
        platform::log("parser XmlData failed...please check!");
        return WebCopy::Dropped;
    }
    if (!config) return WebCopy::Unreadable;
    if (!config->isValid()) return WebCopy::Dropped;
    if (!FileHelperAPI::saveConfigFile2LocationDirToFile(std::string(data), kFileName))
        platform::log("BaseConfigUtil: the web copy could not be stored");
    return WebCopy::Stored;
}

// Fetches on the calling thread and waits for the data. A fallback to the local load, with its
// delegate calls, runs on that thread too.
void BaseConfigUtil::loadBaseConfigXmlFromNetOnThread(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        platform::log("没有网络，从本地读取baseconfig.xml文件...");
        loadBaseConfigXmlFromLocation();
        return;
    }
    auto data = FileHelperAPI::getDataFromNetByUrl(url);
    if (!data) {
        loadBaseConfigXmlFromLocation();
        return;
    }
    handleResponseData(*data);
}

void BaseConfigUtil::handleResponseData(std::string_view data) {
    if (storeWebCopy(data) == WebCopy::Unreadable) loadBaseConfigXmlFromLocation();
}

std::shared_ptr<BaseConfig> BaseConfigUtil::parse(std::string_view data) {
    std::unique_ptr<xmlTextReader, ReaderCloser> reader(
        xmlReaderForMemory(data.data(), static_cast<int>(data.size()), nullptr, nullptr, kReaderOptions));
    if (!reader) return nullptr;
    // A new record for each parse keeps old values out and leaves a record already given to the
    // delegate unchanged.
    m_baseConfig = std::make_shared<BaseConfig>();
    // The read gives 1 while there is a node, and 0 or a negative value at the end or on an error.
    // Elements match at any depth, and a repeated one overwrites the earlier text.
    while (xmlTextReaderRead(reader.get()) == 1) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT) continue;
        const std::string name = nodeName(reader.get());
        bool done = false;
        for (const auto& [element, field] : kTextFields) {
            if (name == element) {
                (*m_baseConfig).*field = elementText(reader.get());
                done = true;
                break;
            }
        }
        if (done) continue;
        if (name == "LoginServerList") {
            // The list must exist before the walk, which appends servers only when it does. The
            // returned server is ignored here.
            m_baseConfig->loginServerList.emplace();
            m_baseConfig->loginServerList->reserve(3);
            parserLoginServerListEndElement(reader.get(), name);
        } else if (name == "TestLoginServerList") {
            m_baseConfig->testLoginServerList = parserLoginServerListEndElement(reader.get(), name);
        }
    }
    if (m_baseConfig->loginServerList) {
        for (const auto& s : *m_baseConfig->loginServerList) platform::logf("ip={}", s->ip.value_or(""));
    }
    return m_baseConfig;
}

// Walks from a list element to its end tag and returns the last server met. Both port spellings
// fill in the current server, but only "Port" can append it to loginServerList. If the servers are
// complete, IP a, Port 1, IP b, Port 2 adds two entries and returns b; IP c, PORT 3 adds none and
// returns c.
std::shared_ptr<LoginServer> BaseConfigUtil::parserLoginServerListEndElement(xmlTextReaderPtr reader,
                                                                             const std::string& name) {
    auto current = std::make_shared<LoginServer>();
    // Without this exit the loop would look for an end tag that never comes and swallow the
    // elements after this one.
    if (xmlTextReaderIsEmptyElement(reader) == 1) return current;  // no end element follows
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_END_ELEMENT && nodeName(reader) == name) break;
        if (type != XML_READER_TYPE_ELEMENT) continue;
        const std::string element = nodeName(reader);
        if (element == "IP") {
            // The previous server may already be in the list, which shares it by pointer, so each
            // IP needs an object of its own.
            current = std::make_shared<LoginServer>();
            current->ip = ServiceRoots::serverHost(elementText(reader));
        } else if (element == "Port") {
            current->port = elementText(reader);
            if (current->isComplete() && m_baseConfig && m_baseConfig->loginServerList)
                m_baseConfig->loginServerList->push_back(current);
        } else if (element == "PORT") {
            current->port = elementText(reader);
        }
    }
    return current;
}

// The source decides how a failure is told: local data reports it to the delegate, web data only
// logs it, falls back or just returns false. The fallback cannot loop, because the local load
// calls this method with fromNet false.
bool BaseConfigUtil::parserXmlDataIsDataFromNet(const std::optional<std::string>& data, bool fromNet) {
    platform::log("BaseConfigUtil parserXmlData...");
    if (!data) return false;
    std::shared_ptr<BaseConfig> config;
    try {
        config = parse(*data);
    } catch (const std::exception&) {
        if (fromNet)
            platform::log("parser XmlData failed...please check!");
        else
            reportFailure(kXmlFailed);
        return false;
    }
    if (!config) {
        if (fromNet)
            loadBaseConfigXmlFromLocation();
        else
            reportFailure(kLoadFailed);
        return false;
    }
    if (!config->isValid()) {
        if (!fromNet) reportFailure(kParseFailed);
        return false;
    }
    if (fromNet) {
        // Web data is stored exactly as it came, and the delegate is not called for it.
        if (!FileHelperAPI::saveConfigFile2LocationDirToFile(*data, kFileName))
            platform::log("BaseConfigUtil: the web copy could not be stored");
    } else if (auto d = delegate()) {
        d->loadBaseConfigXmlDidParserFinishWithResult(*this, config);
    }
    return true;
}
