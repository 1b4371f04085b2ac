/*
 * Turns room text, gifts, faces and user records into HTML pieces and picks the icon files shown
 * beside users. Where a pattern drives the change, the matches are collected first and each
 * matched string is then replaced throughout a working copy, so later replacements also see markup
 * inserted by earlier ones. Session values and face tables are read from the global user status at
 * call time. Text from other users has to be escaped before markup is added, because escaping
 * afterwards would destroy the tags.
 */
#include "room/html/MessageUtil.h"

#include "core/config/ColourBar.h"
#include "core/config/FaceSpecial.h"
#include "core/config/Gift.h"
#include "core/config/PFace.h"
#include "core/login/EventCount.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Regex.h"
#include "protocol/base/StringUtil.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What the platform writes for a missing value in a formatted text.
constexpr const char* kMissing = "(null)";

// Like the other pattern functions here, this compiles on the first call and keeps the result;
// initialisation of a local static is thread-safe. The optional is dereferenced unchecked, so an
// edited pattern must still compile.
const platform::Regex& faceRegex() {
    static const platform::Regex r = *platform::Regex::compile(MessageUtil::kFacePattern);
    return r;
}

// The lazy quantifier ends each match at the nearest closing tag, so two anchors in one line give
// two matches instead of one long one.
const platform::Regex& anchorRegex() {
    static const platform::Regex r = *platform::Regex::compile("<a href.+?</a>", platform::Regex::CaseInsensitive);
    return r;
}

const platform::Regex& anchorTextRegex() {
    static const platform::Regex r = *platform::Regex::compile(">.+?</a>", platform::Regex::CaseInsensitive);
    return r;
}

// The link detector: web addresses with a scheme, or starting with "www.".
const platform::Regex& linkRegex() {
    static const platform::Regex r =
        *platform::Regex::compile("(?:(?:https?|ftp)://|www\\.)[^\\s\"'<>]+", platform::Regex::CaseInsensitive);
    return r;
}

const platform::Regex& robotLinkRegex() {
    static const platform::Regex r = *platform::Regex::compile("[httpsHTTPS]{4,5}://[\\w+\\.\\?/%&=]*");
    return r;
}

// Case counts here, unlike in replaceAll. Each word therefore reaches the comparisons in
// formatSystemMessage2Html in exactly the spelling listed; a word added here without a branch
// there is shown in orange.
const platform::Regex& systemWordsRegex() {
    static const platform::Regex r =
        *platform::Regex::compile("办理vip|充值|升级VIP|系统提示:|临时公告:|调试信息:|举报");
    return r;
}

// The special-face pattern: the codes of the special-face list in list order, each escaped
// whole, as alternatives. Built on the first use that finds a list, then kept for the run.
struct SpecialFacePattern {
    std::mutex mutex;
    bool built = false;
    std::optional<platform::Regex> regex;
};

SpecialFacePattern& specialFacePattern() {
    // Never deleted, so the mutex stays usable even while static objects are being destroyed at
    // exit.
    static auto* p = new SpecialFacePattern();
    return *p;
}

// Null while no special-face list has been seen; an empty optional when the pattern failed.
const std::optional<platform::Regex>* specialFaceRegex(bool& failed) {
    failed = false;
    SpecialFacePattern& p = specialFacePattern();
    std::lock_guard lock(p.mutex);
    if (!p.built) {
        const auto list = UserStatus::getGlobalUserStatus()->facesname();
        // `built` stays false here, so a later call tries again once the list has arrived.
        if (list.empty()) return nullptr;
        std::string pattern;
        for (const auto& face : list) {
            // An empty alternative would match at every position, so entries without a code are
            // left out.
            if (!face || !face->hk || face->hk->empty()) continue;
            if (!pattern.empty()) pattern += '|';
            pattern += platform::Regex::escape(*face->hk);
        }
        if (!pattern.empty()) p.regex = platform::Regex::compile(pattern);
        // Set even when compilation failed, so there is no second attempt. Only the call that
        // tried reports `failed`; later calls return the empty optional. A list without a single
        // usable code also ends with an empty optional, but without `failed`.
        p.built = true;
        if (!pattern.empty() && !p.regex) failed = true;
    }
    // The pointer is used after the lock is released. That holds because `regex` is not written
    // again once `built` is true; rebuilding the pattern would need a different way of handing it
    // out.
    return &p.regex;
}

