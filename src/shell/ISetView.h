#pragma once
// The settings screen ("SetView") as the side menu opens it.

class ISetView {
public:
    virtual ~ISetView() = default;
    virtual void setIsFromMenuView(bool fromMenu) = 0;
};
