#pragma once
// One gift tab of the gift catalogue.

#include <optional>
#include <string>

class GiftHead {
public:
    std::optional<std::string> giftType;  // gifttype: compared with a gift's type
    std::optional<std::string> giftName;  // giftname: the tab's title
    std::optional<std::string> platform;  // no element fills it
    std::optional<std::string> giftSort;  // giftsort
};
