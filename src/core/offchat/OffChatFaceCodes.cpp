/*
 * Translates faces in chat text between the "[/...]" codes of emotion.plist and the hot keys of
 * the session's faces. toServerForm() cuts the text into pieces and swaps each known code for a
 * hot key, going through the face number. convertMessage() goes the other way with the session's
 * maps: formatFace2Html() first replaces the numbered hot keys, then the special ones. The emotion
 * map and the special pattern are kept for the life of the process once built.
 */
#include "core/offchat/OffChatFaceCodes.h"

#include "core/config/FaceSpecial.h"
#include "core/config/PFace.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Regex.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

constexpr std::string_view kCodeStart = "[/";
constexpr std::string_view kCodeEnd = "]";

bool isCode(std::string_view piece) {
    // The size test rejects a bare "[/", and the last character rejects an unclosed tail such as
    // "[/abc", which getImageRange() also hands out as a piece.
    return piece.size() > kCodeStart.size() && piece.substr(0, kCodeStart.size()) == kCodeStart && piece.back() == ']';
}

const platform::Regex& hotKeyPattern() {
    // Matches "/[MRF_1000" and two digits, as in "/[MRF_100012", so each key is 12 characters long
    // and none is the start of another.
    static const platform::Regex pattern = *platform::Regex::compile(R"(/\[MRF_1000[0-9]{2})");
    return pattern;
}

// Every occurrence of `what` (without regard to case) replaced by `with`.
std::string replaceAll(const std::string& text, std::string_view what, std::string_view with) {
    // Both sides are escaped: the "[" of a hot key would otherwise open a character class, and
    // special characters in the new text could be read as group references.
    auto pattern = platform::Regex::compile(platform::Regex::escape(what), platform::Regex::CaseInsensitive);
    if (!pattern) return text;
    return pattern->replace(text, platform::Regex::escapeReplacement(with));
}

// The special-face pattern: built once, from the special faces known at its first use (an
// empty list builds nothing yet). Each hot key is escaped as a whole.
std::optional<platform::Regex> specialPattern() {
    static std::mutex mutex;
    static std::optional<platform::Regex> pattern;
    std::lock_guard lock(mutex);
    if (pattern) return pattern;
    std::string alternatives;
    for (const auto& face : UserStatus::getGlobalUserStatus()->facesname()) {
        // An empty hot key would add an empty alternative, which matches at every position.
        if (!face || !face->hk || face->hk->empty()) continue;
        if (!alternatives.empty()) alternatives += '|';
        alternatives += platform::Regex::escape(*face->hk);
    }
    if (alternatives.empty()) return std::nullopt;
    pattern = platform::Regex::compile(alternatives, platform::Regex::CaseInsensitive);
    return pattern;
}

