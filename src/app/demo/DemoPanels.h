#pragma once
// What the room screen's message panels show: the lines their pages hold, without markup.
// Main thread.

#include <string>
#include <vector>

class AnchorView;

namespace DemoPanels {

// A line's text without its tags.
std::string withoutMarkup(const std::string& html);
// The public panel's lines and the gift-record panel's lines, oldest first.
std::vector<std::string> publicPanelLines(const AnchorView& anchor);
std::vector<std::string> giftPanelLines(const AnchorView& anchor);
// The last of `lines` holding `needle` ("" when none does).
std::string lastWith(const std::vector<std::string>& lines, const std::string& needle);

}  // namespace DemoPanels
