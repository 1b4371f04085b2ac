#pragma once
// The debate screen before its topic starts (state 1): the not-started view, built once and
// refreshed later, with the topic, its host and start time, the countdown text, and the start
// reminder, booked only for a start still ahead. Main thread only (checked).

#include <memory>

class BriskoChatsController;

namespace platform::ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace platform::ui

class BriskoChatsNotStarted {
public:
    explicit BriskoChatsNotStarted(BriskoChatsController& screen);
    ~BriskoChatsNotStarted();

    void loadNotStartView();
    void updataBeginLeftTime();
    void reminderAction();
    void hide();

    const std::shared_ptr<platform::ui::View>& notStartView() const { return m_notStartView; }
    const std::shared_ptr<platform::ui::Label>& briskoTitile() const { return m_briskoTitile; }
    const std::shared_ptr<platform::ui::Label>& userLabel() const { return m_userLabel; }
    const std::shared_ptr<platform::ui::Label>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::ui::Label>& leftTimeLabel() const { return m_leftTimeLabel; }
    const std::shared_ptr<platform::ui::Button>& reminder() const { return m_reminder; }
    const std::shared_ptr<platform::ui::Label>& reminderLabel() const { return m_reminderLabel; }

private:
    void buildView(double height, double width);
    void buildReminder(double height);
    void refreshReminder(int32_t topicId);

    BriskoChatsController& m_screen;
    std::shared_ptr<platform::ui::View> m_notStartView;
    std::shared_ptr<platform::ui::Label> m_briskoTitile;
    std::shared_ptr<platform::ui::ImageView> m_avata;
    std::shared_ptr<platform::ui::Label> m_userLabel;
    std::shared_ptr<platform::ui::Label> m_timeLabel;
    std::shared_ptr<platform::ui::ImageView> m_bottomImage;
    std::shared_ptr<platform::ui::Label> m_leftTimeLabel;
    std::shared_ptr<platform::ui::ImageView> m_noticeImageView;
    std::shared_ptr<platform::ui::Button> m_reminder;
    std::shared_ptr<platform::ui::Label> m_reminderLabel;
};
