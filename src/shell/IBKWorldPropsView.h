#pragma once
// The world-props send dialog ("BKWorldPropsView", made by name through the screen registry
// as a view over the main screen's bounds), as the room screen drives it. The room hands it
// four blocks, shows it and posts the receiver look-up answers to it as the notification
// "SearchPlatformUser" ({"nRet", "nIdx", "sNickName"}). Main thread.
//
// The overlay's animation of a prop is a hook the program connects (tests set a recorder):
// IBKWorldPropsView::worldPropsAnimationShow(kind) does nothing until one is set; so does
// IBKWorldPropsView::prepareWorldProps() until its hook is set.

#include <functional>
#include <mutex>
#include <string>

class IBKWorldPropsView {
public:
    // Opens the recharge screen.
    using RechargeBlock = std::function<void()>;
    // Asks the room server to look a user up: (user number, platform code).
    using SearchUserBlock = std::function<void(const std::string& userId, const std::string& platformCode)>;
    // Sends the prop: (platform code, receiver number, receiver nickname, message, type 0 or 1).
    using SendBlock = std::function<void(const std::string& platformCode, const std::string& userId,
                                         const std::string& nickName, const std::string& text, int type)>;
    // Runs once the dialog has closed.
    using CloseBlock = std::function<void()>;

    virtual ~IBKWorldPropsView() = default;
    virtual void setRechargeBlock(RechargeBlock block) = 0;
    virtual void setSearchUserBlock(SearchUserBlock block) = 0;
    virtual void setSendBlock(SendBlock block) = 0;
    virtual void setCloseBlock(CloseBlock block) = 0;
    // Into the key window, growing in.
    virtual void showPopView() = 0;
    // Pre-fills a receiver of the product's own platform and looks it up.
    virtual void setViewToSendUserId(const std::string& userId) = 0;

    // Plays a prop over the key window (kind 0 spacecraft, 1 missile). Main thread.
    using AnimationHook = std::function<void(int kind)>;
    static void setAnimationHook(AnimationHook hook) {
        std::lock_guard lock(hookMutex());
        animationHook() = std::move(hook);
    }
    static void worldPropsAnimationShow(int kind) {
        if (AnimationHook hook = copyOf(animationHook())) hook(kind);
    }
    // Gets the overlay ready before its first prop (the room calls it once entered). Main thread.
    using PrepareHook = std::function<void()>;
    static void setPrepareHook(PrepareHook hook) {
        std::lock_guard lock(hookMutex());
        prepareHook() = std::move(hook);
    }
    static void prepareWorldProps() {
        if (PrepareHook hook = copyOf(prepareHook())) hook();
    }

private:
    static std::mutex& hookMutex() {
        static std::mutex mutex;
        return mutex;
    }
    template <typename Hook>
    static Hook copyOf(const Hook& hook) {
        std::lock_guard lock(hookMutex());
        return hook;
    }
    static AnimationHook& animationHook() {
        static AnimationHook hook;
        return hook;
    }
    static PrepareHook& prepareHook() {
        static PrepareHook hook;
        return hook;
    }
};
