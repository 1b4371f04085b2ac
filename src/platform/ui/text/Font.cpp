/*
 * Writes a font as its name and size, such as "System 17".
 */
#include "platform/ui/text/Font.h"

#include <fmt/format.h>

namespace platform::ui {

std::string Font::describe() const { return fmt::format("{} {:g}", m_name, m_pointSize); }

}  // namespace platform::ui
