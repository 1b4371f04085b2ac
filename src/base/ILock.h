#pragma once
// Lock interface shared by the protocol clients and the receivers of their reports.

class ILock {
public:
    virtual ~ILock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};
