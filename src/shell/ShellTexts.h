#pragma once
// Texts the shell's screens show, and those the modules above it share (the room and the
// debate screen inside it, the hall, accounts, the personal centre, offline messages); the
// rule of these headers is in platform/PlatformTexts.h.

namespace texts {

// Signing in.
inline constexpr const char* kNotSignedIn = "您未登录！";
inline constexpr const char* kNotYetSignedIn = "尚未登录，请先登录！";
inline constexpr const char* kSignInFirst = "请先登录...";
inline constexpr const char* kSigningIn = "正在登录中，请稍后....";
inline constexpr const char* kEnterPassword = "请输入密码";
// The answers of the login server that end a sign-in (toasts).
inline constexpr const char* kWrongAccountOrPassword = "您的帐号或密码有误，请重试";
inline constexpr const char* kIpBlocked = " 您的IP被封...";
inline constexpr const char* kSignInFailed = " 登录失败...";
// In a room, once the account has been signed in on another device (a toast).
inline constexpr const char* kLoggedInElsewhere = " 您的帐号在另一地点重复登录，请退出房间后重新进入房间";

// Network and loading.
inline constexpr const char* kNoConnection = "无网络连接,请检查网络...";
inline constexpr const char* kInitialDataFailed = "初始化数据失败...";
inline constexpr const char* kLoadFailed = "加载失败";
inline constexpr const char* kAccountInfoFailed = "获取用户信息失败";
inline constexpr const char* kProfileFailed = "个人资料数据读取失败，请稍后再试";
inline constexpr const char* kSendFailed = "发送失败";

// Alert titles.
inline constexpr const char* kSystemNotice = "系统提示";
inline constexpr const char* kKindReminder = "温馨提示";

// Screens and menu rows named the same wherever they are offered.
inline constexpr const char* kBackToHall = "返回大厅";
inline constexpr const char* kMyFavourites = "我的收藏";
inline constexpr const char* kRecentVisits = "最近访问";
inline constexpr const char* kMyAccount = "我的账户";
inline constexpr const char* kSettings = "系统设置";
inline constexpr const char* kFeedback = "用户反馈";
inline constexpr const char* kAboutUs = "关于我们";
inline constexpr const char* kAccountManagement = "帐号管理";
inline constexpr const char* kChangePassword = "修改密码";
inline constexpr const char* kSwitchAccount = "切换帐号";
inline constexpr const char* kPhoneRegistration = "手机号注册";
inline constexpr const char* kSearchRooms = "搜索房间";
inline constexpr const char* kOfflineMessages = "离线消息";
inline constexpr const char* kInvitations = "邀请消息";
// Accounts signed in through Sina Weibo or QQ have no password here.
inline constexpr const char* kNoPasswordForWeiboOrQq = "新浪微博与QQ帐号无法修改密码...";

// The two world props, by name.
inline constexpr const char* kSpacecraft = "宇宙飞船";
inline constexpr const char* kMissile = "巡航导弹";
// A debate post its host has deleted.
inline constexpr const char* kPostDeleted = "该条信息已被杠主删除!";

}  // namespace texts
