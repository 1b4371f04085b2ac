#pragma once
// Uploads the device record the web service pushes messages by: the user number, the push
// token, whether the user wants messages pushed, and the user's level.

#include "core/store/ClientRecordDelegate.h"
#include "core/web/PRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ClientRecord : public PRequestDeletegate, public std::enable_shared_from_this<ClientRecord> {
public:
    static constexpr const char* kPath = "iphone/addIphoneClientRecord.aspx";
    static constexpr const char* kUpdateFailed = "更新手机设备唯一识别号DeviceToken失败";

    static std::shared_ptr<ClientRecord> make() { return std::make_shared<ClientRecord>(); }

    // Without a token only "UID" is sent.
    void updateClientRecordSetDeviceTokenSetIsReceiveLevel(int64_t uid, const std::optional<std::string>& deviceToken,
                                                           bool isReceive, int level);

    std::shared_ptr<ClientRecordDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ClientRecordDelegate>& d) { m_delegate = d; }
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }

    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<ClientRecordDelegate> m_delegate;
};
