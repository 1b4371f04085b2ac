#pragma once
// The bubble content of one chat text: a run of one-character labels and 18-point face
// pictures that wraps at 150 points. The full layout shows every line in black; the one-line
// preview of the conversation list shows the first line in grey and stops there. Main thread.

#include "platform/ui/views/View.h"

#include <memory>
#include <string>
#include <vector>

class OffChatFaicalView : public platform::ui::View {
public:
    static constexpr double kLineWidth = 150;
    static constexpr double kLineHeight = 18;
    static constexpr double kFaceSize = 18;
    static constexpr double kFontSize = 13;

    static std::shared_ptr<OffChatFaicalView> make(const platform::ui::Rect& frame = {});
    explicit OffChatFaicalView(const platform::ui::Rect& frame = {});

    // The splitter (face codes and the text between them).
    static void getImageRange(const std::string& text, std::vector<std::string>& pieces);
    // Lays `text` out as subviews; `from` has no effect; showType 0 is the one-line preview,
    // any other value the full layout. The frame becomes (15, 1, width, top of the last
    // line), except in a preview that stopped at its second line.
    void assembleMessageAtIndex(const std::string& text, int from, int showType);

    std::string className() const override { return "OffChatFaicalView"; }
};
