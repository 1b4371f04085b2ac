/*
 * Loads the gift catalogue from the cache, the bundle or the web and hands its gifts and tabs to
 * the delegate. The work is split in two: read() turns a document into an Events without touching
 * the loader, and apply() moves that into the members and reports. This lets the request path read
 * and store on a worker queue and apply on the main queue, while the other paths do both steps in
 * place. A web copy with gifts is both stored and reported. An exception while handling a web copy
 * falls back to the local one.
 */
#include "core/config/ItemConfigUtil.h"

#include "core/config/XmlEventParser.h"
#include "core/session/FileHelperAPI.h"
#include "core/web/PRequest.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"

#include <exception>

// Holds everything gathered from one document, so that a worker can fill it while the loader's own
// lists stay unchanged.
class ItemConfigUtil::Events : public XmlEventParser::Handler {
public:
    bool hasItems = false;  // an "items" element started
    int64_t version = 0;
    std::vector<std::shared_ptr<GiftHead>> giftHeads;
    std::vector<std::shared_ptr<Gift>> gifts;

    void didStartElement(std::string_view name) override {
        m_pending.elementStarted();
        // A further "items" element starts the lists afresh, so the last one in a document wins.
        if (name == "items") {
            hasItems = true;
            gifts.clear();
            gifts.reserve(6);
            giftHeads.clear();
        } else if (name == "item") {
            m_giftItem = std::make_shared<Gift>();
        } else if (name == "gifthead") {
            m_giftHead = std::make_shared<GiftHead>();
        }
    }

    void foundCharacters(std::string_view text) override { m_pending.characters(text); }

    void didEndElement(std::string_view name) override {
        // Taken once for every closing element, whether used or not, before the name is looked at.
        auto text = m_pending.take();
        if (name == "items") {
            platform::logf("parser loadItemConfigXml fnished, giftItemsCount: {}", gifts.size());
        } else if (name == "item") {
            // An item that closes before any "items" element has started is dropped; the same
            // holds for gift tabs below.
            if (m_giftItem && hasItems) gifts.push_back(m_giftItem);
            m_giftItem.reset();
        } else if (name == "NewVer") {
            // Read as a 32-bit number (clamped), then widened.
            version = platform::Value(text.value_or("")).intValue();
        } else if (name == "gifthead") {
            if (m_giftHead && hasItems) giftHeads.push_back(m_giftHead);
            m_giftHead.reset();
        } else if (name == "gifttype") {
            // The three tab fields are matched by name ahead of the gift fields, and their text is
            // dropped when no "gifthead" is open.
            if (m_giftHead) m_giftHead->giftType = std::move(text);
        } else if (name == "giftname") {
            if (m_giftHead) m_giftHead->giftName = std::move(text);
        } else if (name == "giftsort") {
            if (m_giftHead) m_giftHead->giftSort = std::move(text);
        } else if (m_giftItem) {
            // Elements without a matching field give nullptr and are skipped. An element that ends
            // without text clears its field, and a repeated one overwrites it.
            if (auto* field = m_giftItem->fieldForElement(name)) *field = std::move(text);
        }
    }

private:
    PendingText m_pending;
    std::shared_ptr<Gift> m_giftItem;
    std::shared_ptr<GiftHead> m_giftHead;
};

void ItemConfigUtil::reportFailure(const std::optional<std::string>& error) {
    if (auto d = delegate()) d->loadItemConfigXmlFromNetDidFailWithError(*this, error);
}

void ItemConfigUtil::loadItemConfigXmlFromLocation() {
    try {
        // The cached copy takes precedence, and the bundle's file is read only when there is none.
        // A bundle file that cannot be read is logged without a failure report.
        if (auto cached = FileHelperAPI::getConfigFileDataByName(kFileName)) {
            platform::log("load oldItemConfigXmlData...");
            parserXmlDataIsParserXmlFromNet(cached, false);
            return;
        }
        const auto path = platform::paths::bundleFile(kFileName);
        platform::logf("baseItemConfigXmlPath: {}", path.string());
        parserXmlDataIsParserXmlFromNet(platform::readFile(path), false);
    } catch (const std::exception&) {
        platform::log("loadItemConfigXmlFromLocation error...please check");
    }
}

void ItemConfigUtil::loadItemConfigXmlFromNet(const std::string& url) {
    platform::log("loadItemConfigXmlFromNet...");
    // The loader passes itself as the request's delegate, so the outcome arrives in
    // requestDidFailWithError() or requestDidFinishLoadingWithResult().
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "GET", platform::Value(), 0, {}, shared_from_this());
    m_request->disconnect();
    m_request->connect();
}

// Downloads on the calling thread. No network or an empty download ends here without a report to
// the delegate.
void ItemConfigUtil::loadItemConfigXmlFromNetUserFileHelper(const std::string& url) {
    if (!platform::Reachability::shared().connected()) {
        platform::log("没有网络，从本地读取baseconfig.xml文件...");
        return;
    }
    auto data = FileHelperAPI::getDataFromNetByUrl(url);
    if (data && !data->empty()) parserXmlDataIsParserXmlFromNet(data, true);
}

void ItemConfigUtil::requestDidFailWithError(PRequest&, const std::string& error) {
    m_request.reset();
    reportFailure(error);
}

