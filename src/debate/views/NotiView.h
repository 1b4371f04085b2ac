#pragma once
// The overlays of recording and uploading. NotiView is the panel shown while the talk button
// is held: the microphone picture, the level bar picture and the running time.
// BriskoProgressView is the titled box with a spinner and the upload's progress bar. Main
// thread.

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>

class NotiView : public platform::ui::View {
public:
    static std::shared_ptr<NotiView> initWithFrame(const platform::ui::Rect& frame);
    explicit NotiView(const platform::ui::Rect& frame) : View(frame) {}
    std::string className() const override { return "NotiView"; }

    // Shows the panel as "正在录音" and slides it down from above the top into the middle of a
    // parent width wide.
    void showRecording(double width);
    // Slides the panel out to the right; it is hidden once there.
    void slideAway();

    // Level 1 to 6: the level bar shows "recordVoice00<level>@2x.png".
    void setPowerValue(int level);

    const std::shared_ptr<platform::ui::ImageView>& iconView() const { return m_iconView; }
    void setIconView(std::shared_ptr<platform::ui::ImageView> v) { m_iconView = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    void setTitleLabel(std::shared_ptr<platform::ui::Label> v) { m_titleLabel = std::move(v); }
    const std::shared_ptr<platform::ui::ImageView>& vociceImageView() const { return m_vociceImageView; }
    void setVociceImageView(std::shared_ptr<platform::ui::ImageView> v) { m_vociceImageView = std::move(v); }

private:
    std::shared_ptr<platform::ui::ImageView> m_iconView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::ImageView> m_vociceImageView;
};

class BriskoProgressView : public platform::ui::View {
public:
    static std::shared_ptr<BriskoProgressView> initWithFrameTitle(const platform::ui::Rect& frame,
                                                                  const std::string& title);
    explicit BriskoProgressView(const platform::ui::Rect& frame) : View(frame) {}
    std::string className() const override { return "BriskoProgressView"; }

    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activity() const { return m_activity; }
    const std::shared_ptr<platform::ui::ProgressView>& progressView() const { return m_progressView; }

private:
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_activity;
    std::shared_ptr<platform::ui::ProgressView> m_progressView;
};
