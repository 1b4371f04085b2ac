// The sounds of the demo's web server, made by the demo at start-up (DemoSounds in DemoClip.h):
// served at /demo/sounds/<name>.mp3 as a service serves its uploaded voice posts and its games'
// sounds; once they are, the past debate's records end with a voice post.
#include "peers/demo/DemoService.h"

namespace peers::demo {

namespace {

constexpr const char* kSoundPath = "/demo/sounds/";

}  // namespace

void DemoService::serveSounds(const DemoSounds& sounds) {
    for (const auto& [name, bytes] :
         {std::pair{"voice", &sounds.voice}, std::pair{"effect", &sounds.effect}, std::pair{"music", &sounds.music}})
        m_web.route(std::string(kSoundPath) + name + ".mp3", WebReply::text(*bytes, "audio/mpeg"));
    m_sounds = true;
    m_history.setVoices(pastDebateRecords(soundUrl("voice")));
}

std::string DemoService::soundUrl(const std::string& name) const {
    return m_sounds ? m_web.url(kSoundPath + name + ".mp3") : std::string();
}

}  // namespace peers::demo