std::string upper(std::string text) {
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through whole.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

const platform::Value& OffChatFaceCodes::emotionMap() {
    // Read once, at the first call. A failed read is kept as an empty dictionary and not tried
    // again; every lookup then finds nothing.
    static const platform::Value map = [] {
        std::string error;
        const auto xml = platform::readFile(platform::paths::bundleFile("emotion.plist"), &error);
        std::optional<platform::Value> value = xml ? platform::Value::fromPlist(*xml, &error) : std::nullopt;
        if (!value || !value->isDictionary()) {
            platform::log("OffChatFaceCodes: emotion.plist not read " + error);
            return platform::Value(platform::Value::Dictionary());
        }
        return *value;
    }();
    return map;
}

std::string OffChatFaceCodes::codeForFaceNumber(std::string_view number) {
    const auto& map = emotionMap();
    if (!map.isDictionary()) return {};
    // The numbers are compared as text, so "07" does not find "7". If several codes share a
    // number, the first in the dictionary's order wins.
    for (const auto& [key, value] : map.dictionaryValue())
        if (value.stringValue() == number) return key;
    return {};
}

int OffChatFaceCodes::faceNumberOfCode(std::string_view code) {
    // 0 stands for an unknown code, and toServerForm() skips it.
    const auto* value = emotionMap().isDictionary() ? emotionMap().dictionaryValue().find(code) : nullptr;
    return value != nullptr ? value->intValue() : 0;
}

void OffChatFaceCodes::getImageRange(std::string_view text, std::vector<std::string>& pieces) {
    if (text.empty()) return;
    // Joined in order, the pieces give the text back: "a[/x]b" has start 1 and end 4 and yields
    // "a", "[/x]" and "b". A text that ends in a code yields an empty last piece.
    for (;;) {
        const size_t start = text.find(kCodeStart);
        // The end of a code is the first "]" after its start: a "]" before the first "[/"
        // is plain text.
        const size_t end = start == std::string_view::npos ? start : text.find(kCodeEnd, start + kCodeStart.size());
        if (start == std::string_view::npos || end == std::string_view::npos) {
            pieces.emplace_back(text);
            return;
        }
        if (start > 0) pieces.emplace_back(text.substr(0, start));
        pieces.emplace_back(text.substr(start, end + 1 - start));
        text = text.substr(end + 1);
    }
}

std::string OffChatFaceCodes::toServerForm(std::string_view text) {
    std::vector<std::string> pieces;
    getImageRange(text, pieces);
    const auto& faces = UserStatus::getGlobalUserStatus()->faces();
    std::string result(text);
    for (const auto& piece : pieces) {
        if (!isCode(piece)) continue;
        const int number = faceNumberOfCode(piece);
        if (number == 0) continue;
        // The list index starts at 0, and above 67 it lags the number by two: 1 gives 0, 70 gives
        // 68.
        const int position = number <= 67 ? number - 1 : number - 2;
        // A code without a face in the session's list stays in the text as it is.
        if (position < 0 || static_cast<size_t>(position) >= faces.size()) continue;
        const auto& face = faces[static_cast<size_t>(position)];
        if (!face || !face->hk) continue;
        // One pass replaces every occurrence of the code, going on behind each match, so the hot
        // key just inserted is not searched in that pass. A repeat of the same code later in
        // pieces normally finds nothing left.
        std::string replaced;
        size_t from = 0;
        for (size_t at; (at = result.find(piece, from)) != std::string::npos; from = at + piece.size())
            replaced.append(result, from, at - from).append(*face->hk);
        replaced.append(result, from);
        result = std::move(replaced);
    }
    return result;
}

std::string OffChatFaceCodes::formatFace2Html(std::string_view text, const platform::Value& facesMap,
                                              const platform::Value& noImageFacesMap) {
    std::string result(text);
    if (!facesMap.isDictionary() || facesMap.empty()) return result;
    // The matches come from the original text while the replacements go into result; a key that
    // occurs twice is fully replaced at its first match.
    for (const auto& match : hotKeyPattern().allMatches(text)) {
        const std::string key = match.group(0);
        if (const auto* picture = facesMap.dictionaryValue().find(key)) {
            const std::string name = picture->stringValue();
            // The last 7 characters of the picture name are cut off to get the face number, so a
            // name of 9 leaves its first 2; a name of 7 or fewer leaves no number.
            if (name.size() <= 7) continue;
            const std::string code = codeForFaceNumber(std::string_view(name).substr(0, name.size() - 7));
            if (!code.empty()) result = replaceAll(result, key, code);
        } else if (noImageFacesMap.isDictionary() && noImageFacesMap.contains(key)) {
            // A key without a picture becomes its name in brackets: "smile" gives "[smile]".
            result = replaceAll(result, key, "[" + noImageFacesMap[key].stringValue() + "]");
        }
    }
    const auto pattern = specialPattern();
    if (!pattern) return result;
    const auto shared = UserStatus::getGlobalUserStatus()->sharedDicFaceSpecialMap();
    const platform::Value& special = *shared;
    if (!special.isDictionary()) return result;
    // The list of matches is fixed before the first replacement, so text inserted here adds no
    // keys to it.
    for (const auto& match : pattern->allMatches(std::string(result))) {
        const std::string key = match.group(0);
        const platform::Value* cn = special.dictionaryValue().find(key);
        // The pattern ignores case but the map does not: "/ab" is looked up as written, then as
        // "/AB". A key found in neither form stays in the text.
        if (cn == nullptr) cn = special.dictionaryValue().find(upper(key));
        if (cn != nullptr) result = replaceAll(result, key, cn->stringValue());
    }
    return result;
}

std::string OffChatFaceCodes::convertMessage(std::string_view text) {
    auto status = UserStatus::getGlobalUserStatus();
    // The session's maps as they are, not copies: a long history converts every message.
    return formatFace2Html(text, *status->sharedDicFacesMap(), *status->sharedDicNoImageFacesMap());
}
