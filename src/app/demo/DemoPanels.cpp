/*
 * Turns the HTML held by the room's two chat panels into plain text lines, and finds the last line
 * holding a given text. Both panels share one reader, which cuts the page at its line breaks and
 * strips the tags from each piece.
 */
#include "app/demo/DemoPanels.h"

#include "platform/ui/web/WebView.h"
#include "room/AnchorView.h"
#include "room/panels/ChatWebPanel.h"
#include "room/panels/GiftInfoView.h"
#include "room/panels/PublicChatView.h"

namespace DemoPanels {

// Drops everything from a < to the next >, and a lone > as well; entities stay as written.
// "<b>Hi</b> you" becomes "Hi you".
std::string withoutMarkup(const std::string& html) {
    std::string out;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            out.push_back(c);
    }
    return out;
}

namespace {

std::vector<std::string> linesOf(const ChatWebPanel* panel) {
    std::vector<std::string> out;
    if (panel == nullptr || !panel->webView()) return out;
    std::string page = panel->webView()->documentHTML();
    const std::string script = ChatWebPanel::kChatPageScript;
    // The script is cut only when the page begins with it. Left in, any of its text outside tags
    // would run into the first line.
    if (page.rfind(script, 0) == 0) page.erase(0, script.size());
    size_t start = 0;
    while (start < page.size()) {
        size_t end = page.find("<BR>", start);
        if (end == std::string::npos) end = page.size();
        std::string line = withoutMarkup(page.substr(start, end - start));
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (!line.empty()) out.push_back(std::move(line));
        // Steps over the four characters of <BR>: in "a<BR>b" the break is at 1 and the next piece
        // starts at 5. After the last piece this lands past the end, which stops the loop.
        start = end + 4;
    }
    return out;
}

}  // namespace

std::vector<std::string> publicPanelLines(const AnchorView& anchor) { return linesOf(anchor.pubchat().get()); }

std::vector<std::string> giftPanelLines(const AnchorView& anchor) { return linesOf(anchor.giftInfo().get()); }

std::string lastWith(const std::vector<std::string>& lines, const std::string& needle) {
    // Searched from the back, so of several matches the last one wins; no match gives an empty
    // string.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->find(needle) != std::string::npos) return *it;
    return {};
}

}  // namespace DemoPanels
