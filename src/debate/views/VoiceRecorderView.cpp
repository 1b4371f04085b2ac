/*
 * Shows a recording panel, records sound into a given file and reports the outcome to a delegate.
 * startForFilePath() prepares the audio session and the recorder, then starts a 50 ms timer whose
 * meterTick() watches length and loudness. A recording is handed over by commitRecording(),
 * reached by lifting the finger or by silence, or dropped by cancelled(). Both stop the timer and
 * make the view transparent, and the next start makes it opaque again.
 */
#include "debate/views/VoiceRecorderView.h"

#include "platform/foundation/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"

#include <cmath>
#include <filesystem>

using namespace platform::ui;
using platform::media::AudioSession;

namespace {

// Side of the centred square that layoutSubviews() uses to place the cancel button.
constexpr double kHud = 270;
// Equals what resize() gives for a detail text of minimum height: 20 + 78.
constexpr double kDefaultHeight = 98;

void warn(const std::string& message) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("Warning", message, nullptr, "OK", {})
        ->show();
}

}  // namespace

std::shared_ptr<VoiceRecorderView> VoiceRecorderView::build(const Rect& frame, bool full) {
    auto view = std::make_shared<VoiceRecorderView>(frame);
    view->m_iconView = ImageView::make({0, 0, 122, 122});
    view->m_iconView->setBackgroundColor(Color::whiteColor());
    view->m_iconView->setCornerRadius(8);
    view->m_iconView->setClipsToBounds(true);
    view->addSubview(view->m_iconView);
    view->m_titleLabel = Label::make({15, 95, 110, 24});
    view->m_titleLabel->setFont(Font::boldSystemFontOfSize(14));
    view->m_titleLabel->setTextColor(Color::whiteColor());
    view->m_titleLabel->setBackgroundColor(Color::clearColor());
    view->m_titleLabel->setTextShadowColor(Color::blackColor());
    view->m_titleLabel->setTextShadowOffset({0, 1});
    view->addSubview(view->m_titleLabel);
    // init() passes an empty frame, for which the width would be -120 without the lower bound of
    // 0.
    view->m_detailLabel = Label::make({90, 52, std::max(0.0, frame.size.width - 120), 20});
    view->m_detailLabel->setFont(Font::boldSystemFontOfSize(14));
    view->m_detailLabel->setTextColor(Color::lightGrayColor());
    view->m_detailLabel->setBackgroundColor(Color::clearColor());
    view->m_detailLabel->setNumberOfLines(0);
    view->m_detailLabel->setTextShadowColor(Color::blackColor());
    view->m_detailLabel->setTextShadowOffset({0, 1});
    view->addSubview(view->m_detailLabel);
    view->m_vociceImageView = ImageView::make({86, 35, 21, 55});
    view->m_vociceImageView->setImage(Image::imageNamed("recordVoice006@2x.png"));
    view->addSubview(view->m_vociceImageView);
    view->m_btnCancel = Button::make();
    view->m_btnCancel->setTitleForState("取消", ControlStates::Normal);
    // The view owns the button, so the action holds the view weakly to avoid a reference cycle.
    std::weak_ptr<VoiceRecorderView> weak = view;
    view->m_btnCancel->addTarget(
        view,
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->cancelled();
        },
        ControlEvent::TouchUpInside);
    view->addSubview(view->m_btnCancel);
    // The full form starts transparent and appears when startForFilePath() sets alpha to 1; init()
    // skips this and leaves the default look.
    if (full) {
        view->setBackgroundColor(Color::clearColor());
        view->setAlpha(0);
    }
    // The cancel button was made without a frame and gets one in layoutSubviews().
    view->setNeedsLayout();
    return view;
}

std::shared_ptr<VoiceRecorderView> VoiceRecorderView::initWithFrame(const Rect& frame) { return build(frame, true); }
std::shared_ptr<VoiceRecorderView> VoiceRecorderView::init() { return build({}, false); }
std::shared_ptr<VoiceRecorderView> VoiceRecorderView::initWithWidth(double width) {
    return initWithFrame({0, 0, width, kDefaultHeight});
}
std::shared_ptr<VoiceRecorderView> VoiceRecorderView::initWithParentView(const std::shared_ptr<View>& parent) {
    return initWithFrame(parent ? parent->bounds() : Rect{});
}

std::shared_ptr<VoiceRecorderView> VoiceRecorderView::initWithTitleDetailIcon(const std::string& title,
                                                                              const std::string& detail,
                                                                              std::shared_ptr<Image> icon) {
    auto view = initWithFrame({0, 0, 300, kDefaultHeight});
    view->m_titleLabel->setText(title);
    // Sets the label directly, without resize(), so the height stays 98 until setDetail() or
    // setWidth() is called.
    view->m_detailLabel->setText(detail);
    view->m_iconView->setImage(std::move(icon));
    return view;
}

VoiceRecorderView::~VoiceRecorderView() {
    if (m_timer) m_timer->invalidate();
}

void VoiceRecorderView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // In bounds of 320 by 480 the square starts at (25, 105), which puts the cancel button at (25,
    // 325), along the square's lower edge.
    const Rect hud{(b.size.width - kHud) / 2, (b.size.height - kHud) / 2, kHud, kHud};
    m_btnCancel->setFrame({std::floor((b.size.width - kHud) / 2), hud.origin.y + kHud - 50, kHud, 50});
    m_titleLabel->setFrame({15, 95, std::max(110.0, b.size.width - 210), 24});
}

