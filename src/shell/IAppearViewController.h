#pragma once

#include "shell/ShellNotifications.h"
// The share panel ("AppearViewController", made once at launch and held as AppDelegate's
// appCon). The debate screen sets the picture and page addresses (choosing the WeChat form
// of the link from platType) and posts notification::kPopShareGui; the room screen then adds the
// controller's view on top of its window; the panel's close button takes it away again.

#include <string>

class IAppearViewController {
public:
    // platType values.
    static constexpr int kPlatNone = 0;
    static constexpr int kPlatSinaWeibo = 1;
    static constexpr int kPlatTencentWeibo = 2;
    static constexpr int kPlatWeChatSession = 3;
    static constexpr int kPlatWeChatTimeline = 4;

    virtual ~IAppearViewController() = default;
    // Address of the picture sent with the text.
    virtual const std::string& imagUrl() const = 0;
    virtual void setImagUrl(const std::string& url) = 0;
    // Link of the shared page (empty: none).
    virtual const std::string& appearUrl() const = 0;
    virtual void setAppearUrl(const std::string& url) = 0;
    // The chosen platform (kPlat… values).
    virtual int platType() const = 0;
    virtual void setPlatType(int type) = 0;
    // Takes the panel off the screen and puts the default text back.
    virtual void dismissGui() = 0;
};
