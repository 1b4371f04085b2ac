#pragma once
// Texts the user reads, written once: each module's live in a header like this one
// (protocol/ProtocolTexts.h, core/CoreTexts.h, shell/ShellTexts.h, account/AccountTexts.h,
// debate/DebateTexts.h, offmsg/OffMsgTexts.h); a text shown by several modules lives in the
// lowest module they all build on. Call sites use these names, never the text. Messages of
// one or two words that every screen has ("确定", "取消", "提示") stay where they are written.

namespace texts {

// A list or a screen waiting for its content (the pull-to-refresh header, progress views).
inline constexpr const char* kLoading = "加载中...";

}  // namespace texts
