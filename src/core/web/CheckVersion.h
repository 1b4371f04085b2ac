#pragma once
// At start-up asks the web service for the newest version and, when it is newer than the
// running one, offers the update in an alert whose second button opens the store address.

#include "core/web/ReplyEnvelope.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/AlertView.h"

#include <memory>
#include <string>
#include <string_view>

class CheckVersion : public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kPath = "iphone/appVersion.aspx";

    static void checkVersion();
    static std::shared_ptr<CheckVersion> sharedCheckVersion();

    // Sends the request (5-second time-out) and returns.
    void myCheckVersion();
    // `version` without its leading letter; shows the alert when the running version is older.
    void compareVersion(const std::string& version);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The web root, "01", the store id (or "90509"), "_" and the referrer id (or "0").
    static std::string downloadUrl();
    // The bundle's "CFBundleShortVersionString" ("" when there is none).
    static std::string runningVersion();
    // Orders two versions comparing runs of digits as numbers: -1, 0 or 1.
    static int compareNumerically(std::string_view a, std::string_view b);

    // Reads a reply body: the version to compare, when it is a success whose "data" begins
    // with "V" or "v".
    static void handleReply(const ReplyEnvelope& reply);

private:
    platform::http::CallPtr m_call;
};
