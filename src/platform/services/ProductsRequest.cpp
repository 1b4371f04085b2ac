/*
 * Resolves a set of product identifiers against the scripted store and reports to the delegate on
 * the main run loop. start() works out the whole answer before it returns, and the queued task
 * only delivers it. Later script changes therefore don't affect a started request, while cancel()
 * still silences it up to delivery.
 */
#include "platform/services/ProductsRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

namespace platform::services {

void ProductsRequest::start() {
    auto& script = ServiceScript::shared();
    Value::Array ids;
    for (const auto& id : m_identifiers) ids.emplace_back(id);
    script.record("store", "productsRequest", Value::dictionary({{"identifiers", Value(std::move(ids))}}));

    std::string error;
    ProductsResponse response;
    // A scripted failure wins over the catalogue, which then stays queued for a later request.
    if (auto failure = script.take("store", "productsError")) {
        error = failure->stringValue();
    } else if (auto catalogue = script.take("store", "catalogue")) {
        for (const auto& id : m_identifiers) {
            bool found = false;
            for (const auto& p : catalogue->arrayValue()) {
                if (p["productIdentifier"].stringValue() != id) continue;
                response.products.push_back(Product{id, p["localizedTitle"].stringValue(),
                                                    p["localizedDescription"].stringValue(), p["price"].doubleValue()});
                found = true;
                break;
            }
            if (!found) response.invalidProductIdentifiers.push_back(id);
        }
    } else {
        error = kNotAvailable;
    }
    // The strong reference keeps the request alive until delivery, so it must already be owned by
    // a shared_ptr.
    auto self = shared_from_this();
    RunLoop::main().perform([self, error, response] {
        if (self->m_cancelled) return;
        auto delegate = self->m_delegate.lock();
        if (!delegate) return;
        if (error.empty()) {
            delegate->productsRequestDidReceiveResponse(*self, response);
        } else {
            delegate->requestDidFailWithError(*self, error);
        }
        // Checked again because the delegate may have cancelled during the callback just made.
        if (!self->m_cancelled) delegate->requestDidFinish(*self);
    });
}

void ProductsRequest::cancel() { m_cancelled = true; }

}  // namespace platform::services
