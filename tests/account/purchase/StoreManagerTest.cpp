// The store manager against the scripted store and the loopback web server's receipt check.
#include "PurchaseTestSupport.h"

#include "account/AccountSettingsKeys.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Md5.h"

using platform::Value;
using platform::services::Payment;
using platform::services::PaymentQueue;
using platform::services::PaymentTransaction;
using Verify = peers::PayRoutes::Verify;

// Drives the store manager's purchase path from buyAmount to the credited receipt. A scripted
// payment yields a transaction, the manager stores an entry for its receipt and posts it to the
// web peer, and the reply decides whether the entry goes or stays. The StoreHeard delegate records
// the manager's events in order, so tests wait on its counts and then compare lists, posts and
// stored entries. Tests about transactions left on the queue release the store, add the
// transaction, and only then call initialStore and set the delegate again.
struct StoreManagerTest : PurchaseTest {
    std::shared_ptr<StoreHeard> heard = std::make_shared<StoreHeard>();
    StoreManagerTest() {
        store.initialStore();
        store.setDelegate(heard);
    }
    // The count runs over the whole event list, so waiting for a second occurrence of the same
    // event needs n = 2 unless the list was cleared first.
    bool heardEvent(const std::string& e, size_t n = 1) {
        return runUntil([&] { return heard->count(e) >= n; });
    }
};

// Tiers run from 1 to 6, and 0 and 7 on either side give an empty string rather than an error. The
// amount lookup goes by the identifier's ending: "x.vindaBK.three" has a foreign prefix and still
// yields tier 3's "30".
TEST_F(StoreManagerTest, Tiers) {
    EXPECT_EQ(CBiOSStoreManager::productIdentifierForTier(4), "cn.corvina.vindaBK.four");
    EXPECT_EQ(CBiOSStoreManager::amountForTier(6), "328");
    EXPECT_EQ(CBiOSStoreManager::productIdentifierForTier(0), "");
    EXPECT_EQ(CBiOSStoreManager::productIdentifierForTier(7), "");
    EXPECT_EQ(CBiOSStoreManager::amountForProductIdentifier("x.vindaBK.three"), "30");
    EXPECT_EQ(CBiOSStoreManager::amountForProductIdentifier("x.vindaBK.seven"), "");
}

// Tier 4: the fourth product is paid, the transaction finished, the entry on disk before the
// form post, whose key and fields are as the web service checks them.
TEST_F(StoreManagerTest, PurchaseIsPostedAndCredited) {
    pay.setAccount(100, "VIP1");
    scriptPayment("purchased", "RECEIPT-4");
    // Holds the reply back for 300 ms so that the checks on the stored entry run while the post is
    // still unanswered; a quick reply could remove the entry first.
    peer.injectDelay(peers::PayRoutes::kVerifyPath, std::chrono::milliseconds(300));
    store.buyAmount(CBiOSStoreManager::productIdentifierForTier(4), "68");
    ASSERT_TRUE(runUntil([&] { return peer.requestCount(peers::PayRoutes::kVerifyPath) == 1; }));
    // Stored and written before the post went out.
    EXPECT_TRUE(lastIAP().isDictionary());
    // Rereading from disk makes the second check prove the write: an entry held only in memory
    // would be gone now.
    platform::UserDefaults::standard().reloadFromDisk();
    EXPECT_TRUE(lastIAP().isDictionary());
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());  // finished

    ASSERT_TRUE(heardEvent("verifyreceiptSuccessed"));
    // Comparing the whole list fixes the order and also rules out an extra or repeated event.
    EXPECT_EQ(heard->events, (std::vector<std::string>{"productTranscationSuccessed", "verifyreceiptSuccessed"}));
    EXPECT_EQ(heard->replies[0].get("lastCoin").stringValue(), "780");
    EXPECT_EQ(heard->replies[0].get("lastLevel").stringValue(), "VIP1");
    EXPECT_FALSE(lastIAP().isDictionary());
    EXPECT_TRUE(CBiOSStoreManager::pendingEntries().empty());

    const auto posts = verifyPosts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string receipt = platform::base64Encode("RECEIPT-4");
    EXPECT_EQ(posts[0].method, "POST");
    // The key is the uppercase hex MD5 of user name, amount, type and receipt joined without
    // separators, so the middle reads "681" before the receipt. The receipt goes in as its Base64
    // text, the same text that is sent as receiptdata.
    EXPECT_EQ(posts[0].form,
              (peers::Fields{{"userid", kUserName},
                             {"amount", "68"},
                             {"type", "1"},
                             {"key", platform::md5UpperHex(std::string(kUserName) + "68" + "1" + receipt)},
                             {"receiptdata", receipt}}));
    const auto paid = platform::services::ServiceScript::shared().calls("store", "addPayment");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].arguments.get("productIdentifier").stringValue(), CBiOSStoreManager::productIdentifierForTier(4));
    peer.clearInjections();
}

