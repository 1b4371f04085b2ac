#pragma once
// One gift (item) of the gift catalogue "itemconfig.xml"; every field is the text of the
// element named beside it, absent when the item had none.

#include <optional>
#include <string>
#include <string_view>

class Gift {
public:
    using Text = std::optional<std::string>;

    Text index;         // index: the item's number; key of the session's gift map
    Text picname;       // picname: picture file, below the base configuration's picture root
    Text bigpicname;    // bigpicname: larger picture for the chat lines
    Text itemname;      // itemname: display name
    Text itemvalue;     // itemvalue: price in coins
    Text unitname;      // unitname: unit word shown after a count
    Text luxurious;     // luxurious: "1" for a luxury gift
    Text Introduce;     // Introduce
    Text hotKey;        // hotkey
    Text platform;      // platform
    Text score;         // score
    Text sort;          // sort: second sort key
    Text tip;           // tip
    Text platid;        // platid: platform id
    Text areaid;        // areaid
    Text type;          // type: the gift tab; first sort key
    Text Luckypresent;  // Luckypresent

    // Clears every field but platid.
    void reset();

    // The field filled by the element `name`, or nullptr when no field is.
    Text* fieldForElement(std::string_view name);
};
