/*
 * Takes a voice post from finger down to hand-over: onSpeakDown checks and records, onSpeakUp
 * stops and converts, convertMp3Finish passes a good result through the length checks to the
 * upload, and the service's reply completes m_tempVoice for the delegate. A photo joins at the
 * upload and shares the reply handling, told apart by showType. The screen's isSendIng flag is
 * claimed by an accepted press and released where the attempt ends, so a new ending must release
 * it too, or later presses are refused. Recorder, timer and upload callbacks hold this object only
 * weakly, so late ones do nothing once it is gone.
 */
#include "debate/chats/BriskoChatsVoiceRoad.h"

#include "core/CoreNotifications.h"
#include "core/CoreTexts.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/util/Additions.h"
#include "debate/DebateNotifications.h"
#include "debate/DebateTexts.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsPlayback.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/views/NotiView.h"
#include "debate/voice/BriskoVoiceRecording.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Timer.h"
#include "platform/http/Reachability.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/views/Image.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

using namespace platform::ui;
using platform::media::AudioSession;

namespace {

constexpr const char* kUploadPassword = "840297";
// Set on voice uploads only; a photo's request keeps the timeout it was created with.
constexpr auto kVoiceUploadTimeout = std::chrono::seconds(20);

// The line travels as a notification under the key logString. Nothing is written here, so only
// observers of kShowLog see it.
void showLog(const std::string& line) {
    platform::NotificationCenter::defaultCenter().post(notification::kShowLog, std::any(),
                                                       platform::Value::dictionary({{"logString", line}}));
}

std::string localTime(const char* pattern) {
    return platform::DateFormatter(pattern).format(platform::Clock::current().wall());
}

// VIPs may speak at any level, others from level 3 up: level 2 is refused. Both the press and the
// release ask this, so a change of the rule affects the two together.
bool levelAllowed() {
    auto status = UserStatus::getGlobalUserStatus();
    return status->isVIP() || status->bkLevel() > 2;
}

}  // namespace

BriskoChatsVoiceRoad::BriskoChatsVoiceRoad(BriskoChatsController& screen) : m_screen(screen) {
    m_speakButn = Button::make();
    // Exclusive touch keeps a second finger from working another control while this button is
    // held, so the two speak buttons are not pressed together.
    m_speakButn->setExclusiveTouch(true);
    m_directSpeakButn = Button::make();
    m_directSpeakButn->setExclusiveTouch(true);
}

BriskoChatsVoiceRoad::~BriskoChatsVoiceRoad() {
    // The meter's timer repeats, so it is ended here and not left ticking. Uploads still under way
    // are cancelled with the screen's part that would have handled their replies.
    if (m_recordTimer) m_recordTimer->invalidate();
    for (const auto& call : m_uploads) call->cancel();
}

void BriskoChatsVoiceRoad::load(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_speakButn->setImageForState(Image::imageNamed("bkToolBarSpeak"), ControlStates::Normal);
    // The tag reaches onSpeakDown and onSpeakUp and decides whether a mention is required (1) or
    // cleared (2).
    m_speakButn->setTag(1);
    m_directSpeakButn->setImageForState(Image::imageNamed("BriskoRecordBtn@2x"), ControlStates::Normal);
    m_directSpeakButn->setTag(2);
    root.addSubview(m_directSpeakButn);

    const auto documents = platform::paths::documents();
    // Style 1, the member's initial value, records to speak.caf and converts to speak.mp3. Style 0
    // records to speak.aac and leaves the mp3 path empty. The names are fixed, so successive
    // recordings share the same files.
    if (m_recordStyle != 0) {
        m_recordedFilePath = (documents / "speak.caf").string();
        m_mp3FilePath = (documents / "speak.mp3").string();
    } else {
        m_recordedFilePath = (documents / "speak.aac").string();
    }
    m_voiceRecording = BriskoVoiceRecording::make(m_recordedFilePath, m_mp3FilePath);
    auto self = m_screen.share(*this);
    // The recorder and the buttons are members, so a strong pointer inside their callbacks would
    // let them keep their own owner alive.
    std::weak_ptr<BriskoChatsVoiceRoad> weak = self;
    m_voiceRecording->setOnRecorderStopped([weak] {
        if (auto s = weak.lock()) s->audioRecorderDidStop();
    });
    for (const auto& button : {m_speakButn, m_directSpeakButn}) {
        button->addTarget(
            self,
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto s = weak.lock()) s->onSpeakDown(sender->tag());
            },
            ControlEvent::TouchDown);
        // Sliding off the button ends the recording just as lifting the finger does. One press can
        // therefore raise several of these events: sliding out and then lifting gives two, and
        // m_isPlaying, cleared by the first, makes onSpeakUp ignore the second.
        button->addTarget(
            self,
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto s = weak.lock()) s->onSpeakUp(sender->tag());
            },
            ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchDragExit |
                ControlEvent::TouchDragEnter);
    }
}

