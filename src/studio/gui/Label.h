#pragma once
// A system-font text widget: one GXLabelTTF renderer (plain node child at z −1, tag −1)
// fitted to the widget size, optionally enlarged while pressed. Starts with touch off.
// Main thread only.

#include "studio/gui/Widget.h"

#include <string>

namespace gx {
class GXLabelTTF;
}

namespace gx::ui {

class Label : public Widget {
public:
    Label() = default;
    ~Label() override = default;

    // Autoreleased new label; null when init fails.
    static Label* create();
    bool init() override;

    void setText(const std::string& text);
    const char* getStringValue();
    // Stored and passed to the renderer. The stored "Thonburi" 10 of a new label is not
    // pushed until set.
    void setFontSize(int size);
    int getFontSize() const { return m_nFontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_sFontName; }
    // The renderer's text box; the fit sets it again (zero when ignoring the size, else the
    // widget size), so the box always follows the widget.
    void setTextAreaSize(const GXSize& size);
    const GXSize& getTextAreaSize();
    void setTextHorizontalAlignment(int alignment);
    int getTextHorizontalAlignment();
    void setTextVerticalAlignment(int alignment);
    int getTextVerticalAlignment();
    // While pressed the renderer grows by 0.5 of its scale.
    void setTouchScaleChangeEnabled(bool enabled) { m_bTouchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return m_bTouchScaleChangeEnabled; }
    GXLabelTTF* getLabelRenderer() const { return m_pLabelRenderer; }

    void setAnchorPoint(const GXPoint& anchor) override;
    const GXSize& getContentSize() override;
    GXNode* getRendererNode() override;
    std::string getDescription() const override;

    void onSizeChanged() override;
    void createRenderer() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void applyColorToRenderer() override;
    void applyOpacityToRenderer() override;
    void applyColorAndOpacityToRenderer() override;
    void applyFlipX() override;
    void applyFlipY() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    void labelScaleChangedWithSize();

    bool m_bTouchScaleChangeEnabled = false;
    float m_fNormalScaleValueX = 1.0f;
    float m_fNormalScaleValueY = 1.0f;
    std::string m_sFontName = "Thonburi";
    int m_nFontSize = 10;
    float m_fOnSelectedScaleOffset = 0.5f;
    GXLabelTTF* m_pLabelRenderer = nullptr;
};

}  // namespace gx::ui