// The reply table of the receipt post: any object ends the entry, anything else is posted
// again at once until the third failure in a row.
TEST_F(StoreManagerTest, ReceiptReplies) {
    // One purchase with the replies its posts meet, taken in order, one reply for each post. Two
    // Garbage replies and then Credit make three posts and one success; a third Garbage instead
    // ends the attempts and keeps the entry.
    struct Case {
        std::vector<Verify> script;
        size_t posts;
        std::vector<std::string> verdicts;  // after productTranscationSuccessed
        bool entryKept;
    };
    const std::vector<Case> cases = {
        {{Verify::Refuse}, 1, {"verifyreceiptFailed"}, false},
        {{Verify::Unfinished}, 1, {"verifyreceiptFailed"}, false},
        {{Verify::Garbage, Verify::Garbage, Verify::Credit}, 3, {"verifyreceiptSuccessed"}, false},
        {{Verify::Garbage, Verify::Garbage, Verify::Garbage}, 3, {"canntVerifyreceipt"}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // Both keys are cleared so that an entry left from before can neither be posted again nor
        // satisfy the entryKept check.
        platform::UserDefaults::standard().removeObjectForKey(settings::kLastIAP);
        platform::UserDefaults::standard().removeObjectForKey(settings::kPendingIAPs);
        heard->events.clear();
        // The peer's list of posts grows through the test, so each case is measured as a
        // difference from here.
        const size_t before = verifyPosts().size();
        for (Verify v : c.script) pay.pushVerify(v);
        scriptPayment("purchased", "R" + std::to_string(n++));
        store.buyAmount(CBiOSStoreManager::productIdentifierForTier(1), "6");
        // One transaction event plus the verdicts. The drain that follows gives a surplus post or
        // event time to arrive before the exact comparisons.
        ASSERT_TRUE(runUntil([&] { return heard->events.size() == 1 + c.verdicts.size(); }));
        drain();
        std::vector<std::string> expected{"productTranscationSuccessed"};
        expected.insert(expected.end(), c.verdicts.begin(), c.verdicts.end());
        EXPECT_EQ(heard->events, expected);
        EXPECT_EQ(verifyPosts().size() - before, c.posts);
        // The failure count is back at 0 after each outcome, the third failure included, so the
        // next purchase starts with its full number of tries.
        EXPECT_EQ(store.verifyCount(), 0);
        EXPECT_EQ(lastIAP().isDictionary(), c.entryKept);
    }
    // The kept entry is posted again on request, as stored, until an object reply.
    const Value kept = lastIAP();
    heard->events.clear();
    const size_t before = verifyPosts().size();
    // The cases used up their scripted replies (1, 1, 3 and 3 posts), so this post gets the peer's
    // unscripted answer.
    store.verifyLastIAPFromSelfServer();
    ASSERT_TRUE(heardEvent("verifyreceiptSuccessed"));
    ASSERT_EQ(verifyPosts().size(), before + 1);
    // The copy in kept was taken before the success removed the entry. Equal keys show that the
    // stored form is sent again.
    EXPECT_EQ(verifyPosts().back().formValue("key"), kept.get("key").stringValue());
    EXPECT_FALSE(lastIAP().isDictionary());

    // Nothing pending: nothing is sent.
    store.verifyLastIAPFromSelfServer();
    drain();
    EXPECT_EQ(verifyPosts().size(), before + 1);
}

// An unknown product ends at the product request, before a payment is added. With payments
// disallowed, the refusal comes even earlier, within buyAmount itself, which is why its event is
// checked without waiting.
TEST_F(StoreManagerTest, NothingIsPaidWithoutProductOrPermission) {
    store.buyAmount("cn.corvina.vindaBK.none", "6");
    ASSERT_TRUE(heardEvent("productUpdateRequestFailed"));
    EXPECT_FALSE(platform::services::ServiceScript::shared().wasCalled("store", "addPayment"));

    platform::services::ServiceScript::shared().setFlag("store", "canMakePayments", false);
    store.buyAmount(CBiOSStoreManager::productIdentifierForTier(1), "6");
    EXPECT_EQ(heard->count("canntMakePayments"), 1u);
    drain();
    // Still 1, from the first purchase: the refused one caused no further product failure.
    EXPECT_EQ(heard->count("productUpdateRequestFailed"), 1u);
}

// A failed transaction is finished and leaves the queue. A restored one stays on it, and its
// receipt "OLD" is not posted.
TEST_F(StoreManagerTest, FailedAndRestoredTransactions) {
    scriptPayment("failed", "");
    store.buyAmount(CBiOSStoreManager::productIdentifierForTier(2), "12");
    ASSERT_TRUE(heardEvent("productTranscationFailed"));
    drain();
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());

    // The store is released first so that the transaction is already waiting on the queue when
    // initialStore runs.
    store.releaseStore();
    PaymentQueue::defaultQueue().addUnfinishedTransaction({CBiOSStoreManager::productIdentifierForTier(2), 1},
                                                          PaymentTransaction::State::Restored, "OLD");
    store.initialStore();
    store.setDelegate(heard);
    drain();
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1u);  // not finished
    EXPECT_TRUE(verifyPosts().empty());
}

