#pragma once

#include <optional>
#include <string>

class ReportAPIDelegate {
public:
    virtual ~ReportAPIDelegate() = default;
    virtual void doAddReportDataFailWithError(const std::string& /*error*/) {}
    // Nothing on success, else the error text.
    virtual void doAddReportDataFinishWithResult(const std::optional<std::string>& /*result*/) {}
};
