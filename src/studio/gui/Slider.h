#pragma once
// A horizontal slider: a bar, a progress bar covering the bar from its left end up to the
// percent, and a ball (normal, pressed and disabled looks) at the percent. Touching or
// dragging sets the percent and reports every change to the slider listener. Bar and
// progress bar can be nine-slice sprites. The widget's node-space origin is the middle of
// the bar. Main thread only.

#include "studio/gui/Widget.h"

namespace gx {
class GXSprite;
}

namespace gx::ui {

enum SliderEventType {
    SLIDER_PERCENTCHANGED = 0,
};

// A member handler of the listener object: (sender slider, event).
using SEL_SlidPercentChangedEvent = void (GXObject::*)(GXObject*, SliderEventType);
#define sliderpercentchangedselector(_SELECTOR) static_cast<::gx::ui::SEL_SlidPercentChangedEvent>(&_SELECTOR)

class Slider : public Widget {
public:
    Slider() = default;
    ~Slider() override = default;

    static Slider* create();
    // The base's init, then touch enabled.
    bool init() override;

    // Resource type 0 an image file, 1 a sprite-frame name; null or empty does nothing.
    void loadBarTexture(const char* fileName, int resourceType = 0);
    void loadProgressBarTexture(const char* fileName, int resourceType = 0);
    void loadBallTextureNormal(const char* normal, int resourceType = 0);
    void loadBallTexturePressed(const char* pressed, int resourceType = 0);
    void loadBallTextureDisabled(const char* disabled, int resourceType = 0);
    void loadBallTextures(const char* normal, const char* pressed, const char* disabled, int resourceType = 0);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    void setCapInsetsBarRenderer(const GXRect& capInsets);
    void setCapInsetsProgressBarRenderer(const GXRect& capInsets);
    const GXRect& getCapInsetsBarRenderer() const { return m_capInsetsBarRenderer; }
    const GXRect& getCapInsetsProgressBarRenderer() const { return m_capInsetsProgressBarRenderer; }

    // Clamped to 0..100; places the ball and cuts or resizes the progress bar.
    void setPercent(int percent);
    int getPercent() const { return m_nPercent; }
    float getBarLength() const { return m_fBarLength; }

    // The listener gets (this, event 0) on every percent change from a touch; the target is
    // not retained. A null target or handler removes the listener.
    void addEventListenerSlider(GXObject* target, SEL_SlidPercentChangedEvent selector);

    // Read access to the renderers.
    GXNode* getBarRenderer() const { return m_pBarRenderer; }
    GXNode* getProgressBarRenderer() const { return m_pProgressBarRenderer; }
    GXNode* getSlidBallRenderer() const { return m_pSlidBallRenderer; }
    GXSprite* getSlidBallNormalRenderer() const { return m_pSlidBallNormalRenderer; }
    GXSprite* getSlidBallPressedRenderer() const { return m_pSlidBallPressedRenderer; }
    GXSprite* getSlidBallDisabledRenderer() const { return m_pSlidBallDisabledRenderer; }

    bool onTouchBegan(GXTouch* touch, GXEvent* event) override;
    void onTouchMoved(GXTouch* touch, GXEvent* event) override;
    void onTouchEnded(GXTouch* touch, GXEvent* event) override;
    void onTouchCancelled(GXTouch* touch, GXEvent* event) override;

    // The bar's content size.
    const GXSize& getContentSize() override;
    // Ignoring is refused in nine-slice mode.
    void setIgnoreSize(bool ignore) override;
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
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    // The percent for a point in the widget's node space; -1 while the bar has no length.
    int percentAt(float x) const;
    void percentChangedEvent();

    GXNode* m_pBarRenderer = nullptr;
    GXNode* m_pProgressBarRenderer = nullptr;
    GXSize m_progressBarTextureSize;
    GXSprite* m_pSlidBallNormalRenderer = nullptr;
    GXSprite* m_pSlidBallPressedRenderer = nullptr;
    GXSprite* m_pSlidBallDisabledRenderer = nullptr;
    GXNode* m_pSlidBallRenderer = nullptr;
    float m_fBarLength = 0.0f;
    int m_nPercent = 0;
    bool m_bScale9Enabled = false;
    bool m_bPrevIgnoreSize = true;
    std::string m_strTextureFile;
    std::string m_strProgressBarTextureFile;
    std::string m_strSlidBallNormalTextureFile;
    std::string m_strSlidBallPressedTextureFile;
    std::string m_strSlidBallDisabledTextureFile;
    GXRect m_capInsetsBarRenderer;
    GXRect m_capInsetsProgressBarRenderer;
    GXObject* m_pSliderEventListener = nullptr;
    SEL_SlidPercentChangedEvent m_pfnSliderEventSelector = nullptr;
    int m_eBarTexType = 0;
    int m_eProgressBarTexType = 0;
    int m_eBallNTexType = 0;
    int m_eBallPTexType = 0;
    int m_eBallDTexType = 0;
};

}  // namespace gx::ui
