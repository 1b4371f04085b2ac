#pragma once
// A bar that shows a percentage as the visible part of one texture, growing from the left
// end (direction 0) or from the right end (direction 1). A plain sprite is cut (its texture
// rectangle narrowed; a right bar is flipped, so it shows the mirrored left part); a
// nine-slice sprite is resized. The widget's node-space origin is the middle of the bar.
//
// The percent starts at 100. The total length is 0 until the first fit after a texture
// load or a size change; percents set before that are dropped. Main thread only.

#include "studio/gui/Widget.h"

namespace gx::ui {

enum LoadingBarType {
    LoadingBarTypeLeft = 0,
    LoadingBarTypeRight = 1,
};

class LoadingBar : public Widget {
public:
    LoadingBar() = default;
    ~LoadingBar() override = default;

    static LoadingBar* create();

    // 0 left, 1 right; any other value is stored and changes nothing else.
    void setDirection(int direction);
    int getDirection() const { return m_nBarType; }
    // Resource type 0 an image file, 1 a sprite-frame name; null or empty does nothing.
    void loadTexture(const char* texture, int resourceType = 0);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    void setCapInsets(const GXRect& capInsets);
    const GXRect& getCapInsets() const { return m_capInsets; }
    // Values outside 0..100, and any value while the total length is 0, are ignored.
    void setPercent(int percent);
    int getPercent() const { return m_nPercent; }
    float getTotalLength() const { return m_fTotalLength; }

    // The bar texture size.
    const GXSize& getContentSize() override;
    // Ignoring is refused in nine-slice mode.
    void setIgnoreSize(bool ignore) override;
    GXNode* getRendererNode() override;
    std::string getDescription() const override;

    void onSizeChanged() override;
    void createRenderer() override;
    void applyColorToRenderer() override;
    void applyOpacityToRenderer() override;
    void applyColorAndOpacityToRenderer() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    void barRendererScaleChangedWithSize();
    // Anchor and (plain only) flip for the direction.
    void applyDirectionLook();

    int m_nBarType = LoadingBarTypeLeft;
    int m_nPercent = 100;
    float m_fTotalLength = 0.0f;
    GXNode* m_pBarRenderer = nullptr;
    int m_eRenderBarTexType = 0;
    GXSize m_barRendererTextureSize;
    bool m_bScale9Enabled = false;
    bool m_bPrevIgnoreSize = true;
    GXRect m_capInsets;
    std::string m_strTextureFile;
};

}  // namespace gx::ui
