/*
 * Turns a product choice into a payment and has the receipt checked by the program's own web
 * service. buyAmount looks the product up, the answer adds a payment to the queue, and a purchased
 * transaction becomes an entry that is stored in the user defaults and then posted. A JSON object
 * in reply settles the entry; otherwise the post is repeated up to a limit, and the entry stays
 * stored for verifyLastIAPFromSelfServer. The entry's "key" links the stored list, the running
 * posts and the failure counts. initialStore must run before queue updates can arrive.
 */
#include "account/purchase/CBiOSStoreManager.h"

#include "account/AccountSettingsKeys.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/UserDefaults.h"

#include <array>
#include <mutex>

using platform::Value;
using platform::services::PaymentQueue;
using platform::services::PaymentTransaction;

namespace {

// The end of a product identifier with its amount as text. The amount enters the receipt key as
// written, so "6" and "6.00" would give different keys.
struct Tier {
    const char* suffix;
    const char* amount;
};
// Tier n is at index n - 1. No suffix is the tail of another, so an identifier matches one row at
// most.
constexpr std::array<Tier, 6> kTiers = {{{".vindaBK.one", "6"},
                                         {".vindaBK.two", "12"},
                                         {".vindaBK.three", "30"},
                                         {".vindaBK.four", "68"},
                                         {".vindaBK.five", "128"},
                                         {".vindaBK.six", "328"}}};

// The form fields in posting order; the names must equal the dictionary keys set in
// verifyFromSelfServer.
constexpr std::array<const char*, 5> kFields = {"userid", "amount", "type", "key", "receiptdata"};

// The size test comes first, as the unsigned subtraction would wrap around for a text shorter than
// the suffix.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Held by a shared_ptr so that shared_from_this and weak_from_this work. The mutex guards the
// creation, not later use of the object.
CBiOSStoreManager& CBiOSStoreManager::sharedInstance() {
    static std::mutex mutex;
    static std::shared_ptr<CBiOSStoreManager> instance;
    std::lock_guard lock(mutex);
    if (!instance) instance = std::make_shared<CBiOSStoreManager>(Token{});
    return *instance;
}

// Tier 3 gives the prefix followed by ".vindaBK.three"; 0 and 7 give empty text, which callers
// take as "no such tier".
std::string CBiOSStoreManager::productIdentifierForTier(int tier) {
    if (tier < 1 || tier > static_cast<int>(kTiers.size())) return {};
    return std::string(kProductPrefix) + kTiers[static_cast<size_t>(tier - 1)].suffix;
}

std::string CBiOSStoreManager::amountForTier(int tier) {
    if (tier < 1 || tier > static_cast<int>(kTiers.size())) return {};
    return kTiers[static_cast<size_t>(tier - 1)].amount;
}

std::string CBiOSStoreManager::amountForProductIdentifier(const std::string& identifier) {
    for (const Tier& t : kTiers) {
        if (endsWith(identifier, t.suffix)) return t.amount;
    }
    return {};
}

// The flag keeps a repeated call from registering the observer twice.
void CBiOSStoreManager::initialStore() {
    if (m_observing) return;
    m_observing = true;
    PaymentQueue::defaultQueue().addTransactionObserver(shared_from_this());
}

// Removes the observer if it was added and drops the delegate. Running receipt posts are left
// alone and still settle their entries.
void CBiOSStoreManager::releaseStore() {
    if (m_observing) PaymentQueue::defaultQueue().removeTransactionObserver(shared_from_this());
    m_observing = false;
    m_delegate.reset();
}

// The amount is remembered as a fallback for verifyFromSelfServer, for a product whose identifier
// matches no tier.
void CBiOSStoreManager::buyAmount(const std::string& productIdentifier, const std::string& amount) {
    if (!PaymentQueue::canMakePayments()) {
        platform::log("CBiOSStoreManager: payments are not allowed");
        if (auto d = delegate()) d->canntMakePayments();
        return;
    }
    m_amount = amount;
    requestProductData(productIdentifier);
}

void CBiOSStoreManager::requestProductData(const std::string& productIdentifier) {
    m_buyProductIDTag = productIdentifier;
    // A new choice replaces the lookup still running, so the earlier one does not go on to a
    // payment as well.
    if (m_productsRequest) m_productsRequest->cancel();
    m_productsRequest = std::make_shared<platform::services::ProductsRequest>(std::set<std::string>{productIdentifier});
    m_productsRequest->setDelegate(weak_from_this());
    m_productsRequest->start();
}

void CBiOSStoreManager::productsRequestDidReceiveResponse(platform::services::ProductsRequest& request,
                                                          const platform::services::ProductsResponse& response) {
    for (const auto& p : response.products) {
        platform::logf("product: {} {} {} {}", p.productIdentifier, p.localizedTitle, p.localizedDescription, p.price);
    }
    for (const auto& id : response.invalidProductIdentifiers) platform::logf("invalid product id: {}", id);
    // The member may already hold a newer request; comparing addresses keeps a late answer from
    // clearing that one.
    if (m_productsRequest.get() == &request) m_productsRequest.reset();
    if (response.products.empty()) {
        platform::log(kNoProduct);
        if (auto d = delegate()) d->productUpdateRequestFailed();
        return;
    }
    // One identifier was asked for, so the first product is the chosen one; the quantity is 1.
    PaymentQueue::defaultQueue().addPayment({response.products.front().productIdentifier, 1});
}

void CBiOSStoreManager::requestDidFailWithError(platform::services::ProductsRequest& request,
                                                const std::string& error) {
    platform::logf("product request failed: {}", error);
    if (m_productsRequest.get() == &request) m_productsRequest.reset();
    if (auto d = delegate()) d->requestFailWithError(error);
}

void CBiOSStoreManager::requestDidFinish(platform::services::ProductsRequest&) {
    platform::log("product request finished");
}

// Purchased and failed transactions are reported to the screen and then finished; purchasing and
// restored ones are just logged.
void CBiOSStoreManager::paymentQueueUpdatedTransactions(
    PaymentQueue&, const std::vector<std::shared_ptr<PaymentTransaction>>& transactions) {
    for (const auto& t : transactions) {
        switch (t->transactionState()) {
            case PaymentTransaction::State::Purchased:
                if (auto d = delegate()) d->productTranscationSuccessed();
                completeTransaction(t);
                break;
            case PaymentTransaction::State::Failed:
                if (auto d = delegate()) d->productTranscationFailed();
                failedTransaction(t);
                break;
            case PaymentTransaction::State::Restored:
                platform::logf("restored transaction: {}", t->payment().productIdentifier);
                break;
            case PaymentTransaction::State::Purchasing:
                platform::logf("purchasing: {}", t->payment().productIdentifier);
                break;
        }
    }
}

void CBiOSStoreManager::paymentQueueRestoreCompletedTransactionsFailedWithError(PaymentQueue&,
                                                                                const std::string& error) {
    platform::logf("restore failed: {}", error);
}

void CBiOSStoreManager::completeTransaction(const std::shared_ptr<PaymentTransaction>& transaction) {
    PaymentQueue::defaultQueue().finishTransaction(transaction);
    verifyFromSelfServer(transaction);
    const std::string& id = transaction->payment().productIdentifier;
    // Logs the last part of the identifier: one ending in ".vindaBK.six" gives "six".
    const size_t dot = id.rfind('.');
    platform::logf("provide content: {}", dot == std::string::npos ? id : id.substr(dot + 1));
}

void CBiOSStoreManager::failedTransaction(const std::shared_ptr<PaymentTransaction>& transaction) {
    platform::logf("transaction failed: {}", transaction->error());
    // A failed transaction has to be finished too, or it stays in the payment queue and is
    // delivered again.
    PaymentQueue::defaultQueue().finishTransaction(transaction);
}

void CBiOSStoreManager::verifyFromSelfServer(const std::shared_ptr<PaymentTransaction>& transaction) {
    const std::string receipt = platform::base64Encode(transaction->transactionReceipt());
    const std::string userName = UserStatus::getGlobalUserStatus()->username().value_or("");
    // A transaction delivered from an earlier run carries the amount of its own tier.
    std::string amount = amountForProductIdentifier(transaction->payment().productIdentifier);
    if (amount.empty()) amount = m_amount;
    // The digest joins user name, amount, type "1" and receipt in this order: for "tom" and tier 3
    // it starts from "tom301" plus the receipt. The "1" must match the "type" field below. The
    // result also serves as the entry's identity.
    const std::string key = platform::md5UpperHex(userName + amount + "1" + receipt);
    const Value entry = Value::dictionary({{"userid", Value(userName)},
                                           {"amount", Value(amount)},
                                           {"type", Value("1")},
                                           {"key", Value(key)},
                                           {"receiptdata", Value(receipt)}});
    auto entries = pendingEntries();
    entries.push_back(entry);
    // Stored before posting, so that an app closed during the post can still offer the receipt at
    // a later start.
    storePending(std::move(entries));
    post(entry);
}

// Reads the stored list and skips items that are not dictionaries. The single kLastIAP entry
// counts when the list gives nothing, so it does not appear twice.
std::vector<Value> CBiOSStoreManager::pendingEntries() {
    auto& defaults = platform::UserDefaults::standard();
    std::vector<Value> out;
    const Value list = defaults.objectForKey(settings::kPendingIAPs);
    if (list.isArray()) {
        for (const Value& v : list.arrayValue()) {
            if (v.isDictionary()) out.push_back(v);
        }
    }
    // An entry stored before the list was kept.
    const Value last = defaults.objectForKey(settings::kLastIAP);
    if (out.empty() && last.isDictionary()) out.push_back(last);
    return out;
}

void CBiOSStoreManager::storePending(std::vector<Value> entries) {
    auto& defaults = platform::UserDefaults::standard();
    // Both settings go together; a kLastIAP left behind would be read back by pendingEntries as a
    // pending receipt.
    if (entries.empty()) {
        defaults.removeObjectForKey(settings::kPendingIAPs);
        defaults.removeObjectForKey(settings::kLastIAP);
    } else {
        // The newest entry is also kept alone, because the recharge screen looks at this setting
        // to decide on its offer.
        defaults.setObjectForKey(entries.back(), settings::kLastIAP);
        defaults.setObjectForKey(Value(Value::Array(entries.begin(), entries.end())), settings::kPendingIAPs);
    }
    defaults.synchronize();
}

void CBiOSStoreManager::removePending(const std::string& key) {
    auto entries = pendingEntries();
    std::erase_if(entries, [&](const Value& e) { return e.get("key").stringValue() == key; });
    storePending(std::move(entries));
}

void CBiOSStoreManager::verifyLastIAPFromSelfServer() {
    for (const Value& entry : pendingEntries()) {
        // An entry whose post is still running is passed over, so the same receipt is not sent
        // twice at once.
        if (!m_posts.contains(entry.get("key").stringValue())) post(entry);
    }
}

void CBiOSStoreManager::post(const Value& entry) {
    platform::http::Fields fields;
    for (const char* name : kFields) fields.emplace_back(name, entry.get(name).stringValue());
    auto request = platform::http::formPost(ServiceRoots::webRoot() + kVerifyPath, fields);
    request.timeout = std::chrono::seconds(10);
    std::weak_ptr<CBiOSStoreManager> weak = weak_from_this();
    const std::string key = entry.get("key").stringValue();
    // Kept under the entry's key while it runs, until onReply removes it. The closures hold the
    // whole entry by value, as onReply needs it to post again.
    m_posts[key] = platform::http::start(
        std::move(request), {.onFailure =
                                 [weak, entry](const std::string& error) {
                                     platform::logf("receipt post failed: {}", error);
                                     if (auto self = weak.lock()) self->onReply(entry, std::nullopt);
                                 },
                             .digest = platform::http::readJson(
                                 [weak, entry](const platform::http::Response&, platform::http::JsonReply& reply) {
                                     if (auto self = weak.lock()) self->onReply(entry, reply.json);
                                 })});
}

void CBiOSStoreManager::onReply(const Value& entry, const std::optional<Value>& reply) {
    const std::string key = entry.get("key").stringValue();
    // Taken out first, so that a retry below can register under the same key.
    m_posts.erase(key);
    if (reply && reply->isDictionary()) {
        // A JSON object settles the entry whether it confirms or refuses, so it leaves the list
        // even when no screen is attached.
        removePending(key);
        m_failures.erase(key);
        if (auto d = delegate()) {
            if (ReplyEnvelope::succeeded(*reply)) {
                d->verifyreceiptSuccessed(*reply);
            } else {
                d->verifyreceiptFailed(*reply);
            }
        }
        return;
    }
    // No usable answer: the post is repeated at once until the limit. With a limit of 3, failures
    // 1 and 2 post again and the third gives up.
    if (++m_failures[key] < kMaxVerifyFailures) {
        post(entry);
        return;
    }
    // Clearing the count gives a later attempt its full number of tries; the entry itself stays
    // stored.
    m_failures.erase(key);
    if (auto d = delegate()) d->canntVerifyreceipt();
}

// The highest failure count among the entries being retried, 0 when there are none.
int CBiOSStoreManager::verifyCount() const {
    int most = 0;
    for (const auto& [key, count] : m_failures) most = std::max(most, count);
    return most;
}