// Dropping the pointer after invalidating turns a second call into a no-op, so a release and
// endPress may both come here in any order.
void BriskoChatsVoiceRoad::stopMeter() {
    if (!m_recordTimer) return;
    m_recordTimer->invalidate();
    m_recordTimer.reset();
}

void BriskoChatsVoiceRoad::showAlert(const std::string& title, const std::string& message, const std::string& button) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(title, message, nullptr, button, {})
        ->show();
}

// The middle bands are 20 dB wide: -35 gives 5, -75 gives 3, -120 gives 1, and anything above -20
// gives 6. The comparisons are strict, so exactly -40 matches no band and falls through to the
// last line, as a NaN does.
int BriskoChatsVoiceRoad::levelForPower(float p, int previous) {
    if (p > -20) return 6;
    if (p > -40 && p < -20) return 5;
    if (p > -60 && p < -40) return 4;
    if (p > -80 && p < -60) return 3;
    if (p > -100 && p < -80) return 2;
    if (p < -100) return 1;
    return previous;
}

// ---- Press ---------------------------------------------------------------------------------

// The checks of a press, each saying why it refuses; true when a recording may start, the
// screen then sending.
bool BriskoChatsVoiceRoad::pressAllowed(int tag) {
    // Refusals ahead of setIsSendIng(true) leave the flag alone, since it may belong to a post
    // still under way. The one check after it has to release the flag again.
    BriskoChatsInput& input = m_screen.input();
    if (m_screen.isLoginInOtherPlace()) {
        Toast::showText(texts::kLoggedInElsewhere);
        return false;
    }
    bool allowed = true;
    AudioSession::sharedInstance().requestRecordPermission([&allowed](bool granted) {
        if (granted) return;
        const std::string product = Additions::localizedString("CFBundleDisplayName").value_or("Vemora");
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "无法录音", "请在iPhone的设置选项中允许" + product + "访问你的手机麦克风", nullptr, "好", {})
            ->show();
        allowed = false;
    });
    if (!allowed) return false;
    // The tool bar's button posts to a mentioned user, so one has to be chosen first.
    if (tag == 1 && input.currentAtUid().empty()) {
        Toast::showText("请选择需要@的用户");
        return false;
    }
    if (!levelAllowed()) {
        input.showTangLevelRestrictAlertView(3);
        return false;
    }
    // The direct button mentions nobody. didFinishUploadFileSuccess takes the mention from the
    // input later, so one left over from before would end up on this post.
    if (tag == 2) input.setCurrentAt({}, {});
    if (m_screen.isSendIng()) return false;
    m_screen.setIsSendIng(true);
    // The host opens the debate: while the list is empty, anyone else is told to wait. Without
    // room info the host counts as 0.
    const int64_t host = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->userid : 0;
    if (m_screen.lists().wholeChatEntries().empty() && host != brisko_chats::signedInUserId()) {
        Toast::showText("等待杠主发言！");
        m_screen.setIsSendIng(false);
        return false;
    }
    return true;
}