// Inserts both values as they are: the caller must already have escaped the address for the script
// string and attribute, and the text for HTML.
std::string linkSpan(std::string_view address, std::string_view text) {
    return fmt::format("<SPAN onClick=\"touchHttp('{}')\"><A HREF=\"#\">{}</A></SPAN>", address, text);
}

// A name with a slash is never looked up in the bundle, which keeps the lookup to plain file
// names. With the error_code overload a file system error counts as "not there" instead of
// throwing.
bool isBundlePicture(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    std::error_code ec;
    return fs::is_regular_file(platform::paths::bundleFile(name), ec);
}

// The gift picture tag: bundle, else the gift cache, else the network address; never a
// download.
std::string giftPictureTag(const std::string& name, const std::string& root) {
    if (isBundlePicture(name)) return fmt::format("<IMG SRC='{}' HEIGHT='20' />", name);
    const std::string url = root + name;
    // The cache name is the digest of the complete address, so the same picture name under another
    // root is a different cache entry.
    const std::string cached = platform::md5UpperHex(url);
    std::error_code ec;
    if (fs::is_regular_file(FileHelperAPI::fullPath(FileHelperAPI::getGiftPath(), cached), ec))
        return fmt::format("<IMG SRC='{}/{}/{}' HEIGHT='20'/>", platform::paths::dataRoot().string(),
                           FileHelperAPI::getGiftPath(), cached);
    return fmt::format("<IMG SRC='{}' HEIGHT='20' />", url);
}

// The catalogue is keyed by the index as decimal text, so gift 12 is found under "12".
std::shared_ptr<Gift> giftOf(const platform::Value& giftsMap, int giftIndex) {
    return giftsMap.get(std::to_string(giftIndex)).object<Gift>();
}

std::string masterIdOrZero(const std::optional<std::string>& id) { return id && !id->empty() ? *id : std::string("0"); }

// The signed-in user's values of the payment links (not the whole session: that carries the
// room's user maps).
struct Signed {
    std::optional<std::string> userid, username, password;
};

Signed signedUser() {
    const auto status = UserStatus::getGlobalUserStatus();
    Signed s;
    // One callback copies the three values, and the links are formatted later from the copies,
    // outside the callback.
    status->update([&](const UserStatus::Session& session) {
        s.userid = session.userid;
        s.username = session.username;
        s.password = session.password;
    });
    return s;
}

// The detour through unsigned char is needed because std::tolower is undefined for negative
// values, which bytes of UTF-8 text can be where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string MessageUtil::replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    // An empty `what` would match without advancing and loop forever, so the text is returned
    // unchanged.
    if (what.empty() || what.size() > text.size()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i + what.size() <= text.size()) {
        bool same = true;
        for (size_t k = 0; k < what.size(); ++k) {
            if (lower(text[i + k]) != lower(what[k])) {
                same = false;
                break;
            }
        }
        if (same) {
            // Scanning goes on behind the replaced part and inserted text is not searched again,
            // so `with` may contain `what`: replacing "x" by "xy" in "aXbx" gives "axybxy".
            out.append(with);
            i += what.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    // Copies the rest, which is too short to hold another match.
    out.append(text.substr(i));
    return out;
}

std::string MessageUtil::escapeHtml(std::string_view text) { return HtmlEscape(std::string(text)); }

// The order follows the browser in reverse: it decodes the attribute's entities first and then
// reads the script string. So a quote first gets its backslash and is then turned into an entity;
// the script still sees a backslash and a quote, and the attribute is not closed early.
std::string MessageUtil::escapeLinkArgument(std::string_view text) {
    std::string script;
    script.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\': script += "\\\\"; break;
            case '\'': script += "\\'"; break;
            case '"': script += "\\\""; break;
            case '\n': script += "\\n"; break;
            case '\r': script += "\\r"; break;
            default:
                // U+2028 and U+2029 end a line inside a script string.
                if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                    (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                     static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                    script += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    // With the loop's own step this consumes all three bytes of the character.
                    // Other characters that begin with 0xE2 are copied byte by byte.
                    i += 2;
                } else if (c < 0x20) {
                    // Covers the control characters without a case of their own; a tab becomes
                    // \x09.
                    script += fmt::format("\\x{:02x}", c);
                } else {
                    script.push_back(static_cast<char>(c));
                }
                break;
        }
    }
    return escapeHtml(script);
}

