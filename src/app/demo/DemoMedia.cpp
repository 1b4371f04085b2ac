/*
 * Plays a clip to the room screen through the demo's own media service and measures what comes
 * out: frames drawn by the video view and PCM bytes finished by the audio sinks. prepare puts the
 * listening audio output in place and names the host, and has to precede the room screen's opening
 * of its players for their sound to be caught. run then waits for the host's media to start,
 * relays the clip until enough was seen and heard, and fills the result. writeFiles turns that
 * result into pictures and a sound file. The audio output lives as long as the DemoMedia object
 * and resets the program's sink choice when it goes.
 */
#include "app/demo/DemoMedia.h"

#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/media/AudioQueue.h"
#include "platform/media/OpenAlSink.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/VideoView.h"
#include "platform/media/WaveFile.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Image.h"
#include "room/AnchorView.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace media = platform::media;

namespace {

// Stretched by the build's slowdown, as the steps' bounds are.
constexpr auto kPlayTimeout = std::chrono::seconds(20) * platform::kBuildSlowdown;

// What the OpenAL sinks of the step played, in order.
struct Heard {
    // Guards `pcm`, which the sinks extend while the main loop reads its size or copies it.
    std::mutex mutex;
    std::vector<uint8_t> pcm;
};

// An OpenAL sink that keeps the bytes of the buffers it finished playing.
class KeepingSink final : public media::AudioSink {
public:
    explicit KeepingSink(std::shared_ptr<Heard> heard) : m_heard(std::move(heard)) {}
    bool open(const media::AudioFormat& format) override { return m_sink.open(format); }
    // A copy is kept because the bytes count as heard only when the buffer has finished, some time
    // after this call.
    void submit(const uint8_t* data, size_t size) override {
        m_pending.emplace_back(data, data + size);
        m_sink.submit(data, size);
    }
    size_t collectPlayed() override {
        // The inner sink reports how many buffers finished, not which; as they finish in order,
        // that many are taken from the front. With three pending and two done, two move to `pcm`
        // and the third stays. The check for an empty list covers a count larger than what is
        // still pending.
        const size_t done = m_sink.collectPlayed();
        std::lock_guard lock(m_heard->mutex);
        for (size_t i = 0; i < done && !m_pending.empty(); ++i) {
            m_heard->pcm.insert(m_heard->pcm.end(), m_pending.front().begin(), m_pending.front().end());
            m_pending.pop_front();
        }
        return done;
    }
    std::optional<platform::Nanos> nextCompletion() override { return m_sink.nextCompletion(); }
    size_t maxInFlight() const override { return m_sink.maxInFlight(); }
    void pause() override { m_sink.pause(); }
    void resume() override { m_sink.resume(); }
    void flush() override {
        // Discarded buffers were not heard to their end, so their copies go too; left behind, they
        // would be taken for later buffers and put the wrong bytes into `pcm`.
        m_pending.clear();
        m_sink.flush();
    }
    void close() override {
        m_pending.clear();
        m_sink.close();
    }

private:
    media::OpenAlSink m_sink;
    std::deque<std::vector<uint8_t>> m_pending;  // unfinished buffers, oldest first (under the queue's lock)
    std::shared_ptr<Heard> m_heard;
};

}  // namespace

// The audio output of the step: OpenAL, or a real-time recording sink when the audio queue
// finds no sound device. Restores the program's sinks when it goes.
class DemoAudioOutput {
public:
    DemoAudioOutput() {
        // The demo's probe of the sound card (loading the sound libraries, opening a device) is
        // its own, not the program's: the room's players open theirs on their own threads.
        platform::TurnWatch::Aside demosOwn;
        // Each sink made here shares the one Heard, so the sound of several players gathers in a
        // single sequence. The factory is set before the probe so that the probe tries the same
        // kind of sink as the players.
        media::AudioSink::setFactory([heard = m_heard] { return std::make_shared<KeepingSink>(heard); });
        int status = media::AudioQueue::kNoErr;
        // The probe plays nothing and its callback is empty; it only tells whether an output can
        // be opened, and is disposed of at once.
        auto probe = media::AudioQueue::newOutput(
            media::AudioFormat::pcm16(DemoClip::kSampleRate, 1), [](media::AudioQueue&, media::AudioQueueBuffer*) {},
            &status);
        if (probe != nullptr) {
            probe->dispose();
            return;
        }
        media::AudioSink::setFactory({});
        // Only a missing device leads to the recording sink. It runs at real-time pace, so the
        // wait for played bytes takes about as long as it would with a sound card.
        if (status == media::AudioQueue::kErrNoDevice)
            m_device = media::RecordingAudioDevice::install(media::RecordingAudioDevice::Pace::RealTime);
    }
    ~DemoAudioOutput() {
        // Undoes whichever of the two the constructor left installed; m_device tells which.
        if (m_device != nullptr)
            media::RecordingAudioDevice::uninstall();
        else
            media::AudioSink::setFactory({});
    }
    DemoAudioOutput(const DemoAudioOutput&) = delete;
    DemoAudioOutput& operator=(const DemoAudioOutput&) = delete;

