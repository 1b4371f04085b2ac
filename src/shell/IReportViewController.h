#pragma once
// The report screen ("ReportViewController") as the past-debate screen opens it: the reported
// room or user, the name shown, and whether a past debate is reported.

#include <cstdint>
#include <string>

class IReportViewController {
public:
    virtual ~IReportViewController() = default;
    virtual void setUserId(int64_t userId) = 0;
    virtual void setScreenName(const std::string& name) = 0;
    virtual void setIsHistoryReport(bool history) = 0;
};