// Anchors are found in the original text and replaced in the copy. Text outside them passes
// through untouched, so a caller with foreign text has to run escapeHtmlOutsideAnchors first.
std::string MessageUtil::replayHttpLink(std::string_view text) {
    std::string out(text);
    for (const platform::Regex::Match& m : anchorRegex().allMatches(text)) {
        const std::string anchor = m.group(0);
        const auto links = linkRegex().allMatches(anchor);
        const auto texts = anchorTextRegex().allMatches(anchor);
        // The anchor must hold exactly one address. With none, or with a second one in its visible
        // text, the link carries the placeholder.
        const std::string address = links.size() == 1 ? links.front().group(0) : kMissing;
        std::string visible = kMissing;
        if (texts.size() == 1) {
            const std::string t = texts.front().group(0);
            // Cuts the leading ">" and the four characters of the closing tag: ">Go</a>" has 7
            // bytes, so 2 are kept from position 1, leaving "Go".
            visible = t.size() >= 5 ? t.substr(1, t.size() - 5) : std::string();
        }
        out = replaceAll(out, anchor, linkSpan(escapeLinkArgument(address), escapeHtml(visible)));
    }
    return out;
}

// Uses the same anchor pattern as replayHttpLink, so exactly the anchors that one converts stay
// intact. It must run before replayHttpLink; afterwards it would escape the inserted SPAN tags.
std::string MessageUtil::escapeHtmlOutsideAnchors(std::string_view text) {
    std::string out;
    size_t at = 0;
    for (const platform::Regex::Match& m : anchorRegex().allMatches(text)) {
        out += escapeHtml(text.substr(at, m.offset() - at));
        out += m.group(0);
        at = m.offset() + m.length();
    }
    // Escapes what follows the last anchor, or the whole text when there is none.
    out += escapeHtml(text.substr(at));
    return out;
}

std::string MessageUtil::formatRebotMessage2Html(std::string_view text) {
    // The break can be added before the search because "<" is not among the characters of the
    // address pattern, so a match ends in front of it.
    std::string out = std::string(text) + "<BR>";
    const auto matches = robotLinkRegex().allMatches(out);
    for (const auto& m : matches) {
        const std::string link = m.group(0);
        if (link.empty()) continue;
        // The pattern admits no quote, angle bracket or backslash: the address is safe as it is.
        out = replaceAll(out, link, linkSpan(link, link));
    }
    return out;
}