void VoiceRecorderView::resize() {
    const double w = frame().size.width;
    // Measures the detail text at the label's width, which is 120 less than the view's, and within
    // a height of 90. A text 40 high gives a frame 118 high: 52 above the label, 40 for it and 26
    // below. Shorter texts count as 20.
    const Size text = TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(
        m_detailLabel->text(), m_detailLabel->font(), {w - 120, 90}, m_detailLabel->lineBreakMode());
    const double h = std::max(20.0, text.height);
    Rect f = frame();
    f.size.height = h + 78;
    setFrame(f);
    m_detailLabel->setFrame({90, 52, w - 120, h});
}

void VoiceRecorderView::setDetail(const std::string& detail) {
    m_detailLabel->setText(detail);
    resize();
}

void VoiceRecorderView::setWidth(double width) {
    Rect f = frame();
    f.size.width = width;
    setFrame(f);
    // A new width changes where the detail text wraps, so the height has to be worked out again.
    resize();
}

void VoiceRecorderView::setCancelButtonTitle(const std::string& title) {
    m_btnCancel->setTitleForState(title, ControlStates::Normal);
}

void VoiceRecorderView::startForFilePath(const std::string& path) {
    // Starts from zero because meterTick() uses it for the silence rule and commitRecording()
    // reports it as the length.
    m_recordTime = 0;
    setAlpha(1);
    setNeedsDisplay();
    std::string error;
    auto& session = AudioSession::sharedInstance();
    if (!session.setCategory(AudioSession::CategoryPlayAndRecord, 0, &error)) {
        platform::logf("VoiceRecorderView: audio session: {}", error);
        return;
    }
    session.setActive(true);
    m_recorderFilePath = path;
    std::error_code ec;
    // Removes an earlier recording at this path first. The error_code forms report failure without
    // throwing, and a failed removal is passed over.
    if (std::filesystem::exists(path, ec)) std::filesystem::remove(path, ec);
    platform::media::AudioRecorderSettings settings;
    settings.sampleRate = kSampleRate;
    settings.channels = 1;
    settings.bitDepth = 16;
    // Ends the polling of an earlier recording before its recorder is replaced.
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    m_recorder = platform::media::AudioRecorder::create(path, settings, &error);
    if (!m_recorder) {
        // No recorder means no input to record from.
        warn(error.empty() ? "Audio input hardware not available" : error);
        return;
    }
    m_recorder->setDelegate(std::static_pointer_cast<VoiceRecorderView>(shared_from_this()));
    m_recorder->prepareToRecord();
    // meterTick() reads the power level, which the recorder measures only with metering on.
    m_recorder->setMeteringEnabled(true);
    if (!m_recorder->record()) {
        warn("Audio input hardware not available");
        return;
    }
    std::weak_ptr<VoiceRecorderView> weak = std::static_pointer_cast<VoiceRecorderView>(shared_from_this());
    // The 50 ms period and the 0.05 added in meterTick() must change together, or the reported
    // length will be off.
    m_timer = platform::Timer::scheduled(std::chrono::milliseconds(50), true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->meterTick();
    });
}

void VoiceRecorderView::stopTimer() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void VoiceRecorderView::meterTick() {
    if (!m_recorder) return;
    // At most 20 s: the recorder stops by itself, as one told to record for that long.
    if (m_recorder->currentTime() >= kMaxSeconds) {
        // Reaching the limit stops the recorder and the timer but does not tell the delegate; the
        // recording is handed over when commitRecording() runs, for example as the finger lifts.
        m_recorder->stop();
        stopTimer();
        return;
    }
    m_recorder->updateMeters();
    const float power = m_recorder->averagePowerForChannel(0);
    // A single quiet reading is enough to finish, but not in the first 3 s, so a speaker who
    // begins late is not cut off.
    if (power < kSilence && m_recordTime > 3) {
        commitRecording();
        return;
    }
    // Counts ticks rather than reading the recorder's clock: 20 ticks make 1 s.
    m_recordTime += 0.05f;
    const auto value = static_cast<int32_t>(std::lround(power));
    // Drops the oldest entry and appends the new value, twice per tick, so a reading fills two
    // places: 1 2 3 4 with a new 9 becomes 3 4 9 9. The forward copy may overlap because it moves
    // entries toward the front.
    for (int shift = 0; shift < 2; ++shift) {
        std::copy(m_soundMeters.begin() + 1, m_soundMeters.end(), m_soundMeters.begin());
        m_soundMeters.back() = value;
    }
}

void VoiceRecorderView::commitRecording() {
    // The recorder stops before the delegate is called, so the delegate does not get the path of a
    // file still being recorded.
    if (m_recorder) m_recorder->stop();
    stopTimer();
    if (auto d = delegate())
        d->voiceRecorderViewDidFinishRecordingFilePathSeconds(*this, m_recorderFilePath, m_recordTime);
    setAlpha(0);
    setNeedsDisplay();
}

void VoiceRecorderView::cancelled() {
    setAlpha(0);
    setNeedsDisplay();
    // The timer stops before the delegate hears of the cancel, so no later tick can commit the
    // dropped recording.
    stopTimer();
    cancelRecording();
}

// Tells the delegate first and then stops the recorder. No path is passed on, and the file is not
// deleted here.
void VoiceRecorderView::cancelRecording() {
    if (auto d = delegate()) d->voiceRecordCancelledByUser(*this);
    if (m_recorder) m_recorder->stop();
}

// Lifting the finger finishes the recording and hands it over; there is no minimum length here, so
// a short touch is reported too.
void VoiceRecorderView::touchesEnded(const Touches& touches) {
    View::touchesEnded(touches);
    commitRecording();
}
