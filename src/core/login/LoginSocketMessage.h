#pragma once
// One report of the login client, taken off the client's receive thread onto the login
// operation queue, where it posts the notification "LoginSocketMessage" with the user info
// {"message", "arg0", "arg1", "object" (the record's address, absent for none),
// "connection" (which connection of the login reported it)}.

#include "platform/foundation/OperationQueue.h"

#include <cstdint>
#include <optional>

class LoginSocketMessage : public platform::Operation {
public:
    LoginSocketMessage(int nMessage, int arg0, int arg1, void* pObject, uint64_t connection);
    void main() override;

    int m_nMessage;
    int m_arg0;
    int m_arg1;
    std::optional<uintptr_t> m_pObject;  // the whole address, never cut to 32 bits
    uint64_t m_connection;
};