// The words are collected once, before any markup goes in, and then replaced one after another in
// the growing text. The text itself is not escaped here.
std::string MessageUtil::formatSystemMessage2Html(std::string_view text) {
    std::string out = std::string(text) + "<BR>";
    const auto matches = systemWordsRegex().allMatches(out);
    const auto status = UserStatus::getGlobalUserStatus();
    const Signed session = signedUser();
    const bool named = session.username.has_value();
    const std::string masterId = masterIdOrZero(status->inRoomMasterId());
    // Builds the link for both payment pages. Session values are escaped one by one, and a missing
    // user id becomes the placeholder. The word needs no escaping since it is one of the fixed
    // words of the pattern. The password digest is in upper-case hex here, whereas
    // formatChatMessage2Recharge uses lower case.
    const auto paymentLink = [&](std::string_view page, std::string_view word) {
        return fmt::format(
            "<SPAN onClick=\"touchHttp('{}{}?useridx={}&username={}&password={}&masterid={}')\"><A "
            "HREF=\"#\">{}</A></SPAN>",
            ServiceRoots::paymentRoot(), page, escapeLinkArgument(session.userid.value_or(kMissing)),
            escapeLinkArgument(session.username.value_or(kMissing)),
            platform::md5UpperHex(session.password.value_or("")), escapeLinkArgument(masterId), word);
    };
    for (const auto& m : matches) {
        const std::string word = m.group(0);
        std::string with;
        if (word == "办理vip" || word == "升级VIP") {
            // Without a user name the word stays in the line as plain text.
            if (!named) continue;
            with = paymentLink(ServiceKeys::kVipPage, word);
        } else if (word == "充值") {
            if (!named) continue;
            with = paymentLink(ServiceKeys::kCoinsPage, word);
        } else if (word == "举报") {
            // Here touchHttp receives a command word instead of an address.
            with = fmt::format("<SPAN onClick=\"touchHttp('showreportview')\"><A HREF=\"#\">{}</A></SPAN>", word);
        } else {
            with = fmt::format("<FONT COLOR=\"#FF6600\">{} </FONT>", word);
        }
        out = replaceAll(out, word, with);
    }
    // The loop has already wrapped this word in the orange FONT element, so the icon ends up
    // inside that element, followed by its space.
    return replaceAll(out, "系统提示:", "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>");
}

// The two local pointers keep the tables alive while the raw pointers are in use. Either table may
// be null.
std::string MessageUtil::facesOf(std::string_view text) {
    const auto status = UserStatus::getGlobalUserStatus();
    const auto faces = status->sharedDicFacesMap();
    const auto noImage = status->sharedDicNoImageFacesMap();
    return formatFace2HtmlFacesMapNoImageFacesMap(text, faces.get(), noImage.get());
}

// Works in two stages: ordinary codes become a picture or, failing that, a bracketed name, and a
// code in neither table stays as it is. Special codes are then searched in the result of the first
// stage. Without a face table both stages are skipped and the text comes back unchanged.
std::string MessageUtil::formatFace2HtmlFacesMapNoImageFacesMap(std::string_view text, const platform::Value* facesMap,
                                                                const platform::Value* noImageFacesMap) {
    if (facesMap == nullptr || facesMap->empty()) {
        platform::log("表情数据为空，不替换表情...");
        return std::string(text);
    }
    std::string out(text);
    for (const auto& m : faceRegex().allMatches(text)) {
        const std::string code = m.group(0);
        if (const platform::Value* picture = facesMap->dictionaryValue().find(code)) {
            out = replaceAll(out, code, fmt::format("<IMG SRC='{}' HEIGHT='20' />", picture->stringValue()));
        } else if (noImageFacesMap != nullptr) {
            if (const platform::Value* name = noImageFacesMap->dictionaryValue().find(code))
                out = replaceAll(out, code, fmt::format("[{}]", name->stringValue()));
        }
    }
    bool failed = false;
    const std::optional<platform::Regex>* special = specialFaceRegex(failed);
    if (failed) {
        platform::log("正交匹配失败");
        return out;
    }
    // Covers both a list that has not been seen yet and a pattern that is empty or failed in an
    // earlier call.
    if (special == nullptr || !*special) return out;
    const auto specials = UserStatus::getGlobalUserStatus()->sharedDicFaceSpecialMap();
    // The search runs on the text as it stands after the first stage, so markup inserted there is
    // searched too.
    for (const auto& m : (*special)->allMatches(out)) {
        const std::string code = m.group(0);
        const platform::Value* replacement = specials->dictionaryValue().find(code);
        if (replacement == nullptr) continue;
        platform::logf("replaceStr: {}", replacement->stringValue());
        out = replaceAll(out, code, replacement->stringValue());
    }
    return out;
}

