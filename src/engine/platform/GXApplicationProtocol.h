#pragma once
// What the engine application offers and what the app's subclass supplies.

namespace gx {

enum GXLanguageCode {
    kLanguageEnglish = 0,
    kLanguageChinese = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageDutch = 6,
    kLanguageRussian = 7,
    kLanguageKorean = 8,
    kLanguageJapanese = 9,
    kLanguageHungarian = 10,
    kLanguagePortuguese = 11,
    kLanguageArabic = 12,
};

enum GXTargetPlatform {
    kTargetIphone = 4,
    kTargetIpad = 5,
};

class GXApplicationProtocol {
public:
    virtual ~GXApplicationProtocol() = default;
    // Launch: builds the first scene; true lets the frame loop start.
    virtual bool startEngine() = 0;
    // Backgrounding and coming back.
    virtual void pauseEngine() = 0;
    virtual void resumeEngine() = 0;
    virtual void setAnimationInterval(double seconds) = 0;
    virtual GXLanguageCode getCurrentLanguage() = 0;
    virtual GXTargetPlatform getTargetPlatform() = 0;
};

}  // namespace gx
