/*
 * Holds GL capabilities twice: as typed members behind the capability getters, and as boxed values
 * in a dictionary read by key. init() creates the dictionary, which the keyed methods need, and
 * gatherGPUInfo() later fills in the driver's part. The capability getters start that gathering
 * themselves once a GL context is current. The keyed getters do not, so before it they return the
 * default for a "gl." key that nobody has set.
 */
#include "engine/GXConfiguration.h"

#include "engine/GXBool.h"
#include "engine/GXDictionary.h"
#include "engine/GXDouble.h"
#include "engine/GXFloat.h"
#include "engine/GXInteger.h"
#include "engine/GXPrettyPrinter.h"
#include "engine/GXString.h"
#include "engine/platform/GXGL.h"

#include <EGL/egl.h>

#include <cstdlib>

namespace gx {

namespace {
GXConfiguration* s_sharedConfiguration = nullptr;
constexpr GLenum kMaxSamplesApple = 0x8D57;

// glGetString returns null on an error, and a std::string must not be built from null, so that
// case becomes an empty text.
std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}
}  // namespace

GXConfiguration* GXConfiguration::sharedConfiguration() {
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new GXConfiguration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// Gives up the registry's own reference. The next sharedConfiguration() builds a new object that
// has gathered nothing yet, and values added through setObject() are not carried over.
void GXConfiguration::purgeConfiguration() {
    if (s_sharedConfiguration != nullptr) s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

GXConfiguration::~GXConfiguration() {
    // The dictionary is null when init() never ran.
    if (m_pValueDict != nullptr) m_pValueDict->release();
}

bool GXConfiguration::init() {
    m_pValueDict = new GXDictionary();
    m_pValueDict->setObject(GXString::create(engineVersion()), "gx.version");
    m_pValueDict->setObject(GXBool::create(false), "gx.compiled_with_profiler");
    m_pValueDict->setObject(GXBool::create(true), "gx.compiled_with_gl_state_cache");
    return true;
}

void GXConfiguration::gatherGPUInfo() {
    // Set before the queries, so the gathering counts as done even when the driver refuses some of
    // them; otherwise each capability question would repeat it.
    m_bGathered = true;
    // Errors left by earlier GL calls are cleared first, so they are not blamed on the guarded
    // queries below.
    drainGLErrors();
    m_pValueDict->setObject(GXString::create(glString(GL_VENDOR)), "gl.vendor");
    m_pValueDict->setObject(GXString::create(glString(GL_RENDERER)), "gl.renderer");
    m_pValueDict->setObject(GXString::create(glString(GL_VERSION)), "gl.version");
    // Must be stored before the extension checks below, which search this text and answer false
    // while it is empty.
    m_sGlExtensions = glString(GL_EXTENSIONS);

    // Each query is guarded: a limit the driver does not know reads 0 and leaves no error.
    m_nMaxTextureSize = guardedGetInteger(GL_MAX_TEXTURE_SIZE);
    m_pValueDict->setObject(GXInteger::create(m_nMaxTextureSize), "gl.max_texture_size");
    m_nMaxTextureUnits = guardedGetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    m_pValueDict->setObject(GXInteger::create(m_nMaxTextureUnits), "gl.max_texture_units");
    m_nMaxSamplesAllowed = guardedGetInteger(kMaxSamplesApple);
    m_pValueDict->setObject(GXInteger::create(m_nMaxSamplesAllowed), "gl.max_samples_allowed");

    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    m_pValueDict->setObject(GXBool::create(m_bSupportsPVRTC), "gl.supports_PVRTC");
    // Not asked of the driver: support is taken as given, though supportsNPOT() still answers
    // false until the gathering has run.
    m_bSupportsNPOT = true;
    m_pValueDict->setObject(GXBool::create(m_bSupportsNPOT), "gl.supports_NPOT");
    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_pValueDict->setObject(GXBool::create(m_bSupportsBGRA8888), "gl.supports_BGRA8888");
    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    m_pValueDict->setObject(GXBool::create(m_bSupportsDiscardFramebuffer), "gl.supports_discard_framebuffer");
    // The name has no vendor prefix, so the substring search finds the extension under any of
    // them, for example GL_OES_vertex_array_object.
    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
    m_pValueDict->setObject(GXBool::create(m_bSupportsShareableVAO), "gl.supports_vertex_array_object");
}

void GXConfiguration::ensureGathered() {
    // Without a current context the driver cannot be asked. The flag then stays false, the getters
    // return their initial 0 or false, and a later question tries again.
    if (!m_bGathered && eglGetCurrentContext() != EGL_NO_CONTEXT) gatherGPUInfo();
}

// Matches any part of the extension text, not whole names, so a short name also matches longer
// ones that contain it. It does not start the gathering itself.
bool GXConfiguration::checkForGLExtension(const std::string& searchName) const {
    return !m_sGlExtensions.empty() && m_sGlExtensions.find(searchName) != std::string::npos;
}

int GXConfiguration::getMaxTextureSize() {
    ensureGathered();
    return m_nMaxTextureSize;
}
int GXConfiguration::getMaxTextureUnits() {
    ensureGathered();
    return m_nMaxTextureUnits;
}
int GXConfiguration::getMaxSamplesAllowed() {
    ensureGathered();
    return m_nMaxSamplesAllowed;
}
bool GXConfiguration::supportsNPOT() {
    ensureGathered();
    return m_bSupportsNPOT;
}
bool GXConfiguration::supportsPVRTC() {
    ensureGathered();
    return m_bSupportsPVRTC;
}
bool GXConfiguration::supportsBGRA8888() {
    ensureGathered();
    return m_bSupportsBGRA8888;
}
bool GXConfiguration::supportsDiscardFramebuffer() {
    ensureGathered();
    return m_bSupportsDiscardFramebuffer;
}
bool GXConfiguration::supportsShareableVAO() {
    ensureGathered();
    return m_bSupportsShareableVAO;
}

const char* GXConfiguration::getCString(const char* key, const char* defaultValue) const {
    // A null key, an absent value and a value of another kind all end as null here and so give the
    // default.
    auto* value = dynamic_cast<GXString*>(key ? m_pValueDict->objectForKey(key) : nullptr);
    return value ? value->getCString() : defaultValue;
}

// Tries a boxed bool first, then a text read as a bool; any other kind gives the default.
bool GXConfiguration::getBool(const char* key, bool defaultValue) const {
    GXObject* value = key ? m_pValueDict->objectForKey(key) : nullptr;
    if (auto* b = dynamic_cast<GXBool*>(value)) return b->getValue();
    if (auto* s = dynamic_cast<GXString*>(value)) return s->boolValue();
    return defaultValue;
}

double GXConfiguration::getNumber(const char* key, double defaultValue) const {
    GXObject* value = key ? m_pValueDict->objectForKey(key) : nullptr;
    if (auto* d = dynamic_cast<GXDouble*>(value)) return d->getValue();
    if (auto* i = dynamic_cast<GXInteger*>(value)) return i->getValue();
    // strtod reads the leading number and ignores the rest, so "12abc" gives 12. A text without a
    // number gives 0, not the default.
    if (auto* s = dynamic_cast<GXString*>(value)) return std::strtod(s->getCString(), nullptr);
    return defaultValue;
}

// A null key or value is ignored, so an existing entry cannot be cleared by passing null. The
// dictionary takes the value first and the key second, the reverse of this method.
void GXConfiguration::setObject(const char* key, GXObject* value) {
    if (key != nullptr && value != nullptr) m_pValueDict->setObject(value, key);
}

void GXConfiguration::dumpInfo() const {
    GXPrettyPrinter printer(0);
    m_pValueDict->acceptVisitor(printer);
}

}  // namespace gx