std::string MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(int giftIndex, const platform::Value& giftsMap,
                                                                       const std::string& giftRootUrl) {
    const auto gift = giftOf(giftsMap, giftIndex);
    // An unknown gift and a gift without a picture both give an empty string; only the log tells
    // them apart.
    if (!gift || !gift->bigpicname) {
        if (gift)
            platform::logf("gift {} has no picture in the catalogue", giftIndex);
        else
            platform::logf("gift {} is not in the catalogue", giftIndex);
        return {};
    }
    return giftPictureTag(*gift->bigpicname, giftRootUrl);
}

// Needs no catalogue, since the file name follows from the index: 7 gives "7_1.gif".
std::string MessageUtil::formatWorldProps2HtmlByGiftIndexGiftRootUrl(int giftIndex, const std::string& giftRootUrl) {
    const std::string name = fmt::format("{}_1.gif", giftIndex);
    const std::string html = giftPictureTag(name, giftRootUrl);
    platform::logf("giftImageName: {}, giftImagePath: {}, giftHtml: {}", name, giftRootUrl + name, html);
    return html;
}

FileHelperAPI::Image MessageUtil::getGiftImageByGiftIndexGiftsMapGiftRootUrl(int giftIndex,
                                                                             const platform::Value& giftsMap,
                                                                             const std::string& giftRootUrl,
                                                                             bool fromNet) {
    const auto gift = giftOf(giftsMap, giftIndex);
    if (!gift || !gift->bigpicname) return nullptr;
    // Takes both the plain picture name and the full address. Unlike the tag functions, this one
    // yields the image itself, or null for a gift without a catalogue entry or picture name.
    return FileHelperAPI::getGiftImagePicRootUrl(*gift->bigpicname, giftRootUrl + *gift->bigpicname, fromNet);
}

std::string MessageUtil::formatValidateCodeImage2HtmlByCodeBase(const std::string& code) {
    const std::string url = ServiceRoots::validateCodeRoot() + kValidateCodePath + code;
    const FileHelperAPI::Image image = FileHelperAPI::getImageByUrl(url);
    // A failed download still gives a tag, with a fixed substitute picture.
    if (!image) return "<IMG SRC='X.jpg'/>";
    // The digest of the address includes the code, so each code has its own file and asking for
    // the same code again reuses the name. The picture is saved before the tag that refers to it
    // is returned.
    const std::string name = platform::md5UpperHex(url) + "validate_code.gif";
    FileHelperAPI::saveImageSaveImageNameToLocationDirCompressionQuality(image, name, FileHelperAPI::getImagePath(),
                                                                         1.0);
    return fmt::format("<IMG SRC='{}/{}/{}'/>", platform::paths::dataRoot().string(), FileHelperAPI::getImagePath(),
                       name);
}

// Type 1 has the small icon; any other value, including 0 and negatives, has the big one.
std::string MessageUtil::formatBroadcast2HtmlByBroadcastType(int broadcastType) {
    return fmt::format("<IMG SRC='{}' HEIGHT='24px' style=\"vertical-align:middle;\" />",
                       broadcastType == 1 ? "broadcast_smallicon.png" : "broadcast_bigicon.png");
}

std::string MessageUtil::formatFace2HtmlByPositionFaces(int position,
                                                        const std::vector<std::shared_ptr<PFace>>& faces) {
    // The sign is tested before the conversion to size_t. A null entry in the list counts like a
    // position out of range.
    if (position < 0 || static_cast<size_t>(position) >= faces.size() || !faces[position]) return {};
    // The tag names the PNG counterpart of the stored picture: "12.GIF" becomes "12.png", since
    // the replacement ignores case.
    return fmt::format("<IMG SRC='{}' HEIGHT='20' />",
                       replaceAll(faces[position]->fp.value_or(kMissing), "gif", "png"));
}

