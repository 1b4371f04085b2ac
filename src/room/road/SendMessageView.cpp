/*
 * Carries one room report from the event queue to the notification center. The constructor only
 * stores the report; main() packs it into a user info dictionary and posts it on the worker that
 * runs the operation.
 */
#include "room/road/SendMessageView.h"

#include "platform/foundation/NotificationCenter.h"
#include "room/road/RoomNotifications.h"

#include <any>
#include <utility>

SendMessageView::SendMessageView(int nMessage, int nArg0, int nArg1, platform::Value object)
    : m_nMessage(nMessage), m_arg0(nArg0), m_arg1(nArg1), m_pObject(std::move(object)) {}

// Meant to run once: the record is moved out, so another run would post without "object".
void SendMessageView::main() {
    platform::Value info = platform::Value::dictionary({{"message", platform::Value(m_nMessage)},
                                                        {"arg0", platform::Value(m_arg0)},
                                                        {"arg1", platform::Value(m_arg1)}});
    // The record moves into the notification: once every observer has run, nobody holds it.
    if (!m_pObject.isNull()) info.set("object", std::exchange(m_pObject, platform::Value()));
    platform::NotificationCenter::defaultCenter().post(notification::kPostMessage, std::any(), std::move(info));
}
