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

}  // namespace

void OffChatFaicalView::assembleMessageAtIndex(const std::string& text, int, int showType) {
    std::vector<std::string> pieces;
    getImageRange(text, pieces);
    const Font font = Font::systemFontOfSize(kFontSize);
    const bool preview = showType == 0;
    const Color colour = hexChangeFloat(preview ? "acacac" : "000000");

    double x = 0, y = 0, width = 0;
    // Before each item: a full line wraps; a preview stops at its second line.
    auto wrap = [&]() {
        if (x < kLineWidth) return true;
        if (preview) return false;
        y += kLineHeight;
        width = kLineWidth;
        x = 0;
        return true;
    };
    auto place = [&](const std::shared_ptr<View>& item, double itemWidth, double itemHeight) {
        item->setFrame({{x, y}, {itemWidth, itemHeight}});
        addSubview(item);
        x += itemWidth;
        if (width < kLineWidth) width = x;
    };

    for (const auto& piece : pieces) {
        if (isFaceCode(piece)) {
            if (!wrap()) return;
            const std::string number = OffChatFaceCodes::emotionMap()[piece].stringValue();
            auto face = ImageView::make();
            face->setImage(offchatpictures::face(number));
            place(face, kFaceSize, kFaceSize);
            continue;
        }
        size_t at = 0;
        while (at < piece.size()) {
            const size_t start = at;
            const auto codePoint = platform::nextCodePoint(piece, at);
            if (!codePoint) continue;  // a malformed byte shows nothing
            const std::string character = piece.substr(start, at - start);
            // One label per UTF-16 unit: a character outside the basic plane also gets an
            // empty label for its second unit.
            const int units = *codePoint > 0xFFFF ? 2 : 1;
            for (int unit = 0; unit < units; ++unit) {
                if (!wrap()) return;
                const std::string shown = unit == 0 ? character : std::string();
                const Size size = TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(shown, font, {kLineWidth, 40},
                                                                                          LineBreakMode::WordWrapping);
                auto label = Label::make();
                label->setBackgroundColor(Color::clearColor());
                label->setFont(font);
                label->setTextColor(colour);
                label->setText(shown);
                place(label, size.width, size.height);
            }
        }
    }
    setFrame({{15, 1}, {width, y}});
}
