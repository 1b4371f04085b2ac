#pragma once
// The HTML pieces of the room's message lines and the icon files shown beside users. No
// state but the special-face pattern, built once (thread-safely) and reused; callable from
// any thread. Every replacement is case-insensitive, over the whole current text, taking a
// list of matches in the order they occur.
//
// Escaping: texts and names that come from other users are HTML-escaped by the callers
// before markup is added (escapeHtml); values placed inside touchAt('…') / touchHttp('…')
// are escaped for the script string and the attribute (escapeLinkArgument). Fixed words of
// server-made system lines pass as they are. replayHttpLink escapes the address and visible
// text of the anchors it turns into links; escapeHtmlOutsideAnchors escapes a loudspeaker
// text but for those anchors.

#include "core/session/FileHelperAPI.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ColourBar;
class Gift;
class PFace;

class MessageUtil {
public:
    // The emoticon codes: "/[MRF_1000" and two digits.
    static constexpr const char* kFacePattern = "/\\[MRF_1000[0-9]{2}";
    // The recharge sentence that formatChatMessage2Recharge links.
    static constexpr const char* kRechargeSentence = "爪机党大轰炸！手机首冲大返利！亲，点我充值哦！";
    // Path of the validation-code picture below the service's root; the code follows it.
    static constexpr const char* kValidateCodePath = "active/getcode/cu_getcode_s.aspx?type=2&coid=";

    // Loudspeaker text with its "<a href…</a>" anchors turned into touchHttp links.
    static std::string replayHttpLink(std::string_view text);
    // Robot line: bare addresses as links, then "<BR>".
    static std::string formatRebotMessage2Html(std::string_view text);
    // System line: payment words linked (while signed in with a user name), the notice words
    // in orange, "举报" as the report link, "系统提示:" as its icon; then "<BR>".
    static std::string formatSystemMessage2Html(std::string_view text);
    // Emoticon codes as pictures or "[name]", special-face codes as their text.
    // facesOf: the same after the signed-in user's face tables (any thread).
    static std::string facesOf(std::string_view text);
    static std::string formatFace2HtmlFacesMapNoImageFacesMap(std::string_view text, const platform::Value* facesMap,
                                                              const platform::Value* noImageFacesMap);
    static std::string formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(int giftIndex, const platform::Value& giftsMap,
                                                                     const std::string& giftRootUrl);
    static std::string formatWorldProps2HtmlByGiftIndexGiftRootUrl(int giftIndex, const std::string& giftRootUrl);
    // With `fromNet` it may download (synchronously, on the calling thread); without, it reads
    // the bundle and the cache only.
    static FileHelperAPI::Image getGiftImageByGiftIndexGiftsMapGiftRootUrl(int giftIndex,
                                                                           const platform::Value& giftsMap,
                                                                           const std::string& giftRootUrl,
                                                                           bool fromNet = true);
    // Downloads the picture of `code` (on the calling thread) and answers its picture tag.
    static std::string formatValidateCodeImage2HtmlByCodeBase(const std::string& code);
    static std::string formatBroadcast2HtmlByBroadcastType(int broadcastType);
    // The three position operations answer "" for no list, an empty one, a negative position
    // and a position at or past the end.
    static std::string formatFace2HtmlByPositionFaces(int position, const std::vector<std::shared_ptr<PFace>>& faces);
    static int getCountOfFaceFromMessageContent(std::string_view text);
    static std::string formatGift2HtmlByPositionGiftsGiftRootUrl(int position,
                                                                 const std::vector<std::shared_ptr<Gift>>& gifts,
                                                                 const std::string& giftRootUrl);
    static std::string formatColourBar2HtmlByPositionColourBars(
        int position, const std::vector<std::shared_ptr<ColourBar>>& colourBars);
    // A user: level and badge icons and the name in a touchAt link; without a user record the
    // grey name alone. `userName` absent: the id is shown. The name is escaped here.
    static std::string formatUser2HtmlUserIdUserName(const platform::Value* user, const std::string& userId,
                                                     const std::optional<std::string>& userName);

    // Icon tables (the gender plays no part).
    static std::string getPopedomImageNameByPopedomLevelGenderKing(int level, const platform::Value& gender, int king);
    // "" for a king, nothing for levels without an icon.
    static std::optional<std::string> getPopedomImageNameByPopedomLevelUserListViewGenderKing(
        int level, const platform::Value& gender, int king);
    static std::vector<std::string> getspecialImageNameByUserVp(int userVp);
    static std::optional<std::string> getFrogImageNameByIsGuestManagerLevelGenderKing(int isGuest, int managerLevel,
                                                                                      std::string_view gender,
                                                                                      int king);
    static std::optional<std::string> getStarVipImageNameIsGuestManagerLevelGender(int king, int isGuest,
                                                                                   int managerLevel,
                                                                                   std::string_view gender);
    static std::string getManagerImageNameByManagerLevelGender(int managerLevel, std::string_view gender);

    // The recharge sentence as a payment link (only while signed in with a user name).
    static std::string formatChatMessage2Recharge(std::string_view text);

    // Text for an HTML element: & < > " ' as entities.
    static std::string escapeHtml(std::string_view text);
    // A value for touchAt('…') / touchHttp('…') inside a double-quoted onClick attribute:
    // escaped for the script string, then for the attribute.
    static std::string escapeLinkArgument(std::string_view text);
    // `text` HTML-escaped except for the "<a href…</a>" anchors that replayHttpLink takes.
    static std::string escapeHtmlOutsideAnchors(std::string_view text);
    // Every occurrence of `what` (ASCII letters compared without case) replaced.
    static std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);
};
