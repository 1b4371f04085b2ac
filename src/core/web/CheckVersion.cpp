/*
 * Asks the web service for a version text, compares it with the bundle's own version and offers
 * the update in an alert. Control runs from myCheckVersion through the reply handler to
 * compareVersion, and from the alert's button to the download address. One shared object holds the
 * call and serves as the alert's delegate.
 */
#include "core/web/CheckVersion.h"

#include "core/CoreSettingsKeys.h"
#include "core/CoreTexts.h"
#include "core/session/ServiceRoots.h"
#include "core/util/Additions.h"
#include "core/util/OutsideAddress.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <fmt/format.h>

#include <cctype>
#include <mutex>

namespace http = platform::http;

namespace {
std::mutex g_sharedMutex;
}

std::shared_ptr<CheckVersion> CheckVersion::sharedCheckVersion() {
    std::lock_guard lock(g_sharedMutex);
    // The pointer is never freed, so the shared object stays alive as the alert's delegate however
    // long the alert is open.
    static auto* shared = new std::shared_ptr<CheckVersion>(std::make_shared<CheckVersion>());
    return *shared;
}

void CheckVersion::checkVersion() { sharedCheckVersion()->myCheckVersion(); }

void CheckVersion::myCheckVersion() {
    http::Request r = http::get(ServiceRoots::webRoot() + kPath);
    r.timeout = std::chrono::seconds(5);
    // Kept in a member, so a later check replaces the handle of the earlier one.
    m_call = http::start(std::move(r),
                         {
                             .onFailure = [](const std::string& error) { platform::logf("erroe = {}", error); },
                             .digest = http::readJson([](const http::Response&, http::JsonReply& reply) {
                                 handleReply(ReplyEnvelope::of(std::move(reply)));
                             }),
                         });
}

void CheckVersion::handleReply(const ReplyEnvelope& reply) {
    if (!reply.isJson()) {
        platform::logf("parserError = {}", reply.parseError());
        return;
    }
    if (!reply.isSuccess() || !reply.hasData()) return;
    const std::string data = reply.data().stringValue();
    // The emptiness test must come first, because data[0] is read right after it. "V2.3" passes
    // "2.3" on; a lone "V" passes an empty version, which is never newer than the running one.
    if (data.empty() || (data[0] != 'V' && data[0] != 'v')) return;
    sharedCheckVersion()->compareVersion(data.substr(1));
}

// Walks both texts together, taking a whole run of digits wherever both have one. "1.10" against
// "1.9" compares 10 with 9 and gives 1, where a plain text comparison would give -1.
int CheckVersion::compareNumerically(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
            while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
            // With leading zeros gone, the longer run is the larger number, and runs of equal
            // length order as text. No conversion takes place, so a long run cannot overflow; "02"
            // and "2" are equal.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // Everything so far was equal, so the text with something left is the later version: "1.2.0"
    // orders after "1.2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string CheckVersion::runningVersion() {
    return Additions::localizedString("CFBundleShortVersionString").value_or(std::string());
}

void CheckVersion::compareVersion(const std::string& version) {
    // A bundle without a version reads as "", which orders before every non-empty version, so the
    // alert then appears.
    if (compareNumerically(runningVersion(), version) >= 0) return;
    auto alert = platform::ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        texts::kUpdateTitle, fmt::format(texts::kNewVersionPattern, version), sharedCheckVersion(), texts::kUpdateLater,
        {texts::kUpdateNow});
    alert->show();
}

std::string CheckVersion::downloadUrl() {
    auto& defaults = platform::UserDefaults::standard();
    std::string store = defaults.stringForKey(settings::kStoreID);
    std::string referrer = defaults.stringForKey(settings::kReferrerID);
    // With neither id stored, the address ends in "0190509_0".
    if (store.empty()) store = "90509";
    if (referrer.empty()) referrer = "0";
    return ServiceRoots::webRoot() + "01" + store + "_" + referrer;
}

void CheckVersion::alertViewClickedButtonAtIndex(platform::ui::AlertView&, int index) {
    if (index == 1) OutsideAddress::open(downloadUrl());
}
