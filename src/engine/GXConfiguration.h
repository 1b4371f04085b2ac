#pragma once
// The one registry of GL capabilities and engine settings: named values with typed getters
// and defaults, filled with the engine version at creation and with the GL driver's limits
// and extensions by gatherGPUInfo() (the director calls it for each GL view; the first
// capability question asks for it when nobody did yet).

#include "engine/GXObject.h"

#include <string>

namespace gx {

class GXDictionary;

class GXConfiguration : public GXObject {
public:
    static GXConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    ~GXConfiguration() override;
    bool init();
    // Reads the driver's strings, limits and extensions (queries a driver refuses give 0).
    void gatherGPUInfo();

    int getMaxTextureSize();
    int getMaxTextureUnits();
    int getMaxSamplesAllowed();
    bool supportsNPOT();
    bool supportsPVRTC();
    bool supportsBGRA8888();
    bool supportsDiscardFramebuffer();
    bool supportsShareableVAO();
    bool checkForGLExtension(const std::string& searchName) const;

    const char* getCString(const char* key, const char* defaultValue = nullptr) const;
    bool getBool(const char* key, bool defaultValue = false) const;
    double getNumber(const char* key, double defaultValue = 0.0) const;
    void setObject(const char* key, GXObject* value);
    GXDictionary* getValues() const { return m_pValueDict; }
    // Prints the values with the data dump visitor (the text is discarded).
    void dumpInfo() const;

private:
    GXConfiguration() = default;
    void ensureGathered();

    int m_nMaxTextureSize = 0;
    int m_nMaxModelviewStackDepth = 0;
    bool m_bSupportsPVRTC = false;
    bool m_bSupportsNPOT = false;
    bool m_bSupportsBGRA8888 = false;
    bool m_bSupportsDiscardFramebuffer = false;
    bool m_bSupportsShareableVAO = false;
    int m_nMaxSamplesAllowed = 0;
    int m_nMaxTextureUnits = 0;
    std::string m_sGlExtensions;
    bool m_bGathered = false;
    GXDictionary* m_pValueDict = nullptr;
};

}  // namespace gx
