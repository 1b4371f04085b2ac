#pragma once
// Reads the gift catalogue "itemconfig.xml" (GB2312, declared in the document) into Gift and
// GiftHead records and reports them to its delegate.
//
//   loader->loadItemConfigXmlFromLocation();   // the cached copy, else the bundle's; reports
//   loader->loadItemConfigXmlFromNet(url);     // asynchronous; a good copy is cached and reported
//
// Each parse describes its own document: records of an earlier parse never carry over. A
// loader belongs to the thread that uses it (the main thread for the asynchronous load).

#include "core/config/Gift.h"
#include "core/config/GiftHead.h"
#include "core/config/ItemConfigUtilDelegate.h"
#include "core/web/PRequestDeletegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PRequest;

class ItemConfigUtil : public PRequestDeletegate, public std::enable_shared_from_this<ItemConfigUtil> {
public:
    static constexpr const char* kFileName = "itemconfig.xml";

    static std::shared_ptr<ItemConfigUtil> make() { return std::make_shared<ItemConfigUtil>(); }

    // Parses the cached copy, else the bundle's, as local data before returning.
    void loadItemConfigXmlFromLocation();
    // Starts a GET of `url` on this thread's run loop; the body is given to the delegate as
    // text, read on a worker and applied here as web data (request() is set until then).
    void loadItemConfigXmlFromNet(const std::string& url);
    // Downloads `url` synchronously (when the network is reachable) and parses it as web data.
    void loadItemConfigXmlFromNetUserFileHelper(const std::string& url);
    // Local data: reported, or a failure without error. Web data: cached and reported when
    // it holds an item, else dropped. Returns whether a catalogue was reported.
    bool parserXmlDataIsParserXmlFromNet(const std::optional<std::string>& data, bool fromNet);
    // Gives the body to the delegate as text, then parses it as web data.
    void handleResponseData(const std::string& data);
    // GBK bytes to UTF-8 with the declaration naming UTF-8; nothing when they do not decode.
    static std::optional<std::string> gb2312DataToUtf8Data(std::string_view data);

    // PRequestDeletegate
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

    std::shared_ptr<ItemConfigUtilDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ItemConfigUtilDelegate>& d) { m_delegate = d; }
    int64_t version() const { return m_version; }
    // The gifts in file order (empty when the document had no "items").
    const std::vector<std::shared_ptr<Gift>>& gifts() const { return m_gifts; }
    const std::vector<std::shared_ptr<GiftHead>>& giftHeads() const { return m_giftHeads; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }

private:
    class Events;
    void giveText(const std::string& data);
    // Parses a document (any thread); nothing when it does not parse.
    static std::optional<Events> read(const std::optional<std::string>& data);
    // Takes what `read` made: web data cached (unless the reader's worker stored it already) and
    // reported when it holds an item.
    bool apply(const std::optional<std::string>& data, std::optional<Events> read, bool fromNet,
               bool webCopyStored = false);
    // A parse that threw: web data falls back to the local copy.
    void readFailed(bool fromNet);
    void reportFailure(const std::optional<std::string>& error);

    std::weak_ptr<ItemConfigUtilDelegate> m_delegate;
    std::shared_ptr<PRequest> m_request;
    int64_t m_version = 0;
    std::vector<std::shared_ptr<GiftHead>> m_giftHeads;
    std::vector<std::shared_ptr<Gift>> m_gifts;
};