// Counts occurrences of the code pattern, so repeats count each time and codes without a picture
// count too. Special-face codes are not included.
int MessageUtil::getCountOfFaceFromMessageContent(std::string_view text) {
    return static_cast<int>(faceRegex().allMatches(text).size());
}

// Always points to the network address, without the bundle and cache lookup of giftPictureTag. A
// gift without a picture name gets the placeholder in the address.
std::string MessageUtil::formatGift2HtmlByPositionGiftsGiftRootUrl(int position,
                                                                   const std::vector<std::shared_ptr<Gift>>& gifts,
                                                                   const std::string& giftRootUrl) {
    if (position < 0 || static_cast<size_t>(position) >= gifts.size() || !gifts[position]) return {};
    const std::string name = gifts[position]->bigpicname.value_or(kMissing);
    platform::logf("giftItem bigpicname: {}", name);
    return fmt::format("<IMG SRC='{}' HEIGHT='20' />", giftRootUrl + name);
}

std::string MessageUtil::formatColourBar2HtmlByPositionColourBars(
    int position, const std::vector<std::shared_ptr<ColourBar>>& colourBars) {
    if (position < 0 || static_cast<size_t>(position) >= colourBars.size() || !colourBars[position]) return {};
    return fmt::format("<IMG SRC='{}'  height='20'/>", colourBars[position]->imageName2);
}

// The name, or the id in its place, is escaped for HTML, while the id inside touchAt is escaped
// separately for the script string. Without a dictionary record the result has neither icons nor a
// touchAt handler.
std::string MessageUtil::formatUser2HtmlUserIdUserName(const platform::Value* user, const std::string& userId,
                                                       const std::optional<std::string>& userName) {
    const std::string shown = escapeHtml(userName ? *userName : userId);
    if (user == nullptr || !user->isDictionary())
        return fmt::format("<SPAN><FONT style=\"color:#808080;font-size:12px;\">{}</FONT></SPAN>", shown);
    std::string icons;
    // The id "-1" gets no level icon, but badges from USER_VP can still follow.
    if (userId != "-1") {
        const std::string level = getPopedomImageNameByPopedomLevelGenderKing(
            user->get("USER_POPEDOM_LEVEL").intValue(), user->get("USER_GENDER"), user->get("USER_IS_KING").intValue());
        icons = fmt::format("<IMG SRC='{}' height='10px'/>", level);
    }
    if (const int vp = user->get("USER_VP").intValue(); vp != 0) {
        // Each badge is appended behind the icons so far, so the level icon comes first and the
        // badges keep the order of their table.
        for (const std::string& badge : getspecialImageNameByUserVp(vp))
            icons = fmt::format("{}<img src='{}' height='12px'/>", icons, badge);
    }
    return fmt::format("{}<span onClick=\"touchAt('{}')\"><font style=\"color:{};font-size:12px;\">{}</font></span>",
                       icons, escapeLinkArgument(userId), "#808080", shown);
}

std::string MessageUtil::getPopedomImageNameByPopedomLevelGenderKing(int level, const platform::Value&, int) {
    // Level 99 gives "lv99.png" and 100 gives "ld100.png". fmt::runtime is needed because the
    // format string is chosen while running, which rules out the compile-time check.
    return fmt::format(fmt::runtime(level <= 99 ? "lv{}.png" : "ld{}.png"), level);
}

