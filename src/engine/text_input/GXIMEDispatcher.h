#pragma once
// The one hub between the platform keyboard and the engine's text inputs: keeps the live
// IME delegates in the order they were made, decides which one is attached, and hands it
// the typed text and backspaces. Main thread only.

#include "engine/text_input/GXIMEDelegate.h"

#include <vector>

namespace gx {

class GXIMEDispatcher {
public:
    // Made on first use; lives until the process ends.
    static GXIMEDispatcher* sharedDispatcher();

    // A non-null delegate not yet listed is appended.
    void addDelegate(GXIMEDelegate* delegate);
    // An attached delegate is dropped without a detach callback.
    void removeDelegate(GXIMEDelegate* delegate);

    // False for a null or unlisted delegate, or when the attached one refuses to detach or
    // the new one refuses to attach; the old one is told it was detached.
    bool attachDelegateWithIME(GXIMEDelegate* delegate);
    // False unless the delegate is the attached one and agrees to detach.
    bool detachDelegateWithIME(GXIMEDelegate* delegate);

    // To the attached delegate; dropped without one, for null text or a length below 1.
    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();

    // To every listed delegate, in list order.
    void dispatchKeyboardWillShow(GXIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(GXIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(GXIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(GXIMEKeyboardNotificationInfo& info);

    GXIMEDelegate* getAttachedDelegate() const { return m_pAttached; }
    bool isListed(GXIMEDelegate* delegate) const;

private:
    GXIMEDispatcher() = default;
    template <typename Notice>
    void notifyAll(Notice notice, GXIMEKeyboardNotificationInfo& info);

    std::vector<GXIMEDelegate*> m_delegates;
    GXIMEDelegate* m_pAttached = nullptr;
};

}  // namespace gx
