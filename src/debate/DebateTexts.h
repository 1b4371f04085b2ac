#pragma once
// Texts of the debate screens that the user reads; the rule of these headers is in
// platform/PlatformTexts.h.

namespace texts {

inline constexpr const char* kPoorNetwork = "网络状况不好，请检查网络";
inline constexpr const char* kNoNetwork = "系统提示:您当前网络不可用";
inline constexpr const char* kDebateOver = "Brisko已经结束了！";
// Voice posts and comments.
inline constexpr const char* kRecordingUnsupported = "对不起，您的设备不支持当前录音设置";
inline constexpr const char* kRecordingFailed = "录音失败";

}  // namespace texts
