#pragma once
// The scratch card's cover: a transparent view over the whole screen that draws the cover
// picture "flag" over the prize and erases it along finger strokes with a 10-point round
// brush. The 100th finger movement inside the prize area removes the cover and posts
// "drawFinish" (with the cover as object). Main thread.

#include "platform/ui/views/View.h"

#include <memory>
#include <vector>

namespace platform::ui {
class ImageView;
}

class ScratchCoverView : public platform::ui::View {
public:
    static constexpr int kMovementsToFinish = 100;
    static constexpr double kBrushWidth = 10;

    // `prize`: where the "flag" picture covers the prize (in this view's coordinates).
    static std::shared_ptr<ScratchCoverView> make(const platform::ui::Rect& frame, const platform::ui::Rect& prize);
    ScratchCoverView(const platform::ui::Rect& frame, const platform::ui::Rect& prize);

    const platform::ui::Rect& flagFrame() const { return m_prize; }
    int movements() const { return m_movements; }
    // The erased strokes, each a run of points.
    const std::vector<std::vector<platform::ui::Point>>& strokes() const { return m_strokes; }

    void touchesBegan(const platform::ui::Touches& touches) override;
    void touchesMoved(const platform::ui::Touches& touches) override;
    std::string className() const override { return "ScratchCoverView"; }

private:
    platform::ui::Rect m_prize;
    int m_movements = 0;
    std::vector<std::vector<platform::ui::Point>> m_strokes;
    std::shared_ptr<platform::ui::ImageView> m_flag;
};