void BriskoChatsVoiceRoad::onSpeakDown(int tag) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!pressAllowed(tag)) return;
    // Despite its name this marks a press being recorded, not a playback. onSpeakUp acts only
    // while it is set, and the start callback uses it to see whether the press is still on.
    m_isPlaying = true;
    for (const auto& b : {m_screen.lists().showMyButn(), m_speakButn, m_screen.input().photoButn(), m_directSpeakButn})
        b->setHidden(false);
    // The playing bubble and the room are silenced before the recording session is activated, so
    // that their sound does not run into the recording. The room's sound comes back through
    // endPress or audioRecorderDidStop.
    m_screen.playback().stopPlayback();
    platform::NotificationCenter::defaultCenter().post(notification::kCloseRoomAudioWhenBkStartPlay);
    BriskoVoiceRecording::activateSession();

    if (!m_voiceRecording->hasRecorder() && !m_voiceRecording->initAudioRecord()) {
        showAlert(texts::kSystemNotice, texts::kRecordingUnsupported, "确定");
        // Nothing will be recorded: the press ends here and the next one tries again.
        endPress();
        return;
    }
    if (!m_voiceRecording->isRecording()) {
        // Cleared before the start so that sendMassage judges this recording's length and not an
        // earlier one's.
        m_voiceRecording->setRecordTime(0);
        std::weak_ptr<BriskoChatsVoiceRoad> weak = m_screen.share(*this);
        // The answer may come after the finger has lifted. By then m_isPlaying is false and the
        // release is handling the end, so a late failure must not raise another alert or reset the
        // state a second time.
        m_voiceRecording->startRecording([weak](bool started) {
            auto self = weak.lock();
            if (started || !self || !self->m_isPlaying) return;
            self->showAlert(texts::kSystemNotice, texts::kRecordingUnsupported, "确定");
            self->endPress();
        });
        // Queued, so the overlay comes up after this handler has returned. The release queues
        // removeNotiView the same way, which keeps the show of a very short press ahead of its
        // hide.
        m_screen.queueOnMain([](BriskoChatsController& s) { s.voiceRoad().loadNotiView(); });
        // A timer left from an earlier press would go on ticking beside the new one.
        if (m_recordTimer) m_recordTimer->invalidate();
        m_recordTimer = platform::Timer::scheduled(std::chrono::milliseconds(10), true, [weak](platform::Timer&) {
            if (auto self = weak.lock()) self->timerUpdate();
        });
    }
}

// A press that records nothing: everything back as before it, the room's sound restored.
void BriskoChatsVoiceRoad::endPress() {
    // Undoes what pressAllowed and onSpeakDown set up: the sending flag, the press mark, the
    // meter, the overlay and the room's mute. It serves a recorder that cannot be set up or does
    // not start, where no conversion follows to finish the attempt.
    m_isPlaying = false;
    m_voiceRecording->setRecording(false);
    stopMeter();
    // The overlay is shown from a queued call, so at this point it may not exist yet or may still
    // be hidden.
    if (m_notiView && !m_notiView->isHidden()) removeNotiView();
    m_screen.setIsSendIng(false);
    m_speakButn->setEnabled(true);
    m_directSpeakButn->setEnabled(true);
    platform::NotificationCenter::defaultCenter().post(notification::kOpenRoomAudioWhenBkStopPlay);
}

void BriskoChatsVoiceRoad::loadNotiView() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Built on the first recording and reused afterwards. The width is passed on each showing, so
    // the overlay follows a view whose size has changed.
    if (!m_notiView) {
        m_notiView = NotiView::initWithFrame({0, 0, 122, 122});
        m_notiView->setHidden(true);
        m_screen.view()->addSubview(m_notiView);
    }
    m_notiView->showRecording(m_screen.view()->frame().size.width);
}

void BriskoChatsVoiceRoad::removeNotiView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_notiView) return;
    m_notiView->slideAway();
}

void BriskoChatsVoiceRoad::timerUpdate() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Ticks can arrive before the recorder has started or after it has stopped, when there is no
    // power worth reading.
    if (!m_voiceRecording->isRecording()) return;
    m_powerLevel = levelForPower(m_voiceRecording->averagePower(), m_powerLevel);
    const double t = m_voiceRecording->currentTime();
    if (!m_notiView) return;
    m_notiView->setPowerValue(m_powerLevel);
    // At 75.4 s the text ends in 01:15: 75.4 / 60 is cut to 1, and 75 % 60 is 15.
    const int seconds = static_cast<int>(t);
    m_notiView->titleLabel()->setText(fmt::format("录音中..{:02d}:{:02d}", static_cast<int>(t / 60), seconds % 60));
}

// ---- Release -------------------------------------------------------------------------------

