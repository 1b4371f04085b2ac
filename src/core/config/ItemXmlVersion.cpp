/*
 * Runs two separate paths that meet only at the delegate. The check moves to the main run loop,
 * reads reachability and reports the answer. The reply path takes a body, sets the new version
 * from its JSON and the old one from the catalogue on the device, then reports true whatever the
 * two numbers are. The delegate is held weakly, so a report is skipped once it is gone.
 */
#include "core/config/ItemXmlVersion.h"

#include "core/CoreTexts.h"
#include "core/config/ItemConfigUtil.h"
#include "core/session/FileHelperAPI.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <exception>

void ItemXmlVersion::checkItemXmlVersion() {
    // The queued task holds a shared pointer, so the checker lives until the check has run.
    // shared_from_this() needs an object already owned by a shared_ptr, as make() gives.
    auto self = shared_from_this();
    platform::RunLoop::main().perform([self] { self->loadItemXmlVersionFromNet(); });
}

void ItemXmlVersion::loadItemXmlVersionFromNet() {
    try {
        platform::log("loadItemXmlVersionFromNet...");
        // The second operand is constantly true, so the answer equals reachability. A
        // std::exception from the delegate's call also ends in the catch below.
        const bool need = platform::Reachability::shared().connected() && isNeedUpdateItemVersion();
        if (auto d = delegate()) d->isNeedUpdateItemXmlVersion(need);
        platform::log("loadItemXmlVersionFromNet end.....");
    } catch (const std::exception&) {
        platform::log("loadItemXmlVersionFromNet error....");
    }
}

void ItemXmlVersion::handleResponseData(const std::optional<std::string>& data) {
    platform::log("loadItemXmlVersionFromNet handleResponseData...");
    if (data) {
        const std::string text = platform::sanitizeUtf8(*data);
        if (auto d = delegate()) d->loadItemXmlVersionDidReceiveJsonData(*this, text);
        parserJsonData(text);
    } else {
        m_newVersion = 0;
    }
    loadItemXmlVersionFromLocation();
    if (auto d = delegate()) d->isNeedUpdateItemXmlVersion(true);
}

void ItemXmlVersion::parserJsonData(const std::string& text) {
    m_newVersion = 0;
    std::string why;
    auto reply = platform::Value::fromJson(text, &why);
    if (!reply) {
        // Text that is not JSON is reported with the parser's reason, other non-dictionary JSON
        // without one. Both return before the finish report, with the new version at 0.
        if (auto d = delegate()) d->loadItemXmlVersionDidFailWithError(*this, why);
        return;
    }
    if (!reply->isDictionary()) {
        if (auto d = delegate()) d->loadItemXmlVersionDidFailWithError(*this, std::nullopt);
        return;
    }
    if (ReplyEnvelope::succeeded(*reply)) {
        const auto& ver = (*reply)["ver"];
        if (!ver.isNull()) {
            m_newVersion = ver.longLongValue();
            platform::logf("current version: {}", ver.stringValue());
        } else {
            m_error = texts::kServerDataError;
        }
    } else {
        m_error = (*reply)["msg"].isNull() ? std::nullopt : std::optional<std::string>((*reply)["msg"].stringValue());
    }
    if (auto d = delegate()) d->loadItemXmlVersionDidFinishLoadingWithResult(*this, m_error);
}

void ItemXmlVersion::loadItemXmlVersionFromLocation() {
    auto data = FileHelperAPI::getConfigFileDataByName(ItemConfigUtil::kFileName);
    // The bundle is read only when there is no cached copy; a cached copy without "NewVer" gives
    // 0, not the bundle's number.
    if (!data) data = platform::readFile(platform::paths::bundleFile(ItemConfigUtil::kFileName));
    m_oldVersion = 0;
    if (data) parserXmlDataFromLocation(*data);
}

void ItemXmlVersion::parserXmlDataFromLocation(std::string_view data) {
    m_oldVersion = 0;
    // libxml2 takes the length as an int, so a larger document is refused before the cast.
    if (data.empty() || data.size() > static_cast<size_t>(INT_MAX)) return;
    constexpr int kOptions =
        XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET;
    xmlTextReaderPtr reader =
        xmlReaderForMemory(data.data(), static_cast<int>(data.size()), nullptr, nullptr, kOptions);
    if (reader == nullptr) return;
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
        const xmlChar* name = xmlTextReaderConstName(reader);
        if (name == nullptr || std::string_view(reinterpret_cast<const char*>(name)) != "NewVer") continue;
        // The caller owns this string and must free it, while `name` belongs to the reader.
        xmlChar* text = xmlTextReaderReadString(reader);
        m_oldVersion = platform::Value(text != nullptr ? reinterpret_cast<const char*>(text) : "").longLongValue();
        xmlFree(text);
        break;
    }
    xmlFreeTextReader(reader);
}
