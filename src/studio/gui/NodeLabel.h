#pragma once
// What the character-map label (LabelAtlas) and the bitmap-font label (LabelBMFont) share: a
// widget drawn by one renderer node, a plain child at z −1, tag −1, that takes the widget's
// anchor, colour and opacity and is stretched to the widget's size, or, while the widget ignores
// its size, drawn at scale 1 with the widget taking the renderer's size. Main thread only.

#include "studio/gui/Widget.h"

namespace gx::ui {

class NodeLabel : public Widget {
public:
    // The renderer's content size.
    const GXSize& getContentSize() override;
    GXNode* getRendererNode() override;
    void setAnchorPoint(const GXPoint& anchor) override;

    void onSizeChanged() override;
    void applyColorToRenderer() override;
    void applyOpacityToRenderer() override;
    void applyColorAndOpacityToRenderer() override;

protected:
    static constexpr int kRendererZ = -1;
    static constexpr int kRendererTag = -1;

    // Makes `renderer` the widget's renderer: added as its child at z −1, tag −1 (a renderer made
    // before stays where it is; the subclass removes it first).
    void adoptRenderer(GXNode* renderer);
    // Fits the renderer to the widget's size as above; a renderer whose content has no width or
    // height keeps scale 1.
    void fitRendererToSize();

    GXNode* m_pRenderer = nullptr;
};

}  // namespace gx::ui
