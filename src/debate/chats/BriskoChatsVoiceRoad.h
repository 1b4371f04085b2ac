#pragma once
// The debate screen's voice road: the two speak buttons (tag 1 the mention tool bar's, 2 the
// direct one), the press and its checks, the recording overlay and meter, the release, the
// conversion's end, the length checks, the upload (shared with photos), the service's reply
// and the hand-over of the post to the owner. Main thread only (checked); the upload's
// callbacks and a photo's scaling come back to it there.

#include "platform/http/Http.h"

#include <memory>
#include <string>
#include <vector>

class BriskoChatsController;
class BriskoVoiceRecording;
class NotiView;
struct BriskoChatMessage;

namespace platform {
class Timer;
}
namespace platform::ui {
class Button;
class Image;
class ProgressView;
class View;
}  // namespace platform::ui

class BriskoChatsVoiceRoad {
public:
    explicit BriskoChatsVoiceRoad(BriskoChatsController& screen);
    ~BriskoChatsVoiceRoad();

    // Puts the direct speak button into the screen's view and gets the recorder ready.
    void load(platform::ui::View& root);
    // Stops the meter's timer (a play starts, the screen goes).
    void stopMeter();

    void onSpeakDown(int tag);
    void onSpeakUp(int tag);
    void timerUpdate();
    // The overlay's level for a power in dB; a power right on a boundary keeps `previous`.
    static int levelForPower(float power, int previous);
    void loadNotiView();
    void removeNotiView();
    void convertMp3Finish(bool ok);
    void sendMassage(const std::string& text);
    void upSoundToWebServer();
    // A photo scaled on a worker, then uploaded like a recording.
    void uploadPhoto(std::shared_ptr<platform::ui::Image> photo);
    void requestDidSuccess(int status, const platform::http::JsonReply& reply);
    void requestDidFailed(const std::string& error);
    void parserJsonData(const platform::http::JsonReply& json);
    void didFinishUploadFileSuccess();
    void didFinishUploadFileFailWithError(const std::string& failure);
    void audioRecorderDidStop();

    const std::shared_ptr<NotiView>& notiView() const { return m_notiView; }
    const std::shared_ptr<BriskoChatMessage>& tempVoice() const { return m_tempVoice; }
    const std::shared_ptr<BriskoVoiceRecording>& voiceRecording() const { return m_voiceRecording; }
    bool isPlaying() const { return m_isPlaying; }
    int powerLevel() const { return m_powerLevel; }
    const std::shared_ptr<platform::ui::Button>& speakButn() const { return m_speakButn; }
    const std::shared_ptr<platform::ui::Button>& directSpeakButn() const { return m_directSpeakButn; }

private:
    bool pressAllowed(int tag);
    void endPress();
    void startUpload(platform::http::Request request, const std::string& title);
    // The upload's progress box over the screen; its bar follows the upload.
    std::weak_ptr<platform::ui::ProgressView> addUploadProgress(const std::string& title);
    void startUploadCall(platform::http::Request request, std::weak_ptr<platform::ui::ProgressView> bar);
    static void showAlert(const std::string& title, const std::string& message, const std::string& button);

    BriskoChatsController& m_screen;
    int32_t m_recordStyle = 1;
    std::string m_recordedFilePath;
    std::string m_mp3FilePath;
    std::shared_ptr<BriskoVoiceRecording> m_voiceRecording;
    std::shared_ptr<platform::Timer> m_recordTimer;
    std::shared_ptr<NotiView> m_notiView;
    std::shared_ptr<BriskoChatMessage> m_tempVoice;
    bool m_isPlaying = false;
    int m_powerLevel = 6;
    std::vector<platform::http::CallPtr> m_uploads;
    std::shared_ptr<platform::ui::Button> m_speakButn;
    std::shared_ptr<platform::ui::Button> m_directSpeakButn;
};
