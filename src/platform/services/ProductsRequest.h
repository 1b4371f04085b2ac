#pragma once
// Asks the store for products by identifier. The answer (or failure) reaches the delegate
// on the main run loop, followed by requestDidFinish.
//
// Scripted answers (ServiceScript, service "store"): key "catalogue" holds an array of
// products {"productIdentifier", "localizedTitle", "localizedDescription", "price"}; the
// requested identifiers found there come back as products, the others as invalid. Key
// "productsError" (a text) makes the next request fail. Without a script every request
// fails: the store is not available.

#include "platform/foundation/Value.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::services {

struct Product {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    double price = 0;
};

struct ProductsResponse {
    std::vector<Product> products;
    std::vector<std::string> invalidProductIdentifiers;
};

class ProductsRequest;

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest& /*request*/, const ProductsResponse& /*response*/) {
    }
    virtual void requestDidFailWithError(ProductsRequest& /*request*/, const std::string& /*error*/) {}
    virtual void requestDidFinish(ProductsRequest& /*request*/) {}
};

class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
public:
    static constexpr const char* kNotAvailable = "The store is not available";

    explicit ProductsRequest(std::set<std::string> productIdentifiers) : m_identifiers(std::move(productIdentifiers)) {}
    const std::set<std::string>& productIdentifiers() const { return m_identifiers; }
    void setDelegate(std::weak_ptr<ProductsRequestDelegate> delegate) { m_delegate = std::move(delegate); }
    // Keeps the request alive until its answer has been delivered.
    void start();
    void cancel();

private:
    std::set<std::string> m_identifiers;
    std::weak_ptr<ProductsRequestDelegate> m_delegate;
    bool m_cancelled = false;
};

}  // namespace platform::services