void BriskoChatsVoiceRoad::onSpeakUp(int tag) {
    CORVINA_ASSERT_MAIN_THREAD();
    bool allowed = true;
    AudioSession::sharedInstance().requestRecordPermission([&allowed](bool granted) { allowed = granted; });
    if (!allowed) return;
    if (!levelAllowed()) return;
    if (tag == 1 && m_screen.input().currentAtUid().empty()) return;
    // Stops a release whose press was refused or already closed by endPress, and the second event
    // of one gesture.
    if (!m_isPlaying) return;
    m_isPlaying = false;
    m_voiceRecording->setRecording(false);
    m_voiceRecording->setHasMp3File(false);
    stopMeter();
    // Both buttons stay disabled until convertMp3Finish, so no new press starts while the shared
    // files are being converted.
    m_speakButn->setEnabled(false);
    m_directSpeakButn->setEnabled(false);
    m_screen.queueOnMain([](BriskoChatsController& s) { s.voiceRoad().removeNotiView(); });
    std::weak_ptr<BriskoChatsVoiceRoad> weak = m_screen.share(*this);
    // The conversion ends later, in convertMp3Finish, which carries the attempt on with the
    // sending flag still held.
    m_voiceRecording->stopAndConvert([weak](bool ok, const std::string&) {
        if (auto self = weak.lock()) self->convertMp3Finish(ok);
    });
}

// Runs when the recorder reports its stop, which is separate from the conversion's end. The
// session is switched to playback mixed with other audio first, and only then is the room told to
// open its sound again.
void BriskoChatsVoiceRoad::audioRecorderDidStop() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::CategoryPlayback, AudioSession::OptionMixWithOthers);
    session.setActive(true);
    platform::NotificationCenter::defaultCenter().post(notification::kOpenRoomAudioWhenBkStopPlay);
}

// ---- Conversion's end and the checks -------------------------------------------------------

void BriskoChatsVoiceRoad::convertMp3Finish(bool ok) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_voiceRecording->setHasMp3File(true);
    std::error_code ec;
    // The error_code form does not throw when the file is missing. The size is only logged, as -1
    // in that case, and decides nothing.
    const auto size = std::filesystem::file_size(m_voiceRecording->mp3Path(), ec);
    platform::logf("mp3Size:{}", ec ? -1 : static_cast<int64_t>(size));
    if (ok) {
        sendMassage("");
    } else {
        // Nothing usable was made: nothing is uploaded.
        showAlert("", texts::kRecordingFailed, "确定");
        m_screen.setIsSendIng(false);
    }
    // These resets must follow sendMassage, which reads the recorded time for its length checks.
    // It has also read the file and started the upload by the time it returns.
    m_voiceRecording->setRecordTime(0);
    m_voiceRecording->setHasMp3File(false);
    m_speakButn->setEnabled(true);
    m_directSpeakButn->setEnabled(true);
}

