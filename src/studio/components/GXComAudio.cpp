/*
 * Connects a component to the shared audio engine. serialize validates the description, resolves
 * the path and picks by class name between music, which it preloads and starts at once, and an
 * effect, which it only preloads. The component remembers just the last path and the loop flag;
 * the sounds themselves belong to the engine.
 */
#include "studio/components/GXComAudio.h"

#include "engine/platform/GXAudioEngine.h"
#include "engine/platform/GXFileUtils.h"
#include "studio/components/GXComponentDescription.h"

#include <cstring>

namespace gx::extension {

GXComAudio* GXComAudio::create() {
    auto* component = new GXComAudio();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

GXComAudio::GXComAudio() { setName("GXComAudio"); }

GXComAudio::~GXComAudio() = default;

bool GXComAudio::init() { return true; }

// Nothing starts here: music already begins playing in serialize.
void GXComAudio::onEnter() {}

void GXComAudio::onExit() {
    // The engine is shared, so this also silences sounds started by other components.
    gx::GXAudioEngine* engine = gx::GXAudioEngine::sharedEngine();
    engine->stopBackgroundMusic();
    engine->stopAllEffects();
}

bool GXComAudio::isEnabled() const { return m_bEnabled; }

void GXComAudio::setEnabled(bool enabled) { m_bEnabled = enabled; }

// Clears the loop flag, so a caller that wants looping must set it after this call.
void GXComAudio::loadBackgroundMusic(const char* path) {
    gx::GXAudioEngine::sharedEngine()->preloadBackgroundMusic(path);
    m_filePath = path != nullptr ? path : "";
    m_loop = false;
}

void GXComAudio::loadEffect(const char* path) {
    gx::GXAudioEngine::sharedEngine()->preloadEffect(path);
    m_filePath = path != nullptr ? path : "";
    m_loop = false;
}

bool GXComAudio::serialize(void* data) {
    const GXComponentDescription* description = ComponentDescriptionReader::from(data);
    if (description == nullptr) return false;
    const ComponentDescriptionReader reader(*description, 4);
    const char* className = reader.className();
    const char* path = reader.path();
    if (className == nullptr || !reader.hasFileData() || path == nullptr || reader.resourceType() != 0) return false;
    const char* name = reader.name();
    setName(name != nullptr ? name : className);
    // Read for either class but applied only to music; an effect keeps the flag cleared by
    // loadEffect.
    const bool loop = reader.loop() != 0;
    if (path[0] == '\0') return reader.isGxb();
    const std::string fullPath = gx::GXFileUtils::sharedFileUtils()->fullPathForFilename(path);
    if (std::strcmp(className, "GXBackgroundAudio") == 0) {
        loadBackgroundMusic(fullPath.c_str());
        // Must follow loadBackgroundMusic, which resets m_loop to false; set earlier, the music
        // would play without looping.
        m_loop = loop;
        gx::GXAudioEngine::sharedEngine()->playBackgroundMusic(fullPath.c_str(), m_loop);
        return true;
    }
    if (std::strcmp(className, "GXComAudio") == 0) {
        loadEffect(fullPath.c_str());
        return true;
    }
    return reader.isGxb();
}

}  // namespace gx::extension