// Two purchases before any reply: both receipts are kept and both are credited.
TEST_F(StoreManagerTest, TwoPurchasesBeforeAnyReply) {
    // Without the delay the first receipt could be credited and removed before the second
    // purchase, and the count of two pending entries would fail.
    peer.injectDelay(peers::PayRoutes::kVerifyPath, std::chrono::milliseconds(300));
    scriptPayment("purchased", "FIRST");
    scriptPayment("purchased", "SECOND");
    store.buyAmount(CBiOSStoreManager::productIdentifierForTier(3), "30");
    ASSERT_TRUE(heardEvent("productTranscationSuccessed"));
    store.buyAmount(CBiOSStoreManager::productIdentifierForTier(5), "128");
    ASSERT_TRUE(heardEvent("productTranscationSuccessed", 2));
    EXPECT_EQ(CBiOSStoreManager::pendingEntries().size(), 2u);
    // lastIAP holds a single entry, here tier 5's, while pendingEntries still has both; a receipt
    // tracked through lastIAP alone would be lost on the second purchase.
    EXPECT_EQ(lastIAP().get("amount").stringValue(), "128");  // the newest
    ASSERT_TRUE(heardEvent("verifyreceiptSuccessed", 2));
    EXPECT_TRUE(CBiOSStoreManager::pendingEntries().empty());
    // A set leaves the order of the posts open. It also merges repeats, so this shows that both
    // receipts were sent, not how often.
    std::set<std::string> receipts;
    for (const auto& p : verifyPosts()) receipts.insert(*platform::base64Decode(*p.formValue("receiptdata")));
    EXPECT_EQ(receipts, (std::set<std::string>{"FIRST", "SECOND"}));
    peer.clearInjections();
}

// A purchase left by an earlier run is posted with its own tier's amount.
TEST_F(StoreManagerTest, LeftoverUsesItsOwnAmount) {
    store.releaseStore();
    // The transaction carries only the product and the receipt, no amount.
    PaymentQueue::defaultQueue().addUnfinishedTransaction({CBiOSStoreManager::productIdentifierForTier(6), 1},
                                                          PaymentTransaction::State::Purchased, "LEFT");
    store.initialStore();
    store.setDelegate(heard);
    ASSERT_TRUE(heardEvent("verifyreceiptSuccessed"));
    ASSERT_EQ(verifyPosts().size(), 1u);
    // No buyAmount call is made in this test, so "328" has to come from the transaction's own
    // product, tier 6.
    EXPECT_EQ(verifyPosts()[0].formValue("amount"), "328");
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
}