void BriskoChatsVoiceRoad::sendMassage(const std::string& /*text*/) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The bounds themselves are accepted: exactly 3 s passes, and so does exactly the upper limit,
    // while 2.9 s is refused. Each refusal releases the sending flag, as nothing later in the
    // chain will run.
    const double t = m_voiceRecording->recordTime();
    if (m_screen.briskoStatus() == 3 && t < 3) {
        showAlert("Brisko已经结束", "Brisko结束无法发消息,请等待下个杠题,获取去其他Brisko房间参与Brisko，谢谢！",
                  "确定");
        m_screen.setIsSendIng(false);
        return;
    }
    if (t < 3) {
        showAlert("长按录音", "录音少于3秒无法发表", "确定");
        m_screen.setIsSendIng(false);
        return;
    }
    const int64_t host = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->userid : 0;
    // The host gets 120 s and others 60, so a 75 s recording is accepted from the host and refused
    // from another user.
    const int limit = host == brisko_chats::signedInUserId() ? 120 : 60;
    if (t > limit) {
        showAlert(fmt::format("录音大于{}秒无法发表", limit), "录音语音内容太多", "确定");
        m_screen.setIsSendIng(false);
        return;
    }
    // The recording described once and read back.
    const std::string described =
        fmt::format("<vi><dt>{}</dt><f>{}</f></vi>", static_cast<int>(t), m_voiceRecording->mp3Path().string());
    // Static, so the pattern is compiled once. Should it not compile or not match, the file path
    // stays empty and upSoundToWebServer ends the attempt with the recording-failed alert.
    static const auto pattern = platform::Regex::compile("<vi><dt>(.+)</dt><f>(.+)</f></vi>");
    const auto match = pattern ? pattern->firstMatch(described) : std::nullopt;
    auto voice = std::make_shared<BriskoChatMessage>();
    if (match) {
        voice->recordTime = match->group(1);
        voice->recordFilePath = match->group(2);
    }
    // Starts at 0 because from_chars leaves it untouched when the text holds no number.
    int seconds = 0;
    std::from_chars(voice->recordTime.data(), voice->recordTime.data() + voice->recordTime.size(), seconds);
    // A 75 s recording reads 1' 15'' and a 42 s one 42''. The fraction is already gone: 59.9 s was
    // written out as 59 above.
    voice->voiceText =
        seconds >= 60 ? fmt::format("{}' {}''", seconds / 60, seconds % 60) : fmt::format("{}''", seconds);
    voice->voiceTime = seconds;
    voice->fromType = 0;
    voice->voiceURL.clear();
    voice->voiceTimeStr = fmt::format("{}", seconds);
    voice->giftCount = 0;
    // A provisional time of day; the post gets its full date once the upload has succeeded.
    voice->date = localTime("HH:mm:ss");
    // The upload and reply steps work on m_tempVoice and are not passed the post, so it has to be
    // set before they start.
    m_tempVoice = voice;
    upSoundToWebServer();
}

// ---- Upload ----------------------------------------------------------------------------------

void BriskoChatsVoiceRoad::upSoundToWebServer() {
    CORVINA_ASSERT_MAIN_THREAD();
    // 0 marks a recording here; parserJsonData fills in picture fields only for 2, a photo.
    m_tempVoice->showType = 0;
    if (!platform::Reachability::shared().connected()) {
        showAlert("", texts::kNoNetwork, "确定");
        m_screen.setIsSendIng(false);
        return;
    }
    // A file that cannot be opened and one without bytes both leave data empty and end in the same
    // alert, so no empty recording is uploaded.
    std::string data;
    if (!m_tempVoice->recordFilePath.empty()) {
        std::ifstream in(m_tempVoice->recordFilePath, std::ios::binary);
        if (in) data.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (m_tempVoice->recordFilePath.empty() || data.empty()) {
        showAlert("", texts::kRecordingFailed, "确定");
        m_screen.setIsSendIng(false);
        return;
    }
    showLog("语音上传开始：");
    // The service gets the bare file name, speak.mp3 for style 1, without the local folder.
    const std::string name = std::filesystem::path(m_tempVoice->recordFilePath).filename().string();
    auto request = platform::http::multipartPost(ServiceRoots::uploadHost() + "api/index.php",
                                                 {{"act", "upload"},
                                                  {"username", ServiceRoots::uploadUserName()},
                                                  {"password", kUploadPassword},
                                                  {"platformid", "1"},
                                                  {"userid", "201"}},
                                                 {{"uploadedfile", name, "audio/mp3", std::move(data)}});
    request.timeout = kVoiceUploadTimeout;
    startUpload(std::move(request), "语音发送中...");
}

namespace {

// The longer side of a posted photo, in pixels.
constexpr int kPhotoMaxSide = 640;

// The photo as it is posted: at most kPhotoMaxSide pixels on its longer side, PNG bytes. Heavy
// for a camera picture: run it on a worker.
std::string photoUploadData(const std::shared_ptr<Image>& photo) {
    // An absent photo or one without pixels gives an empty string, and so does a scaling that
    // fails.
    if (!photo || !photo->hasPixels()) return {};
    const int width = photo->pixels()->width;
    const int height = photo->pixels()->height;
    const int longer = std::max(width, height);
    // A small photo keeps its size and is only encoded; nothing is scaled up.
    if (longer <= kPhotoMaxSide) return photo->pngData();
    const double factor = static_cast<double>(kPhotoMaxSide) / longer;
    // A 4000 x 3000 picture has the factor 0.16 and becomes 640 x 480. The floor of 1 matters for
    // thin pictures: 3000 x 1 would otherwise round to a height of 0.
    const Size scaled{std::max(1.0, std::round(width * factor)), std::max(1.0, std::round(height * factor))};
    const auto small = photo->scaledToSize(scaled, 1);
    return small ? small->pngData() : std::string();
}

}  // namespace

void BriskoChatsVoiceRoad::uploadPhoto(std::shared_ptr<Image> photo) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A fresh post takes the place of the last one; showType 2 makes parserJsonData store the
    // picture's address and size in it.
    m_tempVoice = std::make_shared<BriskoChatMessage>();
    m_tempVoice->showType = 2;
    // The box goes up before the scaling, so the user sees the sending at once. Its bar is handed
    // to the upload when that starts.
    auto bar = addUploadProgress("图片发送中...");
    std::weak_ptr<BriskoChatsVoiceRoad> weak = m_screen.share(*this);
    // Scaling and encoding run on a worker, while the request is started back on the main thread,
    // where m_uploads is used. If this object goes meanwhile, the weak pointer fails to lock and
    // nothing is sent.
    platform::dispatch::async(platform::dispatch::globalQueue(), [weak, bar, photo = std::move(photo)] {
        std::string data = photoUploadData(photo);
        platform::dispatch::async(platform::dispatch::mainQueue(), [weak, bar, data = std::move(data)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            // The service takes the PNG bytes under this name and type.
            auto request =
                platform::http::multipartPost(ServiceRoots::uploadHost() + "api/index.php",
                                              {{"act", "upload"},
                                               {"username", ServiceRoots::uploadUserName()},
                                               {"password", kUploadPassword},
                                               {"platformid", "1"},
                                               {"userid", "201"}},
                                              {{"uploadedfile", "photo.png", "image/jpeg", std::move(data)}});
            self->startUploadCall(std::move(request), bar);
        });
    });
}