void ItemConfigUtil::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    // The catalogue is read, and a readable one kept on the disk, on a worker; the request stays
    // this loader's until it is applied.
    giveText(data);
    // Keeps the loader alive until both queued blocks have run; data is captured by copy because
    // the reference need not outlast this call.
    auto self = shared_from_this();
    // Serves only as an identity to compare with m_request later and is not dereferenced.
    const PRequest* current = &request;
    platform::dispatch::async(platform::dispatch::globalQueue(), [self, current, data] {
        // Held through a shared pointer so that the worker can fill it and the main-queue block
        // can move the result out, which its read-only captures would not allow directly.
        auto events = std::make_shared<std::optional<Events>>();
        bool threw = false;
        try {
            *events = read(data);
        } catch (const std::exception&) {
            threw = true;
        }
        // Only a catalogue with at least one gift may replace the stored copy, so an empty or
        // refused download leaves the cache as it was.
        if (!threw && *events && !(*events)->gifts.empty() &&
            !FileHelperAPI::saveConfigFile2LocationDirToFile(data, kFileName))
            platform::log("ItemConfigUtil: the web copy could not be stored");
        platform::dispatch::async(platform::dispatch::mainQueue(), [self, current, data, events, threw] {
            if (self->m_request.get() != current) return;  // a newer load took over
            self->m_request.reset();
            try {
                if (!threw) {
                    // The last argument tells apply() that storing was already dealt with on the
                    // worker. The return follows even when apply() gives false, so only an
                    // exception leads to the local copy.
                    self->apply(data, std::move(*events), true, true);
                    return;
                }
            } catch (const std::exception&) {
            }
            self->readFailed(true);
        });
    });
}

void ItemConfigUtil::handleResponseData(const std::string& data) {
    giveText(data);
    parserXmlDataIsParserXmlFromNet(data, true);
}

// The delegate receives no text when the bytes are not valid UTF-8; parsing is given the raw bytes
// either way.
void ItemConfigUtil::giveText(const std::string& data) {
    std::optional<std::string> text;
    if (platform::isValidUtf8(data)) text = data;
    if (auto d = delegate()) d->loadItemConfigXmlFromNetDidReceiveXmlData(*this, text);
}

// Gives nothing when there is no document or the parser refuses it, while exceptions pass to the
// caller. It uses no member of the loader, which is what allows the call from the worker.
std::optional<ItemConfigUtil::Events> ItemConfigUtil::read(const std::optional<std::string>& data) {
    platform::log("loadItemConfigXml parserXmlData...");
    Events events;
    std::string error;
    if (!data || !XmlEventParser::parse(*data, events, &error)) {
        platform::logf("error...{}", data ? error : std::string("no data"));
        return std::nullopt;
    }
    return events;
}

bool ItemConfigUtil::parserXmlDataIsParserXmlFromNet(const std::optional<std::string>& data, bool fromNet) {
    try {
        return apply(data, read(data), fromNet);
    } catch (const std::exception&) {
        readFailed(fromNet);
        return false;
    }
}

// A refused document leaves version, gifts and tabs untouched, but a parsed one replaces them
// before the check for gifts, so an empty catalogue clears them and returns false. Failures are
// reported to the delegate for local data only; success is reported for both sources.
bool ItemConfigUtil::apply(const std::optional<std::string>& data, std::optional<Events> read, bool fromNet,
                           bool webCopyStored) {
    if (!read) {
        if (fromNet)
            platform::log("下载礼物配置文件失败,读取本地历史文件。。。");
        else
            reportFailure(std::nullopt);
        return false;
    }
    Events& events = *read;
    m_version = events.version;
    m_gifts = std::move(events.gifts);
    m_giftHeads = std::move(events.giftHeads);
    if (m_gifts.empty()) {
        if (!fromNet) reportFailure(std::nullopt);
        return false;
    }
    // A present read result implies that data holds a document, so it can be dereferenced.
    if (fromNet && !webCopyStored && !FileHelperAPI::saveConfigFile2LocationDirToFile(*data, kFileName))
        platform::log("ItemConfigUtil: the web copy could not be stored");
    if (auto d = delegate()) d->loadItemConfigXmlDidFinishLoadingWithVersion(*this, m_version);
    return true;
}

// A web copy that threw is replaced by loading the local one, which then does its own reporting.
// Local data has nothing further to fall back on, so its failure goes to the delegate.
void ItemConfigUtil::readFailed(bool fromNet) {
    platform::log("parser loadItemConfigXml failed...please check!");
    if (fromNet) {
        platform::log("解析礼物配置文件失败,读取本地历史文件。。。");
        loadItemConfigXmlFromLocation();
    } else {
        reportFailure(std::nullopt);
    }
}

// Converts GBK bytes and renames the encoding to match, since a declaration still saying "GB2312"
// would contradict the new bytes. Every exact "GB2312" in the text is changed, not just the
// declaration's, and the search steps over the 5 characters inserted. Bytes that cannot be
// converted give nothing.
std::optional<std::string> ItemConfigUtil::gb2312DataToUtf8Data(std::string_view data) {
    auto text = platform::gbkToUtf8(data);
    if (!text) return std::nullopt;
    std::string s = std::move(*text);
    for (size_t pos = 0; (pos = s.find("GB2312", pos)) != std::string::npos; pos += 5) s.replace(pos, 6, "UTF-8");
    return s;
}