    bool recording() const { return m_device != nullptr; }
    // Polled on each pass of the wait in playClip, so with OpenAL it reads just the size under the
    // lock instead of copying the sound.
    uint64_t playedBytes() const {
        if (m_device == nullptr) {
            std::lock_guard lock(m_heard->mutex);
            return m_heard->pcm.size();
        }
        uint64_t bytes = 0;
        // A sink that has not finished a buffer counts as zero, in keeping with the OpenAL side,
        // where only finished buffers are kept.
        for (const auto& sink : m_device->openedSinks())
            bytes += sink->playedBuffers() == 0 ? 0 : sink->played().size();
        return bytes;
    }
    std::vector<uint8_t> played() const {
        if (m_device == nullptr) {
            std::lock_guard lock(m_heard->mutex);
            return m_heard->pcm;
        }
        std::vector<uint8_t> all;
        // The recorded sinks are joined one after another in the list's order, so sounds that
        // overlapped in time follow each other here. With OpenAL the order is that in which
        // buffers finished.
        for (const auto& sink : m_device->openedSinks()) {
            const auto bytes = sink->played();
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    }

private:
    std::shared_ptr<Heard> m_heard = std::make_shared<Heard>();
    std::shared_ptr<media::RecordingAudioDevice> m_device;
};

namespace {

// Looks at direct children only and returns the first video view, or null while the room screen
// has not added one.
std::shared_ptr<media::VideoView> videoViewIn(const platform::ui::View& parent) {
    for (const auto& child : parent.subviews())
        if (auto view = std::dynamic_pointer_cast<media::VideoView>(child)) return view;
    return nullptr;
}

}  // namespace

// Defined here, where DemoAudioOutput is a complete type, as destroying the owned audio output
// requires.
DemoMedia::DemoMedia() = default;
DemoMedia::~DemoMedia() = default;

void DemoMedia::prepare(int32_t host) {
    m_audio = std::make_unique<DemoAudioOutput>();
    m_service.setHost(static_cast<uint32_t>(host));
}

bool DemoMedia::hostStarted(platform::ui::View& parent, const std::function<bool()>& stopped, std::string& error) {
    // The room screen started the host's media on entering: its media client has logged in to
    // the media server, and its video area holds the host's video view.
    constexpr uint16_t kMediaLogin = 1;
    // Both signs are needed: a login without a view shows nothing, and a view without a login
    // would get no media.
    const auto started = [&] {
        return m_service.server().countCommand(kMediaLogin) > 0 && videoViewIn(parent) != nullptr;
    };
    platform::RunLoop::main().runUntil([&] { return stopped() || started(); }, kPlayTimeout);
    // A stop is not reported as an error here; the function then returns true and run notices the
    // stop after playClip.
    if (!started() && !stopped()) {
        // The missing login is named first because it comes earlier in the chain.
        error = m_service.server().countCommand(kMediaLogin) == 0
                    ? "the room screen's media never reached the media server"
                    : "the room screen did not show its host";
        return false;
    }
    return true;
}

bool DemoMedia::playClip(const Setup& setup, const DemoClip& clip, platform::ui::View& parent,
                         const std::function<bool()>& stopped, std::shared_ptr<media::VideoView>& view,
                         Result& result) {
    // Held in a local so that the relay lasts for the whole wait and ends with this function.
    const auto relay = m_service.relay(clip, static_cast<uint32_t>(setup.host), static_cast<uint32_t>(setup.room));
    return platform::RunLoop::main().runUntil(
        [&] {
            // Looked up until found and then kept, so that the frame count and the pictures come
            // from one and the same view.
            if (view == nullptr) view = videoViewIn(parent);
            if (view != nullptr) {
                // Keeps a picture once every kFramesPerPicture frames, from the first.
                const int shown = view->drawCount();
                const int kept = static_cast<int>(result.pictures.size());
                // The number of pictures kept sets the next frame to wait for. If
                // kFramesPerPicture were 10 and kFramesWanted 30, pictures would be taken once 1,
                // 11 and 21 frames were drawn, and none after, as 3 * 10 is not below 30. At most
                // one is taken per pass, so a jump in the count is caught up over the following
                // passes.
                if (shown > kept * kFramesPerPicture && kept * kFramesPerPicture < kFramesWanted) {
                    const platform::TurnWatch::Aside demosOwn;  // the demo's copy of what it saw
                    result.pictures.push_back({view->drawingWidth(), view->drawingHeight(), view->drawing()});
                }
            }
            // A stop ends the wait with true, just as success does, so the caller has to ask
            // stopped() before trusting the return value.
            if (stopped()) return true;
            return view != nullptr && view->drawCount() >= kFramesWanted && m_audio->playedBytes() >= kPcmWanted;
        },
        kPlayTimeout);
}

bool DemoMedia::run(const Setup& setup, const std::shared_ptr<AnchorView>& anchor, const DemoClip& clip,
                    const std::function<bool()>& stopped, Result& result, std::string& error) {
    // Covers a caller that did not prepare; an output already in place is kept, together with what
    // it has heard so far.
    if (!m_audio) prepare(setup.host);
    DemoAudioOutput& audio = *m_audio;
    result.recordingSink = audio.recording();
    if (!anchor || !anchor->avScrollView()) {
        error = "the room screen has no video area";
        return false;
    }
    const std::shared_ptr<platform::ui::View> parent = anchor->avScrollView();
    if (!hostStarted(*parent, stopped, error)) return false;
    std::shared_ptr<media::VideoView> view;
    const bool enough = playClip(setup, clip, *parent, stopped, view, result);
    // Filled in before the outcome is checked, so a stopped or timed-out run still reports the
    // frames and sound it got.
    result.framesShown = view != nullptr ? view->drawCount() : 0;
    result.pcm = audio.played();
    result.pcmBytes = result.pcm.size();

    // Checked before `enough`, which is also true after a stop.
    if (stopped()) {
        error = "stopped";
        return false;
    }
    if (!enough) {
        error = "the host was not seen and heard within " + std::to_string(kPlayTimeout.count()) + " seconds (" +
                std::to_string(result.framesShown) + " frames shown, " + std::to_string(result.pcmBytes) +
                " PCM bytes played)";
        return false;
    }
    return true;
}

// Returns an empty string on success. The text covers the folder and the sound file; the pictures
// are written in the background and their outcome is not part of it.
std::string DemoMedia::writeFiles(const std::filesystem::path& out, const Result& result) {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) return "cannot make the output folder " + out.string() + ": " + ec.message();
    // The frames are converted, encoded and written off the main thread.
    for (size_t i = 0; i < result.pictures.size(); ++i) {
        // The task takes its own copy of the picture, since `result` belongs to the caller and may
        // be gone when the worker runs.
        platform::BackgroundFiles::write(out / fmt::format("host-{}.png", i), [picture = result.pictures[i]] {
            platform::ui::Image::Pixels pixels;
            pixels.width = picture.width;
            pixels.height = picture.height;
            // Three bytes make one pixel: 320 by 240 gives 230400 bytes and so 76800 pixels, each
            // made opaque with an alpha of 255.
            pixels.data.resize(picture.rgb.size() / 3);
            for (size_t p = 0; p < pixels.data.size(); ++p)
                pixels.data[p] = {picture.rgb[3 * p], picture.rgb[3 * p + 1], picture.rgb[3 * p + 2], 255};
            return platform::ui::Image::imageWithPixels(std::move(pixels))->pngData();
        });
    }
    const std::filesystem::path wav = out / "host-audio.wav";
    platform::media::WaveFile file;
    // Uses the same format as the audio probe, 16-bit mono at the clip's rate. The calls depend on
    // their order, and the first that fails skips the rest.
    if (!file.open(wav, platform::media::AudioFormat::pcm16(DemoClip::kSampleRate, 1)) ||
        !file.append(result.pcm.data(), result.pcm.size()) || !file.finish())
        return "cannot write " + wav.string();
    return {};
}