void BriskoChatsVoiceRoad::startUpload(platform::http::Request request, const std::string& title) {
    startUploadCall(std::move(request), addUploadProgress(title));
}

// The caller gets the bar weakly and the box lives in the view tree, so taking the box off the
// screen does not have to wait for the upload's callbacks.
std::weak_ptr<ProgressView> BriskoChatsVoiceRoad::addUploadProgress(const std::string& title) {
    Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    auto box = BriskoProgressView::initWithFrameTitle({75, 100, 170, 60}, title);
    m_screen.view()->addSubview(box);
    return box->progressView();
}

void BriskoChatsVoiceRoad::startUploadCall(platform::http::Request request, std::weak_ptr<ProgressView> bar) {
    std::weak_ptr<BriskoChatsVoiceRoad> weak = m_screen.share(*this);
    // The callbacks know their call only weakly: the call holds them.
    auto slot = std::make_shared<std::weak_ptr<platform::http::Call>>();
    platform::http::Callbacks callbacks;
    // A total of 0 is skipped to avoid dividing by it; 50 of 200 bytes sets the bar to 0.25.
    callbacks.onUploadProgress = [bar](uint64_t sent, uint64_t total) {
        if (auto b = bar.lock(); b && total > 0) b->setProgress(static_cast<double>(sent) / static_cast<double>(total));
    };
    // Both endings run this first. It takes the finished call out of m_uploads and returns this
    // object to go on with, or null when it is gone. The slot is needed because the callbacks are
    // built before start returns the call they belong to.
    auto done = [weak, slot] {
        auto self = weak.lock();
        if (!self) return self;
        const auto finished = slot->lock();
        std::erase_if(self->m_uploads, [&](const platform::http::CallPtr& c) { return c == finished; });
        return self;
    };
    callbacks.digest =
        platform::http::readJson([done](const platform::http::Response& response, platform::http::JsonReply& reply) {
            if (auto self = done()) self->requestDidSuccess(response.status, reply);
        });
    callbacks.onFailure = [done](const std::string& error) {
        if (auto self = done()) self->requestDidFailed(error);
    };
    auto call = platform::http::start(std::move(request), std::move(callbacks));
    *slot = call;
    // Held here until done removes it, which also gives the destructor something to cancel.
    m_uploads.push_back(std::move(call));
}

