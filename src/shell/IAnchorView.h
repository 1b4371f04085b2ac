#pragma once
// The room screen ("AnchorView") as the hall, the debate hall and the personal screens reach
// it: made through the registry, kept hung up in UserStatus::hangupAnchorView.

class IAnchorView {
public:
    virtual ~IAnchorView() = default;
    // Leaves the room of a hung-up screen for good.
    virtual void ExitHangupRoom() = 0;
    // The room was opened from the side menu.
    virtual bool isFromMenuView() const = 0;
    virtual void setIsFromMenuView(bool fromMenu) = 0;
};
