#pragma once
// Texts of the session services that the user reads, and those they share with the modules
// above; the rule of these headers is in platform/PlatformTexts.h.

namespace texts {

// A toast: the action needs a signed-in user.
inline constexpr const char* kSignInFirstToast = " 请先登录";
// A web reply that could not be read.
inline constexpr const char* kServerDataError = "服务器返回数据错误";

// An in-app web page: loading, and its failure (a toast and the screen's title).
inline constexpr const char* kPageLoading = "加载中，请稍后....";
inline constexpr const char* kPageFailedToast = "加载页面失败，请稍候再试。";
inline constexpr const char* kPageFailedTitle = "加载页面失败";

// The alert that offers a newer version (the version fills the pattern) and its two buttons.
inline constexpr const char* kUpdateTitle = "更新提示";
inline constexpr const char* kNewVersionPattern = "有新的版本V{}，是否要立即升级？";
inline constexpr const char* kUpdateLater = "下次再说";
inline constexpr const char* kUpdateNow = "立即升级";

// An address nothing here opens (core/util/OutsideAddress.h): the alert names what is missing,
// then the number or the address.
inline constexpr const char* kNoBrowser = "没有可以打开这个地址的浏览器：";
inline constexpr const char* kNoDialler = "没有可以拨打电话的应用：";
inline constexpr const char* kNoApplication = "没有可以打开这个地址的应用：";

}  // namespace texts
