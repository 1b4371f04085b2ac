#pragma once
// A push button: one texture for each of the normal, pressed and disabled states (plain
// sprites, or nine-slice sprites stretched to the button size in nine-slice mode) and a
// system-font title in the middle. The visible texture follows the bright style; with the
// pressed action on, pressing and releasing run a short scale animation. The textures are
// plain node children at z −2, the title at z −1, all with tag −1. Main thread only.

#include "engine/GXGeometry.h"
#include "studio/gui/Widget.h"

#include <string>

namespace gx {
class GXLabelTTF;
}

namespace gx::ui {

class Button : public Widget {
public:
    Button() = default;
    ~Button() override = default;

    // Autoreleased new button; null when init fails.
    static Button* create();
    // The widget's init, then touch on.
    bool init() override;

    // Resource type 0: an image file through the texture cache; 1: a sprite-frame name; any
    // other type loads nothing but still measures the renderer and marks the state loaded.
    // A null or empty name leaves the state as it is.
    void loadTextures(const char* normal, const char* pressed, const char* disabled, int resourceType = 0);
    void loadTextureNormal(const char* normal, int resourceType = 0);
    void loadTexturePressed(const char* pressed, int resourceType = 0);
    void loadTextureDisabled(const char* disabled, int resourceType = 0);

    // Stored always; passed to the renderer in nine-slice mode.
    void setCapInsets(const GXRect& capInsets);
    void setCapInsetsNormalRenderer(const GXRect& capInsets);
    void setCapInsetsPressedRenderer(const GXRect& capInsets);
    void setCapInsetsDisabledRenderer(const GXRect& capInsets);
    const GXRect& getCapInsetsNormalRenderer() const { return m_capInsetsNormal; }
    const GXRect& getCapInsetsPressedRenderer() const { return m_capInsetsPressed; }
    const GXRect& getCapInsetsDisabledRenderer() const { return m_capInsetsDisabled; }

    // Rebuilds the three renderers and loads the stored textures again; on, the size stops
    // following the texture (and the earlier ignore-size comes back when it is switched off).
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }

    void setTitleText(const std::string& text);
    const std::string getTitleText() const;
    // Shown through the title's displayed colour; the title's own colour stays white.
    void setTitleColor(const _gxColorRGB& color);
    const _gxColorRGB& getTitleColor() const { return m_titleColor; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const char* fontName);
    const char* getTitleFontName() const;

    // Pressing scales the pressed texture up by 0.1 and releasing scales the normal texture
    // back, each in 0.05 s; only with a pressed texture.
    void setPressedActionEnabled(bool enabled) { m_bPressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return m_bPressedActionEnabled; }

    const std::string& getNormalFileName() const { return m_normalFileName; }
    const std::string& getPressedFileName() const { return m_clickedFileName; }
    const std::string& getDisabledFileName() const { return m_disabledFileName; }
    int getNormalResourceType() const { return m_normalTexType; }
    int getPressedResourceType() const { return m_pressedTexType; }
    int getDisabledResourceType() const { return m_disabledTexType; }
    GXNode* getNormalRenderer() const { return m_pButtonNormalRenderer; }
    GXNode* getPressedRenderer() const { return m_pButtonClickedRenderer; }
    GXNode* getDisabledRenderer() const { return m_pButtonDisableRenderer; }
    GXLabelTTF* getTitleRenderer() const { return m_pTitleRenderer; }

    // The anchor also goes to the three textures; the title stays in the middle.
    void setAnchorPoint(const GXPoint& anchor) override;
    // The normal texture's size.
    const GXSize& getContentSize() override;
    // Refused (ignore on) in nine-slice mode.
    void setIgnoreSize(bool ignore) override;
    // The texture of the current look: disabled, pressed, normal, or none.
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
    enum class State { Normal, Pressed, Disabled };
    void loadTexture(State state, const char* file, int resourceType);
    void fitRenderer(State state);
    GXNode*& rendererOf(State state);
    void addTextureRenderers();
    // The scales, made negative on a flipped axis in nine-slice mode.
    void scaleRenderer(GXNode* renderer, float x, float y);
    void runScaleTo(GXNode* renderer, float x, float y);

    GXNode* m_pButtonNormalRenderer = nullptr;
    GXNode* m_pButtonClickedRenderer = nullptr;
    GXNode* m_pButtonDisableRenderer = nullptr;
    GXLabelTTF* m_pTitleRenderer = nullptr;
    std::string m_normalFileName;
    std::string m_clickedFileName;
    std::string m_disabledFileName;
    bool m_bPrevIgnoreSize = true;
    bool m_bScale9Enabled = false;
    GXRect m_capInsetsNormal;
    GXRect m_capInsetsPressed;
    GXRect m_capInsetsDisabled;
    int m_normalTexType = 0;
    int m_pressedTexType = 0;
    int m_disabledTexType = 0;
    GXSize m_normalTextureSize;
    GXSize m_pressedTextureSize;
    GXSize m_disabledTextureSize;
    bool m_bPressedActionEnabled = false;
    _gxColorRGB m_titleColor = gxWHITE;
    float m_fNormalTextureScaleXInSize = 1.0f;
    float m_fNormalTextureScaleYInSize = 1.0f;
    float m_fPressedTextureScaleXInSize = 1.0f;
    float m_fPressedTextureScaleYInSize = 1.0f;
    bool m_bNormalTextureLoaded = false;
    bool m_bPressedTextureLoaded = false;
    bool m_bDisabledTextureLoaded = false;
};

}  // namespace gx::ui
