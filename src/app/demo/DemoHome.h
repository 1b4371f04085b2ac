#pragma once
// Scenario staging of `corvina --demo`, before the application starts: the data root as a
// previous sign-in of the demo account leaves it (its login saved in the store as the last
// one, the application's settings those of an earlier launch), so that the hall signs the
// returning user in on its own.

#include <cstdint>
#include <string>

namespace DemoHome {

// Saves the login of user number `uid` ("name", "password") as the latest; false (with the
// reason) when the store could not be written or read back.
bool stagePreviousSignIn(int64_t uid, const std::string& name, const std::string& password, std::string& error);

// Debate `topic` in room `room` as one user `uid` has neither voted in nor been asked to share,
// whatever an earlier visit on this data root did; false (with the reason) when the store could
// not be written or read back.
bool forgetDebate(int64_t room, int64_t uid, int32_t topic, std::string& error);

}  // namespace DemoHome
