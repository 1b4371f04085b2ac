/*
 * Passes touches from responder to responder until one overrides the handler or the chain ends,
 * and keeps the one first responder in a global that setFirstResponder() changes.
 */
#include "platform/ui/views/Responder.h"

namespace platform::ui {

namespace {
Responder* g_firstResponder = nullptr;  // main thread only
}

void Responder::touchesBegan(const Touches& t) {
    if (Responder* next = nextResponder()) next->touchesBegan(t);
}
void Responder::touchesMoved(const Touches& t) {
    if (Responder* next = nextResponder()) next->touchesMoved(t);
}
void Responder::touchesEnded(const Touches& t) {
    if (Responder* next = nextResponder()) next->touchesEnded(t);
}
void Responder::touchesCancelled(const Touches& t) {
    if (Responder* next = nextResponder()) next->touchesCancelled(t);
}

Responder* Responder::firstResponder() { return g_firstResponder; }

void Responder::setFirstResponder(Responder* responder) {
    Responder* previous = g_firstResponder;
    if (previous == responder) return;
    // Stored before the call, so the previous responder already finds the new one in place;
    // clearing with nullptr does not call it.
    g_firstResponder = responder;
    if (previous != nullptr && responder != nullptr) previous->firstResponderTakenOver();
}

}  // namespace platform::ui
