/*
 * Hands an address to the platform and, if nothing opened it, logs that and shows an alert whose
 * wording depends on the scheme. The log line and the non-telephone messages carry the masked
 * address.
 */
#include "core/util/OutsideAddress.h"

#include "core/CoreTexts.h"
#include "platform/foundation/Log.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"

#include <algorithm>
#include <cctype>

namespace {

// Gives the part before the first colon in lower case, so "TEL:" and "tel:" are treated alike;
// without a colon it is empty and the general message is used.
std::string lowerScheme(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = address.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

}  // namespace

std::string OutsideAddress::notOpenedMessage(const std::string& address) {
    const std::string scheme = lowerScheme(address);
    if (scheme == "tel") {
        std::string number = address.substr(4);
        number.erase(0, number.find_first_not_of('/'));
        return std::string(texts::kNoDialler) + number;
    }
    const char* missing = scheme == "http" || scheme == "https" ? texts::kNoBrowser : texts::kNoApplication;
    return std::string(missing) + platform::maskedAddress(address);
}

bool OutsideAddress::open(const std::string& address) {
    if (platform::ui::Application::sharedApplication().openURL(address)) return true;
    platform::logf("nothing opened the address {}", platform::maskedAddress(address));
    platform::ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "提示", notOpenedMessage(address), nullptr, "确定")
        ->show();
    return false;
}
