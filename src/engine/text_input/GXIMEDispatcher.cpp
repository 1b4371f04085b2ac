/*
 * Keeps the list of live input delegates and routes keyboard events to them. Constructing a
 * delegate lists it and destroying it unlists it, so the raw pointers held here need no ownership.
 * Typed text and backspaces go to the single attached delegate, while keyboard notices go to the
 * whole list. Callbacks may change the list or the attachment, so state is updated before each
 * attach or detach callback.
 */
#include "engine/text_input/GXIMEDispatcher.h"

#include <algorithm>

namespace gx {

// ---- GXIMEDelegate ----

GXIMEDelegate::GXIMEDelegate() { GXIMEDispatcher::sharedDispatcher()->addDelegate(this); }

// The derived parts are already gone here, so a virtual callback could reach only the base
// versions.
GXIMEDelegate::~GXIMEDelegate() { GXIMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool GXIMEDelegate::attachWithIME() { return GXIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool GXIMEDelegate::detachWithIME() { return GXIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

// ---- GXIMEDispatcher ----

GXIMEDispatcher* GXIMEDispatcher::sharedDispatcher() {
    // Never destroyed: delegates with static storage may still leave it at exit.
    static auto* dispatcher = new GXIMEDispatcher();
    return dispatcher;
}

bool GXIMEDispatcher::isListed(GXIMEDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void GXIMEDispatcher::addDelegate(GXIMEDelegate* delegate) {
    if (delegate == nullptr || isListed(delegate)) return;
    m_delegates.push_back(delegate);
}

void GXIMEDispatcher::removeDelegate(GXIMEDelegate* delegate) {
    auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (it == m_delegates.end()) return;
    // Cleared along with the list entry, or the next keystroke would go to a destroyed object.
    if (m_pAttached == delegate) m_pAttached = nullptr;
    m_delegates.erase(it);
}

bool GXIMEDispatcher::attachDelegateWithIME(GXIMEDelegate* delegate) {
    if (delegate == nullptr || !isListed(delegate)) return false;
    if (m_pAttached != nullptr) {
        // Both sides are asked before anything changes, so a refusal leaves the old attachment in
        // place. Attaching the delegate that is already attached also takes this path and gets
        // both callbacks.
        if (!m_pAttached->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        GXIMEDelegate* old = m_pAttached;
        // Cleared first, so the callback sees nothing attached and may even destroy the old
        // delegate.
        m_pAttached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    // The old delegate's callback may have destroyed the new one.
    if (!isListed(delegate)) return false;
    // Set before the callback, which can thus already query or detach itself; the result is true
    // either way.
    m_pAttached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool GXIMEDispatcher::detachDelegateWithIME(GXIMEDelegate* delegate) {
    if (delegate == nullptr || delegate != m_pAttached || !delegate->canDetachWithIME()) return false;
    m_pAttached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void GXIMEDispatcher::dispatchInsertText(const char* text, int length) {
    if (text == nullptr || length <= 0 || m_pAttached == nullptr) return;
    m_pAttached->insertText(text, length);
}

void GXIMEDispatcher::dispatchDeleteBackward() {
    if (m_pAttached != nullptr) m_pAttached->deleteBackward();
}

// The notice is a pointer to a virtual member, so the call reaches the override. Delegates added
// during the walk miss this notice, and changes made to info are seen by the later ones.
template <typename Notice>
void GXIMEDispatcher::notifyAll(Notice notice, GXIMEKeyboardNotificationInfo& info) {
    // A callback may destroy delegates: walk a copy and skip the ones that left.
    const std::vector<GXIMEDelegate*> delegates = m_delegates;
    for (GXIMEDelegate* delegate : delegates) {
        if (isListed(delegate)) (delegate->*notice)(info);
    }
}

void GXIMEDispatcher::dispatchKeyboardWillShow(GXIMEKeyboardNotificationInfo& info) {
    notifyAll(&GXIMEDelegate::keyboardWillShow, info);
}

void GXIMEDispatcher::dispatchKeyboardDidShow(GXIMEKeyboardNotificationInfo& info) {
    notifyAll(&GXIMEDelegate::keyboardDidShow, info);
}

void GXIMEDispatcher::dispatchKeyboardWillHide(GXIMEKeyboardNotificationInfo& info) {
    notifyAll(&GXIMEDelegate::keyboardWillHide, info);
}

void GXIMEDispatcher::dispatchKeyboardDidHide(GXIMEKeyboardNotificationInfo& info) {
    notifyAll(&GXIMEDelegate::keyboardDidHide, info);
}

}  // namespace gx
