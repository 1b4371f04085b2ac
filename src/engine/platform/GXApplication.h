#pragma once
// The one engine application object of the process. The app derives from it and supplies
// the launch, background and foreground callbacks.

#include "engine/platform/GXApplicationProtocol.h"

#include <string_view>

namespace gx {

class GXApplication : public GXApplicationProtocol {
public:
    // Registers this object as the one application (there must be none yet).
    GXApplication();
    ~GXApplication() override;
    GXApplication(const GXApplication&) = delete;
    GXApplication& operator=(const GXApplication&) = delete;

    // Runs startEngine(); when it answers true, starts the display-link driver. Returns 0.
    int run();
    // Hands the interval to the display-link driver.
    void setAnimationInterval(double seconds) override;
    // The first entry of the user default "AppleLanguages" (else LANG), by language code.
    GXLanguageCode getCurrentLanguage() override;
    // A phone: 4.
    GXTargetPlatform getTargetPlatform() override;

    static GXApplication* sharedApplication();

    // The language of a locale text such as "zh-Hans" or "zh_CN.UTF-8".
    static GXLanguageCode languageForLocale(std::string_view locale);

private:
    static GXApplication* s_sharedApplication;
};

}  // namespace gx
