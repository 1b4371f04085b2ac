/*
 * Builds new strings from unchanged inputs, scanning left to right: number to text, replacement,
 * splitting and HTML escaping. The functions share no state.
 */
#include "protocol/base/StringUtil.h"

#include <stdexcept>

std::string IntToString(int nValue) { return std::to_string(nValue); }

std::string ReplaceAll(const std::string& strText, const std::string& strNeedle, const std::string& strReplacement) {
    // An empty needle would match without moving the search on, so the loop would not end.
    if (strNeedle.empty()) return strText;
    std::string out;
    out.reserve(strText.size());
    size_t from = 0;
    for (size_t at = strText.find(strNeedle); at != std::string::npos; at = strText.find(strNeedle, from)) {
        out.append(strText, from, at - from);
        out += strReplacement;
        // The search resumes behind the needle in the source, so inserted text is not searched:
        // "aaa" with "aa" replaced by "b" gives "ba".
        from = at + strNeedle.size();
    }
    out.append(strText, from, std::string::npos);
    return out;
}

std::vector<std::string> Split(const std::string& strText, const std::string& strDelimiter,
                               const std::string& strSubstitute) {
    if (strText.empty() || strDelimiter.empty()) throw std::invalid_argument("split:empty string/0");
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        const size_t at = strText.find(strDelimiter, from);
        std::string piece = strText.substr(from, at == std::string::npos ? std::string::npos : at - from);
        // "a,,b," split at "," with substitute "-" gives a, -, b, -: what follows the last
        // delimiter is a piece too.
        pieces.push_back(piece.empty() ? strSubstitute : std::move(piece));
        if (at == std::string::npos) break;
        from = at + strDelimiter.size();
    }
    return pieces;
}

std::string HtmlEscape(const std::string& strText) {
    std::string out;
    out.reserve(strText.size());
    for (char c : strText) {
        switch (c) {
            // An ampersand that already begins an entity in the input is escaped again.
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c); break;
        }
    }
    return out;
}
