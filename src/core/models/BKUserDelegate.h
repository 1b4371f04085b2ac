#pragma once
// Who hears how a profile record's web calls went (main thread). Each operation does nothing
// unless overridden.

#include <optional>
#include <string>

struct BKUser;

class BKUserDelegate {
public:
    virtual ~BKUserDelegate() = default;
    // A load or update exchange failed (the request's error), or a load reply was not a JSON
    // object (the parser's error; none for JSON other than an object).
    virtual void loadUserDidFailWithError(BKUser& /*user*/, const std::optional<std::string>& /*error*/) {}
    // Any reply text, before it is read (updates too).
    virtual void loadUserDidReceiveJsonData(BKUser& /*user*/, const std::string& /*json*/) {}
    // A load reply was read: none means success and the record is filled, else the text to show.
    virtual void loadUserDidFinishLoadingWithResult(BKUser& /*user*/, const std::optional<std::string>& /*message*/) {}
    // An update reply was not a JSON object.
    virtual void updateUserInfoDidFailWithError(BKUser& /*user*/, const std::optional<std::string>& /*error*/) {}
    // An update reply was read: none means the update was taken, else the text to show.
    virtual void updateUserInfoDidFinishUpdateWithResult(BKUser& /*user*/,
                                                         const std::optional<std::string>& /*message*/) {}
};
