#pragma once
// A step of `corvina --demo`: the demo service's media server (peers/demo) relays a host's
// H.264 pictures and MP3 sound at play-out pace, and the room screen's media control shows the host in its video
// area and plays the sound on the platform's audio output (a recording sink when there is no
// sound card). It keeps a few of the pictures shown and the sound that was played.

#include "peers/demo/DemoClip.h"
#include "peers/demo/DemoMediaService.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnchorView;
class DemoAudioOutput;
namespace platform::ui {
class View;
}
namespace platform::media {
class VideoView;
}

using peers::demo::DemoClip;

class DemoMedia {
public:
    struct Setup {
        std::string serverHost;  // as the room named it
        int serverPort = 0;
        int32_t room = 0;
        int32_t self = 0;  // the signed-in user
        int32_t host = 0;  // the user to see and hear
    };
    // One drawing of the view: RGB rows, top row first.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgb;
    };
    struct Result {
        bool recordingSink = false;  // no sound device: the sound went to a recording sink
        int framesShown = 0;
        uint64_t pcmBytes = 0;
        std::vector<Picture> pictures;  // every kFramesPerPicture-th frame shown, from the first
        std::vector<uint8_t> pcm;       // what was played: 16-bit mono at DemoClip::kSampleRate
    };

    // Writes the pictures (host-<n>.png; encoded and written off the main thread, see
    // platform::BackgroundFiles) and the sound (host-audio.wav) into `out`, making the folder;
    // returns what could not be written, or an empty string.
    static std::string writeFiles(const std::filesystem::path& out, const Result& result);

    // Frames that must reach the view, and PCM that must be played, before the step ends.
    static constexpr int kFramesWanted = 40;
    static constexpr int kFramesPerPicture = 10;
    static constexpr uint64_t kPcmWanted = DemoClip::kSampleRate;  // half a second, mono 16-bit

    DemoMedia();
    ~DemoMedia();
    DemoMedia(const DemoMedia&) = delete;
    DemoMedia& operator=(const DemoMedia&) = delete;

    uint16_t port() const { return m_service.port(); }
    const peers::demo::DemoMediaService& service() const { return m_service; }

    // Before the room is entered: the step's audio output takes the place of the platform's
    // (the room screen's own media start plays into it), and the server names `host` as the
    // user on the microphone.
    void prepare(int32_t host);
    // Runs the step; false with the reason when something did not arrive in time, or when
    // `stopped` came to hold (checked whenever the main loop wakes).
    // `anchor` is the entered room's screen, which shows the host in its video area.
    bool run(const Setup& setup, const std::shared_ptr<AnchorView>& anchor, const DemoClip& clip,
             const std::function<bool()>& stopped, Result& result, std::string& error);

private:
    // Whether the room screen's media reached the media server and its video area shows the
    // host, within the play bound; false (with the reason) when not, unless stopped.
    bool hostStarted(platform::ui::View& parent, const std::function<bool()>& stopped, std::string& error);
    // The clip relayed to the room's media client until enough of it was seen and heard (the
    // host's video view in `view`, pictures kept in `result`), within the play bound.
    bool playClip(const Setup& setup, const DemoClip& clip, platform::ui::View& parent,
                  const std::function<bool()>& stopped, std::shared_ptr<platform::media::VideoView>& view,
                  Result& result);

    peers::demo::DemoMediaService m_service;
    std::unique_ptr<DemoAudioOutput> m_audio;
};
