#pragma once
// Sends a report about another user to the web service, its texts in GB 18030.

#include "core/models/ReportData.h"
#include "core/web/PRequest.h"
#include "core/web/ReportAPIDelegate.h"

#include <memory>
#include <optional>
#include <string>

class ReportAPI : public PRequestDeletegate, public std::enable_shared_from_this<ReportAPI> {
public:
    static constexpr const char* kPath = "iphone/IphoneReport.aspx";
    static constexpr const char* kReportFailed = "举报失败";

    static std::shared_ptr<ReportAPI> make() { return std::make_shared<ReportAPI>(); }

    // Every field is sent; an absent one as an empty text. Nothing happens for no record.
    void addReportData(const std::shared_ptr<ReportData>& data);

    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }
    std::shared_ptr<ReportAPIDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ReportAPIDelegate>& d) { m_delegate = d; }

    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<ReportAPIDelegate> m_delegate;
};
