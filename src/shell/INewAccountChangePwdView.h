#pragma once
// The password-change view of the trial VIP account ("NewAccountChangePwdView"), made as a
// view with a frame; its two buttons run the blocks given here.

#include <functional>

class INewAccountChangePwdView {
public:
    using Block = std::function<void()>;
    virtual ~INewAccountChangePwdView() = default;
    virtual void setUseAccountBlock(Block block) = 0;
    virtual void setCancelBlock(Block block) = 0;
};
