/*
 * Holds the texts of a report as optional values, each absent until it is set. Nothing is checked
 * or derived here, so the fields can be set in any order.
 */
#pragma once
// One report about another user: who reports, whom, the kind and the text.

#include <optional>
#include <string>

class ReportData {
public:
    using Text = std::optional<std::string>;

    // Refers into this object and is valid only while it lives; the other getters do the same.
    const Text& userId() const { return m_userId; }
    // Moved into the field; std::nullopt makes it absent again. The other setters work alike.
    void setUserId(Text v) { m_userId = std::move(v); }
    const Text& userName() const { return m_userName; }
    void setUserName(Text v) { m_userName = std::move(v); }
    const Text& userEMail() const { return m_userEMail; }
    void setUserEMail(Text v) { m_userEMail = std::move(v); }
    const Text& reportUserId() const { return m_reportUserId; }
    void setReportUserId(Text v) { m_reportUserId = std::move(v); }
    const Text& reportUserName() const { return m_reportUserName; }
    void setReportUserName(Text v) { m_reportUserName = std::move(v); }
    const Text& reportType() const { return m_reportType; }
    void setReportType(Text v) { m_reportType = std::move(v); }
    const Text& reportContent() const { return m_reportContent; }
    void setReportContent(Text v) { m_reportContent = std::move(v); }

private:
    Text m_userId, m_userName, m_userEMail, m_reportUserId, m_reportUserName, m_reportType, m_reportContent;
};
