#pragma once
// The room's temporary-notice bar: a notice of at most 400 characters as typed, posted as
// "SendTempPost" when the user's own manager level in the room is 50 or more; else a red
// label says so for 3 seconds after the last refusal.

#include "platform/foundation/Timer.h"
#include "room/input/RoomInputBar.h"

class NoticeViewDelegate {
public:
    virtual ~NoticeViewDelegate() = default;
    virtual void noticeViewFaceShow() = 0;
    virtual void noticeViewDown() = 0;
    virtual void noticeViewKeyBoardDown() {}
};

class NoticeView : public RoomInputBar {
public:
    static std::shared_ptr<NoticeView> initWithFrame(const platform::ui::Rect& frame,
                                                     std::shared_ptr<std::atomic<bool>> shouldSend);
    using RoomInputBar::RoomInputBar;
    ~NoticeView() override;

    std::shared_ptr<NoticeViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NoticeViewDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<platform::ui::Label>& lowLevelLabel() const { return m_lowLevelLabel; }
    const std::shared_ptr<platform::Timer>& timer() const { return m_timer; }
    void sendNotificationOfTempPostOnThread();
    void hiddenLowLevelLabel();
    std::string className() const override { return "NoticeView"; }

    void buildNotice();

protected:
    void send() override { sendNotificationOfTempPostOnThread(); }
    void faceShow() override;
    void down() override;

private:
    std::weak_ptr<NoticeViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::Label> m_lowLevelLabel;
    std::shared_ptr<platform::Timer> m_timer;
};
