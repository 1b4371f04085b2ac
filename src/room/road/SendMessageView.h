#pragma once
// One room report on its way through the room event queue: the code, the two integers and
// the record (a value owning a record of the type the code carries, or null). main() posts
// "PostMessage" with no object and the user info {"message", "arg0", "arg1", "object"};
// "object" is left out when there is no record.

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

class SendMessageView : public platform::Operation {
public:
    SendMessageView(int nMessage, int nArg0, int nArg1, platform::Value object);
    void main() override;

    int message() const { return m_nMessage; }
    int arg0() const { return m_arg0; }
    int arg1() const { return m_arg1; }

private:
    int m_nMessage;
    int m_arg0;
    int m_arg1;
    platform::Value m_pObject;
};
