#pragma once
// What the web-list models share: one request under the web root at a time (a new load stops
// and silences the one in flight, and a released model silences its request), and the reading
// of a list reply: the model fills itself from the reply's "data", and its delegate hears the
// reply text, then the failure or the end of the load. Main thread only.

#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PRequest;

class WebListLoader : public PRequestDeletegate, public std::enable_shared_from_this<WebListLoader> {
public:
    ~WebListLoader() override;
    WebListLoader(const WebListLoader&) = delete;
    WebListLoader& operator=(const WebListLoader&) = delete;

    // Fills the model from a list's "data".
    virtual void initWithJsonData(const platform::Value& data) = 0;
    // Hands the reply text to the delegate, then reads it; `reply` is `data` read as JSON.
    void handleResponseData(const std::string& data, const ReplyEnvelope& reply);
    void parserJsonData(const ReplyEnvelope& reply);

    const std::shared_ptr<PRequest>& request() const { return m_request; }
    int32_t totalNumber() const { return m_totalNumber; }
    void setTotalNumber(int32_t v) { m_totalNumber = v; }
    // The error text of the last reply; none on success.
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    void setErrorMsg(std::optional<std::string> v) { m_errorMsg = std::move(v); }

    // PRequestDeletegate
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

protected:
    // `name` (a literal) tags the log line of a reply that could not be read.
    explicit WebListLoader(std::string_view name) : m_name(name) {}

    // <method> <web root><path> with `params` (a form for a POST); the model must be owned by a
    // shared_ptr, else nothing is sent.
    void send(std::string_view path, std::string_view method, platform::Value params,
              platform::TextEncoding encoding = platform::TextEncoding::Utf8);

    // The delegate's three reports; each does nothing without a delegate.
    virtual void reportJson(const std::string& text) = 0;
    virtual void reportFinish(const std::optional<std::string>& error) = 0;
    virtual void reportFail(const std::optional<std::string>& error) = 0;

    int32_t m_totalNumber = 0;
    std::optional<std::string> m_errorMsg;

private:
    void stopRequest();

    std::string_view m_name;
    std::shared_ptr<PRequest> m_request;
};

// A web list that reports to its own kind of delegate (not owned) through the delegate's three
// operations: the reply text, the end of the load, and its failure. `Base` is WebListLoader or
// a kind of it that adds its own fields.
template <class Self, class Delegate, auto didReceiveJson, auto didFinish, auto didFail, class Base = WebListLoader>
class WebListLoaderOf : public Base {
public:
    void setDelegate(const std::shared_ptr<Delegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<Delegate> delegate() const { return m_delegate.lock(); }

protected:
    using Base::Base;

    void reportJson(const std::string& text) override {
        if (auto d = m_delegate.lock()) ((*d).*didReceiveJson)(self(), text);
    }
    void reportFinish(const std::optional<std::string>& error) override {
        if (auto d = m_delegate.lock()) ((*d).*didFinish)(self(), error);
    }
    void reportFail(const std::optional<std::string>& error) override {
        if (auto d = m_delegate.lock()) ((*d).*didFail)(self(), error);
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    std::weak_ptr<Delegate> m_delegate;
};
