/*
 * Turns an index entry's optional decimal text into an integer.
 */
#include "debate/history/BriskoChatXml.h"

#include "platform/foundation/Value.h"

int64_t BriskoChatXml::intValue(const std::optional<std::string>& text) {
    return text ? platform::leadingInteger(*text) : 0;
}