// ---- End of an upload ------------------------------------------------------------------------

namespace {

// Walks a copy, since removing a box changes the root's own list. Each progress box directly under
// the root goes, not just that of the upload that ended.
void removeProgressBoxes(View& root) {
    for (const auto& sub : std::vector<std::shared_ptr<View>>(root.subviews()))
        if (std::dynamic_pointer_cast<BriskoProgressView>(sub)) sub->removeFromSuperview();
}

}  // namespace

// The transport failed, so there is no reply to read. The sending flag, the activity indicator and
// the progress box are cleared here because parserJsonData will not run.
void BriskoChatsVoiceRoad::requestDidFailed(const std::string& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::NotificationCenter::defaultCenter().post(notification::kBriskoVoiceStopLoading);
    platform::logf("BriskoChatsController: upload failed: {}", error);
    Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    showAlert("出错了", "网络连接失败, 请稍后重试.", "好的");
    m_screen.setIsSendIng(false);
    removeProgressBoxes(*m_screen.view());
}

void BriskoChatsVoiceRoad::requestDidSuccess(int status, const platform::http::JsonReply& reply) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::NotificationCenter::defaultCenter().post(notification::kBriskoVoiceStopLoading);
    // parserJsonData ends in one of the two didFinishUploadFile methods on each of its paths, and
    // both release the sending flag. The other branch has to release it itself.
    if (status == 200) {
        parserJsonData(reply);
    } else {
        showAlert(texts::kPoorNetwork, "发布声音失败, 请稍后重试.", "好的");
        m_screen.setIsSendIng(false);
    }
    Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    removeProgressBoxes(*m_screen.view());
}

void BriskoChatsVoiceRoad::parserJsonData(const platform::http::JsonReply& json) {
    CORVINA_ASSERT_MAIN_THREAD();
    showLog("语音上传结束：");
    const auto& reply = json.json;
    if (!reply) {
        didFinishUploadFileFailWithError(json.error);
        return;
    }
    if (!reply->isDictionary()) {
        didFinishUploadFileFailWithError("");
        return;
    }
    const int ret = (*reply)["ret"].intValue();
    // 1 is success, and the url is appended to the file root. Below 1 the service's own message is
    // shown, above 1 a general text.
    if (ret == 1) {
        const std::string address = ServiceRoots::fileRoot() + (*reply)["url"].stringValue();
        m_tempVoice->voiceURL = address;
        // A photo's post carries the address as its content too, along with the size the service
        // reports.
        if (m_tempVoice->showType == 2) {
            m_tempVoice->messageContent = address;
            m_tempVoice->picHeight = (*reply)["h"].intValue();
            m_tempVoice->picWidth = (*reply)["w"].intValue();
        }
        didFinishUploadFileSuccess();
    } else if (ret < 1) {
        didFinishUploadFileFailWithError((*reply)["msg"].stringValue());
    } else {
        didFinishUploadFileFailWithError(texts::kServerDataError);
    }
}

void BriskoChatsVoiceRoad::didFinishUploadFileFailWithError(const std::string& failure) {
    showAlert(texts::kPoorNetwork, failure, "好的");
    m_screen.setIsSendIng(false);
}

void BriskoChatsVoiceRoad::didFinishUploadFileSuccess() {
    BriskoChatMessage& post = *m_tempVoice;
    // The date becomes the moment of hand-over. Topic and mention are also read now and not at the
    // press, so the post gets what the screen holds when the upload ends.
    post.date = localTime("yyyy-MM-dd HH:mm:ss");
    post.parent = 0;
    post.recordTime = fmt::format("{}", post.voiceTime);
    post.topicID = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->topicId : 0;
    post.atUseridx = m_screen.input().currentAtUid();
    post.atUserName = m_screen.input().currentAtName();
    showLog("语音发送开始：");
    if (auto d = m_screen.delegate()) {
        // An answer of -1 counts as a failure; no answer at all passes without an alert. The flag
        // below is released either way, also when there is no delegate.
        const auto answer = d->BriskoChatsSendVoiceMessage(m_screen, m_tempVoice);
        if (answer && *answer == -1) showAlert(texts::kPoorNetwork, texts::kSendFailed, "好的");
    }
    m_screen.setIsSendIng(false);
}
