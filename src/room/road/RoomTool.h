#pragma once
// Which tool the room shows under its message panels: the chat bar, the notice bar, the
// loudspeaker bar, or the gift picker. The room screen owns it beside its session and hands it
// to the parts that switch tools or place the bar of the current one; the layout reads it to put
// that bar back after the keyboard or a rotation.
//
// Threads: main thread only.

class RoomTool {
public:
    enum Which : int { Chat = 0, Notice = 1, LoudSpeaker = 2, Gifts = 3 };

    int which() const { return m_which; }
    void set(int which) { m_which = which; }

private:
    int m_which = Chat;
};
