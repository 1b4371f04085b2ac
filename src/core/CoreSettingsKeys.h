#pragma once
// Keys of the settings kept in the user defaults (platform::UserDefaults), with what each holds.
// Every module's keys live in a header like this one (engine/EngineSettingsKeys.h,
// shell/ShellSettingsKeys.h, room/RoomSettingsKeys.h, hall/HallSettingsKeys.h,
// debate/DebateSettingsKeys.h, account/AccountSettingsKeys.h,
// personal/PersonalSettingsKeys.h); a key used by several modules lives in the lowest module
// they all build on. Call sites use these names, never the text. The texts are what the
// settings files of earlier runs hold: they never change.

namespace settings {

// The trial VIP account handed to this device (its user name, "2000…"), and whether its first
// password has been changed here (bool): until then the trial account is asked to change it.
inline constexpr const char* kSevenDayVip = "7DayVip";
inline constexpr const char* kHaveChanged7DayVipPwd = "haveChanged7DayVipPwd";
// The store channel and the referrer the program was installed through (texts, read from the
// program's file name on the first launch).
inline constexpr const char* kStoreID = "StoreID";
inline constexpr const char* kReferrerID = "ReferrerID";
// The device's push token (hexadecimal text), handed to the web service after a sign-in.
inline constexpr const char* kDeviceToken = "DeviceToken";
// The day of the last sign-in ("yyyy-MM-dd"): the activity page shows once a day.
inline constexpr const char* kBKLoginDate = "BKLoginDate";
// The room of the last hang-up notice and its state (texts; state "1" while hung up).
inline constexpr const char* kHangeRoom = "hangeRoom";
inline constexpr const char* kHangeState = "hangeState";

}  // namespace settings
