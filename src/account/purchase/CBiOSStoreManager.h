#pragma once
// Buys the service's coins through the store and has each purchase credited by the web
// service: one product request per purchase, the payment, the transaction finished, then
// the receipt posted to "iOsPay/iospay.aspx". Every receipt post stays in the user defaults
// until the web service has answered it with a JSON object (settings::kPendingIAPs, a list;
// settings::kLastIAP keeps the newest for the recharge screen's offer), so a paid receipt is never lost to a
// cut-off post, a restart or a second purchase. One object per process; it observes the
// payment queue only between initialStore and releaseStore. Main thread only.
//
//   auto& store = CBiOSStoreManager::sharedInstance();
//   store.initialStore();
//   store.setDelegate(self);
//   store.buyAmount(CBiOSStoreManager::productIdentifierForTier(4), "68");

#include "account/purchase/CBiOSStoreManagerDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "platform/services/PaymentQueue.h"
#include "platform/services/ProductsRequest.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CBiOSStoreManager : public platform::services::PaymentTransactionObserver,
                          public platform::services::ProductsRequestDelegate,
                          public std::enable_shared_from_this<CBiOSStoreManager> {
public:
    static constexpr const char* kVerifyPath = "iOsPay/iospay.aspx";
    static constexpr const char* kProductPrefix = "cn.corvina";
    static constexpr const char* kNoProduct = "无法获取产品信息，购买失败。";
    static constexpr int kMaxVerifyFailures = 3;

    static CBiOSStoreManager& sharedInstance();

    // The product identifier and amount of recharge tier 1…6; empty outside.
    static std::string productIdentifierForTier(int tier);
    static std::string amountForTier(int tier);
    // The amount of the tier whose identifier ends with this product's suffix; empty if none.
    static std::string amountForProductIdentifier(const std::string& identifier);

    void initialStore();
    void releaseStore();
    void buyAmount(const std::string& productIdentifier, const std::string& amount);
    void requestProductData(const std::string& productIdentifier);
    // Posts every pending receipt entry again, as stored; nothing when there is none.
    void verifyLastIAPFromSelfServer();

    std::shared_ptr<CBiOSStoreManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CBiOSStoreManagerDelegate>& d) { m_delegate = d; }
    // The most failed posts in a row of any pending entry.
    int verifyCount() const;
    const std::string& buyProductIDTag() const { return m_buyProductIDTag; }
    const std::string& amount() const { return m_amount; }
    // The pending receipt posts, oldest first.
    static std::vector<platform::Value> pendingEntries();

    // PaymentTransactionObserver
    void paymentQueueUpdatedTransactions(
        platform::services::PaymentQueue& queue,
        const std::vector<std::shared_ptr<platform::services::PaymentTransaction>>& transactions) override;
    void paymentQueueRestoreCompletedTransactionsFailedWithError(platform::services::PaymentQueue& queue,
                                                                 const std::string& error) override;
    // ProductsRequestDelegate
    void productsRequestDidReceiveResponse(platform::services::ProductsRequest& request,
                                           const platform::services::ProductsResponse& response) override;
    void requestDidFailWithError(platform::services::ProductsRequest& request, const std::string& error) override;
    void requestDidFinish(platform::services::ProductsRequest& request) override;

    struct Token {};
    explicit CBiOSStoreManager(Token) {}

private:
    void completeTransaction(const std::shared_ptr<platform::services::PaymentTransaction>& transaction);
    void failedTransaction(const std::shared_ptr<platform::services::PaymentTransaction>& transaction);
    void verifyFromSelfServer(const std::shared_ptr<platform::services::PaymentTransaction>& transaction);
    void post(const platform::Value& entry);
    void onReply(const platform::Value& entry, const std::optional<platform::Value>& reply);
    static void storePending(std::vector<platform::Value> entries);
    static void removePending(const std::string& key);

    std::string m_buyProductIDTag;
    std::string m_amount;
    std::map<std::string, int> m_failures;  // by entry key: failed posts in a row
    std::map<std::string, platform::http::CallPtr> m_posts;
    std::weak_ptr<CBiOSStoreManagerDelegate> m_delegate;
    std::shared_ptr<platform::services::ProductsRequest> m_productsRequest;
    bool m_observing = false;
};
