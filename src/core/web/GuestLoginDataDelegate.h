#pragma once
// Who hears how a guest-account request went (main thread). Each operation does nothing
// unless overridden.

#include <string>

class GuestLoginData;

class GuestLoginDataDelegate {
public:
    virtual ~GuestLoginDataDelegate() = default;
    virtual void loadGuestLoginDataDidFailWithError(GuestLoginData& /*loader*/, const std::string& /*error*/) {}
    // The reply text: "<info><id>…</id><pass>…</pass></info>".
    virtual void loadGuestLoginDataDidReceiveData(GuestLoginData& /*loader*/, const std::string& /*text*/) {}
    // Declared for the halls; the loader never calls it.
    virtual void loadGuestLoginDataDidFinishLoadingWithResult(GuestLoginData& /*loader*/,
                                                              const std::string& /*result*/) {}
};
