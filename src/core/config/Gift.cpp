/*
 * Maps catalogue element names to the fields of a gift through one table of member pointers, which
 * both clearing and lookup walk.
 */
#include "core/config/Gift.h"

#include <string_view>
#include <utility>

namespace {

using Field = Gift::Text Gift::*;
// A new field needs a row here to be filled or cleared. Names match exactly, including case:
// "hotkey" fills hotKey, but "introduce" would find nothing.
constexpr std::pair<std::string_view, Field> kFields[] = {
    {"index", &Gift::index},
    {"picname", &Gift::picname},
    {"bigpicname", &Gift::bigpicname},
    {"itemname", &Gift::itemname},
    {"itemvalue", &Gift::itemvalue},
    {"unitname", &Gift::unitname},
    {"luxurious", &Gift::luxurious},
    {"Introduce", &Gift::Introduce},
    {"hotkey", &Gift::hotKey},
    {"platform", &Gift::platform},
    {"score", &Gift::score},
    {"sort", &Gift::sort},
    {"tip", &Gift::tip},
    {"platid", &Gift::platid},
    {"areaid", &Gift::areaid},
    {"type", &Gift::type},
    {"Luckypresent", &Gift::Luckypresent},
};

}  // namespace

void Gift::reset() {
    for (const auto& [name, field] : kFields)
        if (field != &Gift::platid) (this->*field).reset();
}

// The pointer leads into this gift, so it must not outlive it.
Gift::Text* Gift::fieldForElement(std::string_view name) {
    for (const auto& [element, field] : kFields)
        if (element == name) return &(this->*field);
    return nullptr;
}
