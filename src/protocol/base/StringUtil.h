#pragma once
// Small text utilities of the protocol handlers.

#include <string>
#include <vector>

// Decimal text, "-" before negative values.
std::string IntToString(int nValue);
// Every occurrence of the needle replaced, scanning left to right.
std::string ReplaceAll(const std::string& strText, const std::string& strNeedle, const std::string& strReplacement);
// The text for an HTML element or attribute: & < > " ' as entities.
std::string HtmlEscape(const std::string& strText);
// The pieces between delimiters; an empty piece becomes the substitute. Throws
// std::invalid_argument("split:empty string/0") for an empty text or delimiter.
std::vector<std::string> Split(const std::string& strText, const std::string& strDelimiter,
                               const std::string& strSubstitute);
