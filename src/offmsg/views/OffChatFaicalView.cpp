#include "offmsg/views/OffChatFaicalView.h"

#include "core/offchat/OffChatFaceCodes.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ColorHex.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<OffChatFaicalView> OffChatFaicalView::make(const Rect& frame) {
    return std::make_shared<OffChatFaicalView>(frame);
}

OffChatFaicalView::OffChatFaicalView(const Rect& frame) : View(frame) {}

void OffChatFaicalView::getImageRange(const std::string& text, std::vector<std::string>& pieces) {
    OffChatFaceCodes::getImageRange(text, pieces);
}

namespace {

bool isFaceCode(const std::string& piece) {
    return piece.size() > 3 && piece.rfind("[/", 0) == 0 && piece.back() == ']';
}

// The running place of a bubble's items, left to right. Before each item a full line wraps;
// a preview stops at its second line.
struct Flow {
    View& bubble;
    bool preview;
    double x = 0, y = 0, width = 0;

    // False when a preview stops here.
    bool wrap() {
        if (x < OffChatFaicalView::kLineWidth) return true;
        if (preview) return false;
        y += OffChatFaicalView::kLineHeight;
        width = OffChatFaicalView::kLineWidth;
        x = 0;
        return true;
    }
    void place(const std::shared_ptr<View>& item, double itemWidth, double itemHeight) {
        item->setFrame({{x, y}, {itemWidth, itemHeight}});
        bubble.addSubview(item);
        x += itemWidth;
        if (width < OffChatFaicalView::kLineWidth) width = x;
    }
};

// A face picture; false when a preview stopped before it.
bool placeFace(Flow& flow, const std::string& code) {
    if (!flow.wrap()) return false;
    const std::string number = OffChatFaceCodes::emotionMap()[code].stringValue();
    auto face = ImageView::make();
    face->setImage(offchatpictures::face(number));
    flow.place(face, OffChatFaicalView::kFaceSize, OffChatFaicalView::kFaceSize);
    return true;
}

// A label per character of `text`; false when a preview stopped within it.
bool placeText(Flow& flow, const std::string& text, const Font& font, const Color& colour) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = at;
        const auto codePoint = platform::nextCodePoint(text, at);
        if (!codePoint) continue;  // a malformed byte shows nothing
        const std::string character = text.substr(start, at - start);
        // One label per UTF-16 unit: a character outside the basic plane also gets an
        // empty label for its second unit.
        const int units = *codePoint > 0xFFFF ? 2 : 1;
        for (int unit = 0; unit < units; ++unit) {
            if (!flow.wrap()) return false;
            const std::string shown = unit == 0 ? character : std::string();
            // Measured as one line: wrapped measuring drops a line's trailing blanks, which would
            // leave a blank between two words no width at all. One character always fits the
            // label's 150 by 40 points.
            const Size size = TextMetrics::sizeWithFont(shown, font);
            auto label = Label::make();
            label->setBackgroundColor(Color::clearColor());
            label->setFont(font);
            label->setTextColor(colour);
            label->setText(shown);
            flow.place(label, size.width, size.height);
        }
    }
    return true;
}

}  // namespace

void OffChatFaicalView::assembleMessageAtIndex(const std::string& text, int, int showType) {
    std::vector<std::string> pieces;
    getImageRange(text, pieces);
    const Font font = Font::systemFontOfSize(kFontSize);
    const bool preview = showType == 0;
    const Color colour = hexChangeFloat(preview ? "acacac" : "000000");
    Flow flow{*this, preview};
    for (const auto& piece : pieces) {
        if (!(isFaceCode(piece) ? placeFace(flow, piece) : placeText(flow, piece, font, colour))) return;
    }
    setFrame({{15, 1}, {flow.width, flow.y}});
}
