#pragma once
// A component that plays a sound through the simple audio engine: background music
// ("GXBackgroundAudio") or an effect ("GXComAudio"), preloaded when the description is read;
// leaving the node stops the music and every effect. Main thread only.

#include "engine/support/component/GXComponent.h"

#include <string>

namespace gx::extension {

class GXComAudio : public gx::GXComponent {
public:
    // Named "GXComAudio", initialised, autoreleased; null when init fails.
    static GXComAudio* create();
    GXComAudio();
    ~GXComAudio() override;

    bool init() override;
    void onEnter() override;
    // Stops the background music and all effects.
    void onExit() override;
    // `data` is a GXComponentDescription: class name, a path and resource type 0 are needed.
    // An empty path loads nothing (false in JSON, true in gxb); an unknown class gives false
    // in JSON and true without loading in gxb.
    bool serialize(void* data) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    // Preload; the path and a cleared loop flag are kept.
    void loadBackgroundMusic(const char* path);
    void loadEffect(const char* path);

    const std::string& getFile() const { return m_filePath; }
    bool isLoop() const { return m_loop; }

private:
    std::string m_filePath;
    bool m_loop = false;
};

}  // namespace gx::extension
