#pragma once
// The view that offers a newly handed-out trial account ("NewAccountView"), made as a view
// with a frame; the hall gives it the account and the blocks its three buttons run.

#include <functional>
#include <string>

class INewAccountView {
public:
    using Block = std::function<void()>;
    virtual ~INewAccountView() = default;
    virtual void setUserIdNickName(const std::string& userId, const std::string& nickName) = 0;
    virtual void setUseNewAccountBlock(Block block) = 0;
    virtual void setDontUseNewAccountcloseBlock(Block block) = 0;
    virtual void setCloseBlock(Block block) = 0;
};
