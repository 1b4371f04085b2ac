#pragma once
// Text put into the pages the loopback web peers make: what a query brought (a user name, an
// account) must not become markup.

#include <string>

namespace peers::web {

inline std::string htmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace peers::web
