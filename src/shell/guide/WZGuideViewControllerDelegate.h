#pragma once
// Who shows the first-launch guide and hears it go. Each operation does nothing unless
// overridden.

class WZGuideViewControllerDelegate {
public:
    virtual ~WZGuideViewControllerDelegate() = default;
    // At the start of every hide.
    virtual void guideViewWillHidden() {}
    // The hide slide finished; the guide leaves the window next.
    virtual void guideViewDidHidden() {}
};
