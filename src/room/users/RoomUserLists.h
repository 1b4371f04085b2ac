#pragma once
// The room's person records (plain dictionaries copied from the room client's user records)
// and the show order of the online and administrator lists.

#include "platform/foundation/Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CUserInfo;

namespace roomusers {

// The user id text of a record as a number; nothing when it is not a decimal integer.
std::optional<int64_t> userIdNumber(const std::string& id);

// The record of a user entering the room (no "USER_STATE", "USER_VP").
platform::Value enterRecord(const CUserInfo& user);
// The record of the online refresh.
platform::Value onlineRecord(const CUserInfo& user);
// The record of the administrator refresh (no "GIFT_SEND_COUNT").
platform::Value adminRecord(const CUserInfo& user);
// The record of the microphone-queue refresh, stamped with `sortField` (seconds since 1970).
platform::Value macRecord(const CUserInfo& user, int64_t sortField);

// The user ids on the three public microphones (below 1: empty).
using PublicSeats = std::array<int64_t, 3>;
// A snapshot of the public microphones (taken under the microphone lock).
PublicSeats currentPublicSeats();

// The records of `records` (an array of person records) in show order: the seated by seat,
// the king, the rights and manager bands, guests last, ties by the lower user id.
platform::Value::Array sortPersons(platform::Value::Array records, const PublicSeats& seats);

// Whether `a` comes before `b` in that order (a strict weak ordering whatever the values).
bool showsBefore(const platform::Value& a, const platform::Value& b, const PublicSeats& seats);

}  // namespace roomusers
