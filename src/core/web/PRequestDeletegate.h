#pragma once
// The receiver of one web request's callbacks, in this order: the response head, each chunk
// of the reply, then the failure or the end with every byte received. Each operation does
// nothing unless overridden.

#include "platform/http/Http.h"

#include <string>
#include <string_view>

class PRequest;

class PRequestDeletegate {
public:
    virtual ~PRequestDeletegate() = default;
    virtual void requestDidReceiveResponse(PRequest& /*request*/, const platform::http::Response& /*response*/) {}
    virtual void requestDidReceiveRawData(PRequest& /*request*/, std::string_view /*chunk*/) {}
    virtual void requestDidFailWithError(PRequest& /*request*/, const std::string& /*error*/) {}
    virtual void requestDidFinishLoadingWithResult(PRequest& /*request*/, const std::string& /*data*/) {}
};
