/*
 * Declares a panel that is its own recorder's delegate, so recorder callbacks, touches and meter
 * steps all reach one object. The panel holds its subviews, recorder and timer by shared pointer
 * but its delegate weakly, so a screen can own the panel and be its delegate without a reference
 * cycle. Title, detail and icon have no copy in the panel: their getters read the subviews, which
 * must therefore exist before they are called.
 */
#pragma once
// A self-contained recording panel: it records to a file (16-bit linear PCM, 16,000 Hz, mono),
// meters the input every 0.05 s, commits by itself once more than 3 s are recorded and the
// input falls below −60 dB, records at most 20 s, and tells its delegate of a committed or
// cancelled recording. Nothing in the program creates it yet. Main thread.

#include "platform/foundation/Timer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

#include <array>
#include <memory>
#include <string>

// Declared ahead because the delegate's methods take the view by reference, while the view in turn
// names the delegate type.
class VoiceRecorderView;

// Both methods have empty bodies, so a delegate overrides just the outcome it cares about.
class VoiceRecorderViewDelegate {
public:
    virtual ~VoiceRecorderViewDelegate() = default;
    virtual void voiceRecorderViewDidFinishRecordingFilePathSeconds(VoiceRecorderView& /*view*/,
                                                                    const std::string& /*path*/, float /*seconds*/) {}
    virtual void voiceRecordCancelledByUser(VoiceRecorderView& /*view*/) {}
};

class VoiceRecorderView : public platform::ui::View, public platform::media::AudioRecorderDelegate {
public:
    // At 16 bits mono this makes 16,000 × 2 = 32,000 bytes a second, so a recording of the full 20
    // s holds about 640,000 bytes of sound.
    static constexpr double kSampleRate = 16000.0;
    static constexpr double kMaxSeconds = 20;
    // In decibels, so the scale is logarithmic: −60 dB is 10^(−60/20), a thousandth of the
    // reference amplitude.
    static constexpr float kSilence = -60.0f;

    static std::shared_ptr<VoiceRecorderView> initWithFrame(const platform::ui::Rect& frame);
    static std::shared_ptr<VoiceRecorderView> init();
    static std::shared_ptr<VoiceRecorderView> initWithWidth(double width);
    static std::shared_ptr<VoiceRecorderView> initWithParentView(const std::shared_ptr<platform::ui::View>& parent);
    static std::shared_ptr<VoiceRecorderView> initWithTitleDetailIcon(const std::string& title,
                                                                      const std::string& detail,
                                                                      std::shared_ptr<platform::ui::Image> icon);
    // Passes the frame on and creates no subviews: the label and image pointers are still null
    // afterwards, and title(), detail() or icon() would dereference them.
    explicit VoiceRecorderView(const platform::ui::Rect& frame) : View(frame) {}
    ~VoiceRecorderView() override;
    std::string className() const override { return "VoiceRecorderView"; }

    void startForFilePath(const std::string& path);
    void commitRecording();
    void cancelRecording();
    // The cancel button's action.
    void cancelled();
    void setCancelButtonTitle(const std::string& title);
    // One meter step (the 0.05 s timer).
    void meterTick();

    std::string title() const { return m_titleLabel->text(); }
    void setTitle(const std::string& title) { m_titleLabel->setText(title); }
    std::string detail() const { return m_detailLabel->text(); }
    // Resizes the view to the text.
    void setDetail(const std::string& detail);
    std::shared_ptr<platform::ui::Image> icon() const { return m_iconView->image(); }
    void setIcon(std::shared_ptr<platform::ui::Image> icon) { m_iconView->setImage(std::move(icon)); }
    double width() const { return frame().size.width; }
    void setWidth(double width);
    // A plain stored string, separate from title(): setting it changes no label.
    const std::string& titles() const { return m_titles; }
    void setTitles(std::string titles) { m_titles = std::move(titles); }
    // Null when no delegate was set or when it has been destroyed, so check the result before use.
    std::shared_ptr<VoiceRecorderViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VoiceRecorderViewDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<platform::ui::ImageView>& vociceImageView() const { return m_vociceImageView; }
    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return m_btnCancel; }
    const std::array<int32_t, 40>& soundMeters() const { return m_soundMeters; }
    float recordTime() const { return m_recordTime; }
    const std::shared_ptr<platform::media::AudioRecorder>& recorder() const { return m_recorder; }
    // The timer pointer doubles as the metering flag, so stopping the timer must also release it
    // or this stays true.
    bool isMetering() const { return m_timer != nullptr; }

    void touchesEnded(const platform::ui::Touches& touches) override;

protected:
    void layoutSubviews() override;

private:
    static std::shared_ptr<VoiceRecorderView> build(const platform::ui::Rect& frame, bool full);
    void resize();
    void stopTimer();

    std::shared_ptr<platform::ui::ImageView> m_iconView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_detailLabel;
    std::shared_ptr<platform::ui::ImageView> m_vociceImageView;
    std::shared_ptr<platform::ui::Button> m_btnCancel;
    std::array<int32_t, 40> m_soundMeters{};
    std::string m_recorderFilePath;
    std::shared_ptr<platform::media::AudioRecorder> m_recorder;
    std::shared_ptr<platform::Timer> m_timer;
    float m_recordTime = 0;
    std::string m_titles;
    std::weak_ptr<VoiceRecorderViewDelegate> m_delegate;
};
