#pragma once
// Small text clean-ups of the tab bar's category.

#include <string>
#include <string_view>

namespace textcat {

// Every "<...>" tag removed, then every line break ("\n", "\r").
std::string stringByStrippingHTML(std::string_view text);
// Every blank, tab and line break removed.
std::string clearWhiteSpaceAndNewLine(std::string_view text);

}  // namespace textcat
