/*
 * Carries one report across threads: the constructor copies its numbers, and main builds the
 * notification from them when the queue runs it.
 */
#include "core/login/LoginSocketMessage.h"

#include "core/CoreNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

LoginSocketMessage::LoginSocketMessage(int nMessage, int arg0, int arg1, void* pObject, uint64_t connection)
    : m_nMessage(nMessage), m_arg0(arg0), m_arg1(arg1), m_connection(connection) {
    if (pObject != nullptr) m_pObject = reinterpret_cast<uintptr_t>(pObject);
}

void LoginSocketMessage::main() {
    platform::Value info = platform::Value::dictionary({{"message", m_nMessage}, {"arg0", m_arg0}, {"arg1", m_arg1}});
    // Only the address travels, as a signed 64-bit number; the record is neither copied nor freed
    // here.
    if (m_pObject) info.set("object", static_cast<int64_t>(*m_pObject));
    info.set("connection", static_cast<int64_t>(m_connection));
    platform::NotificationCenter::defaultCenter().post(notification::kLoginSocketMessage, std::any(), std::move(info));
}
