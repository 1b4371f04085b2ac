#pragma once
// Who hears how an in-app purchase and its receipt check went (main thread). Each operation
// does nothing unless overridden.

#include "platform/foundation/Value.h"
#include "platform/services/ProductsRequest.h"

#include <string>
#include <vector>

class CBiOSStoreManagerDelegate {
public:
    virtual ~CBiOSStoreManagerDelegate() = default;
    // Payments are switched off on this device.
    virtual void canntMakePayments() {}
    // The store has no product for the identifier asked for.
    virtual void productUpdateRequestFailed() {}
    // Declared for a product list; the manager never sends it.
    virtual void productUpdateRequestSuccessed(const std::vector<platform::services::Product>& /*products*/) {}
    // A transaction was paid for (before its receipt is posted).
    virtual void productTranscationSuccessed() {}
    // A transaction failed or was cancelled.
    virtual void productTranscationFailed() {}
    // Three receipt posts in a row failed; the entry waits for a later retry.
    virtual void canntVerifyreceipt() {}
    // The web service credited the receipt (ReplyEnvelope::succeeded); the reply object.
    virtual void verifyreceiptSuccessed(const platform::Value& /*reply*/) {}
    // The web service answered the receipt with any other code; the reply object.
    virtual void verifyreceiptFailed(const platform::Value& /*reply*/) {}
    // The product request failed.
    virtual void requestFailWithError(const std::string& /*error*/) {}
};
