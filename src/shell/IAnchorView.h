#pragma once
// The room screen ("AnchorView", a view controller of the room module) as the shell's room
// entry, the hall, the debate hall and the personal screens reach it: pushed to enter a room,
// kept while the room is hung up, and told to leave a hung-up room for good.

class IAnchorView {
public:
    virtual ~IAnchorView() = default;
    // Leaves the hung-up room for good: quits the room connection, frees the media and clears
    // the session's selected, entered and hung-up room.
    virtual void ExitHangupRoom() = 0;
    // As the room's back button: hangs the room up (leaves it in review mode) and pops the screen.
    virtual void backAction() {}
    // The room was opened from the side menu (set by the opener).
    virtual bool isFromMenuView() const { return false; }
    virtual void setIsFromMenuView(bool /*fromMenu*/) {}
};
