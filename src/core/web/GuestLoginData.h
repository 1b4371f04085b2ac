#pragma once
// Asks the web service for a guest account (a user id and a password) for a device on which
// nobody has signed in; the halls then sign in with it. The reply text goes to the delegate
// as it is. Main thread.
//
//   auto guest = GuestLoginData::make();
//   guest->setDelegate(self);
//   guest->loadDataFromNetSIntroducerSStage(std::nullopt, "0", "0");

#include "core/web/GuestLoginDataDelegate.h"
#include "core/web/PRequest.h"

#include <memory>
#include <optional>
#include <string>

class GuestLoginData : public PRequestDeletegate, public std::enable_shared_from_this<GuestLoginData> {
public:
    // On the web root, when the caller gives no address.
    static constexpr const char* kDefaultPath = "guest_info.aspx";

    static std::shared_ptr<GuestLoginData> make() { return std::make_shared<GuestLoginData>(); }
    ~GuestLoginData() override;

    // GET of `url` (or the default address) with {"introducer", "stage"}; an earlier request
    // of this loader is cancelled.
    void loadDataFromNetSIntroducerSStage(const std::optional<std::string>& url, const std::string& introducer,
                                          const std::string& stage);

    std::shared_ptr<GuestLoginDataDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<GuestLoginDataDelegate>& d) { m_delegate = d; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }
    // Declared for the callers; this loader does not fill them.
    const std::string& uid() const { return m_uid; }
    void setUid(std::string v) { m_uid = std::move(v); }
    const std::string& psw() const { return m_psw; }
    void setPsw(std::string v) { m_psw = std::move(v); }
    const std::string& errorMsg() const { return m_errorMsg; }
    void setErrorMsg(std::string v) { m_errorMsg = std::move(v); }

    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    std::string m_uid;
    std::string m_psw;
    std::string m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<GuestLoginDataDelegate> m_delegate;
};
