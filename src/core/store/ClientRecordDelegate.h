#pragma once

#include <optional>
#include <string>

class ClientRecord;

class ClientRecordDelegate {
public:
    virtual ~ClientRecordDelegate() = default;
    // The request failed or the reply was not a JSON object (`error` then may be empty).
    virtual void updateClientRecordDidFailWithError(ClientRecord& /*loader*/,
                                                    const std::optional<std::string>& /*error*/) {}
    // Nothing on success, else the error text.
    virtual void updateClientRecordDidFinishUpdateWithResult(ClientRecord& /*loader*/,
                                                             const std::optional<std::string>& /*result*/) {}
};
