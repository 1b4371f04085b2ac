#pragma once
// Where the middle of the room screen stands: the parts that raise or lower a bar (the chat bar,
// the notice and loudspeaker bars, the emoticons, the keyboard, a rotation) move the tab strip
// and the message panels through this, without knowing the panels' part. Main thread only.

class PanelsPlacement {
public:
    // Moves the tab strip to `stripY` and the message panels to `panelsY` with `panelsHeight`.
    // The video area follows the strip unless `withVideoArea` is false (a rotation places it).
    virtual void moveMiddle(double stripY, double panelsY, double panelsHeight, bool withVideoArea = true) = 0;

protected:
    ~PanelsPlacement() = default;
};
