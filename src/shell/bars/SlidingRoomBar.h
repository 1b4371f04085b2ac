#pragma once
// What the two bars over the bottom tab bar share (the information bar and the hang-up bar):
// each is made with the frame of the 50 points right above the tab bar, translucent grey, and
// starts hidden with its centre at hiddenCP (below the tab bar); shown, its centre is at
// showCP. A shown bar stands for one room (roomID); a hidden one for none (0). Main thread.

#include "platform/ui/views/View.h"

class SlidingRoomBar : public platform::ui::View {
public:
    static constexpr double kShowSeconds = 0.5;

    bool isHidden() const { return m_isHidden; }
    int roomID() const { return m_roomID; }
    platform::ui::Point showCP() const { return m_showCP; }
    platform::ui::Point hiddenCP() const { return m_hiddenCP; }

protected:
    // Geometry only.
    explicit SlidingRoomBar(const platform::ui::Rect& frame);

    // Slides a hidden bar in over kShowSeconds; a shown one stays.
    void slideIn();
    // Animates the centre to `centre` over `seconds` and marks the bar shown or hidden; a
    // hidden bar forgets its room.
    void moveTo(platform::ui::Point centre, double seconds, bool hidden);
    // Posts `name` with the room number ("%d") as its object.
    void postRoom(const char* name) const;

    platform::ui::Point m_showCP;
    platform::ui::Point m_hiddenCP;
    bool m_isHidden = true;
    int m_roomID = 0;
};
