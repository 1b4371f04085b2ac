/*
 * Keeps the single application object, starts the engine through it and works out the user's
 * language. The constructor registers the object and the destructor clears it, so
 * sharedApplication() is valid only between the two. Frames and their interval are left to the
 * display-link driver.
 */
#include "engine/platform/GXApplication.h"

#include "engine/EngineSettingsKeys.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXDirectorCaller.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <string>

namespace gx {

GXApplication* GXApplication::s_sharedApplication = nullptr;

GXApplication::GXApplication() {
    GX_ASSERT(!s_sharedApplication, "! s_sharedApplication");
    s_sharedApplication = this;
}

GXApplication::~GXApplication() {
    GX_ASSERT(this == s_sharedApplication, "this == s_sharedApplication");
    s_sharedApplication = nullptr;
}

// startMainLoop() only schedules a timer, so frames need a main run loop that is being run. The
// result is 0 even when startEngine() answers false.
int GXApplication::run() {
    if (startEngine()) GXDirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void GXApplication::setAnimationInterval(double seconds) {
    GXDirectorCaller::sharedDirectorCaller()->setAnimationInterval(seconds);
}

GXApplication* GXApplication::sharedApplication() {
    GX_ASSERT(s_sharedApplication, "s_sharedApplication");
    return s_sharedApplication;
}

GXLanguageCode GXApplication::languageForLocale(std::string_view locale) {
    // Without a separator, find_first_of gives npos and substr keeps the whole text. "PT_br" is
    // cut to "PT" and lowered to "pt"; "C" or an empty text matches no entry and ends as English.
    const size_t end = locale.find_first_of("-_.@");
    std::string code(locale.substr(0, end));
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static constexpr struct {
        const char* code;
        GXLanguageCode language;
    } kCodes[] = {{"zh", kLanguageChinese},  {"en", kLanguageEnglish},   {"fr", kLanguageFrench},
                  {"it", kLanguageItalian},  {"de", kLanguageGerman},    {"es", kLanguageSpanish},
                  {"nl", kLanguageDutch},    {"ru", kLanguageRussian},   {"ko", kLanguageKorean},
                  {"ja", kLanguageJapanese}, {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese},
                  {"ar", kLanguageArabic}};
    for (const auto& entry : kCodes) {
        if (code == entry.code) return entry.language;
    }
    return kLanguageEnglish;
}

GXLanguageCode GXApplication::getCurrentLanguage() {
    const platform::Value::Array languages = platform::UserDefaults::standard().arrayForKey(settings::kAppleLanguages);
    // A non-empty list decides alone: an unlisted first language gives English without a look at
    // LANG.
    if (!languages.empty()) return languageForLocale(languages.front().stringValue());
    const char* lang = std::getenv("LANG");
    return languageForLocale(lang ? lang : "");
}

GXTargetPlatform GXApplication::getTargetPlatform() { return kTargetIphone; }

}  // namespace gx
