#pragma once
// The web payment screen ("RechargeView") as the side menu and the room open it.

#include <string>

class IRechargeView {
public:
    virtual ~IRechargeView() = default;
    virtual void setIsFromMenuView(bool fromMenu) = 0;
    virtual void setIsFromRoom(bool fromRoom) = 0;
    // The screen title and a right button titled with the other of "充值" and "VIP".
    virtual void setCustomTitle(const std::string& title) = 0;
    // Loads the payment page in the screen's web view.
    virtual void loadRechargeWeb(const std::string& url) = 0;
};