std::optional<std::string> MessageUtil::getPopedomImageNameByPopedomLevelUserListViewGenderKing(int level,
                                                                                                const platform::Value&,
                                                                                                int king) {
    // The king test comes first, so it overrides the level. An empty string here differs from
    // nullopt below, which stands for a level without an icon, such as 15 or 40.
    if (king == 9999) return std::string();
    if (level <= 1) return std::string("lv1.png");
    if ((level >= 2 && level <= 14) || (level >= 21 && level <= 26) || level == 30 || level == 31 || level == 36)
        return fmt::format("lv{}.png", level);
    return std::nullopt;
}

std::vector<std::string> MessageUtil::getspecialImageNameByUserVp(int userVp) {
    // The order of this table is the order of display, not of the bit values: 0x200 comes before
    // 0x80. A value of 0x203 gives isvideo.png, liang.png and zun.png; unlisted bits are ignored.
    static constexpr std::array<std::pair<int, const char*>, 5> kBadges = {{
        {0x1, "isvideo.png"},
        {0x2, "liang.png"},
        {0x200, "zun.png"},
        {0x80, "babyn.png"},
        {0x100, "usern.png"},
    }};
    std::vector<std::string> names;
    for (const auto& [bit, name] : kBadges)
        if ((userVp & bit) != 0) names.emplace_back(name);
    return names;
}

// The first matching line decides, so the thresholds must stay in descending order: 115 gives
// ld110.png, 109 its own icon and 107 ld105.png. Guest and gender only matter below 100, and a
// guest gets none.bmp whatever the gender. Nothing is returned when the gender is neither of the
// two words.
std::optional<std::string> MessageUtil::getFrogImageNameByIsGuestManagerLevelGenderKing(int isGuest, int managerLevel,
                                                                                        std::string_view gender,
                                                                                        int king) {
    if (king == 9999) return "king.png";
    if (managerLevel == 500) return "ld500.png";
    if (managerLevel >= 300) return "ld300.png";
    if (managerLevel >= 200) return "ld200v.png";
    if (managerLevel >= 120) return "ld120.png";
    if (managerLevel >= 110) return "ld110.png";
    if (managerLevel == 109) return "ld109.png";
    if (managerLevel >= 105) return "ld105.png";
    if (managerLevel >= 100) return "ld100.png";
    if (isGuest != 0) return "none.bmp";
    if (gender == "男") return "boy.bmp";
    if (gender == "女") return "girl.bmp";
    return std::nullopt;
}

std::optional<std::string> MessageUtil::getStarVipImageNameIsGuestManagerLevelGender(int king, int isGuest,
                                                                                     int managerLevel,
                                                                                     std::string_view gender) {
    // The two functions take their integers in a different order: `king` is first here and last
    // there. The compiler would not notice a mix-up.
    return getFrogImageNameByIsGuestManagerLevelGenderKing(isGuest, managerLevel, gender, king);
}

std::string MessageUtil::getManagerImageNameByManagerLevelGender(int, std::string_view) { return {}; }

// Returns the text unchanged when the sentence is absent or no user name is set. The session is
// read only after the sentence has been found.
std::string MessageUtil::formatChatMessage2Recharge(std::string_view text) {
    std::string out(text);
    const auto status = UserStatus::getGlobalUserStatus();
    if (out.find(kRechargeSentence) != std::string::npos) {
        const Signed session = signedUser();
        if (session.username) {
            // Session values are escaped individually here because linkSpan inserts the finished
            // address as it is. A missing or empty room master id becomes "0".
            const std::string address =
                fmt::format("{}mobilepay/paystr.aspx?uidx={}&uid={}&pwd={}&udid={}&masterid={}",
                            ServiceRoots::paymentRoot2(), escapeLinkArgument(session.userid.value_or(kMissing)),
                            escapeLinkArgument(*session.username), platform::md5LowerHex(session.password.value_or("")),
                            EventCount::getDeviceUdid(), escapeLinkArgument(masterIdOrZero(status->inRoomMasterId())));
            out = replaceAll(out, kRechargeSentence, linkSpan(address, kRechargeSentence));
        }
    }
    platform::logf("contentStr = {}", out);
    return out;
}
