#pragma once
// The room's loudspeaker bar: a broadcast line of at most 100 characters as typed, posted as
// "SendBroadCast" to the room screen's send road (which checks the coins).

#include "room/input/RoomInputBar.h"

class LoudSpeakerDelegate {
public:
    virtual ~LoudSpeakerDelegate() = default;
    virtual void loudSpeakerFaceShow() = 0;
    virtual void loudSpeakerDown() = 0;
};

class LoudSpeaker : public RoomInputBar {
public:
    static std::shared_ptr<LoudSpeaker> initWithFrame(const platform::ui::Rect& frame,
                                                      std::shared_ptr<std::atomic<bool>> shouldSend);
    using RoomInputBar::RoomInputBar;

    std::shared_ptr<LoudSpeakerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LoudSpeakerDelegate> d) { m_delegate = std::move(d); }
    void sendNotificationOfTextTalkOnThread();
    std::string className() const override { return "LoudSpeaker"; }

protected:
    void send() override { sendNotificationOfTextTalkOnThread(); }
    void faceShow() override;
    void down() override;

private:
    std::weak_ptr<LoudSpeakerDelegate> m_delegate;
};
