#pragma once
// A two-state box: a background (swapped for the selected background while pressed), a cross
// shown while selected, and disabled versions of the background and the cross. A completed
// tap toggles the selection and tells the selection listener. The five sprites are plain node
// children at z −1, tag −1, later ones drawn above earlier ones. Main thread only.

#include "studio/gui/Widget.h"

#include <array>
#include <string>

namespace gx {
class GXSprite;
}

namespace gx::ui {

enum CheckBoxEventType {
    CHECKBOX_STATE_EVENT_SELECTED = 0,
    CHECKBOX_STATE_EVENT_UNSELECTED = 1,
};

// A member handler of the selection listener: (sender check box, event).
using SEL_SelectedStateEvent = void (GXObject::*)(GXObject*, CheckBoxEventType);
#define checkboxselectedeventselector(_SELECTOR) static_cast<::gx::ui::SEL_SelectedStateEvent>(&_SELECTOR)

class CheckBox : public Widget {
public:
    CheckBox() = default;
    ~CheckBox() override = default;

    // Autoreleased new box, unselected, touch on; null when init fails.
    static CheckBox* create();
    bool init() override;

    // Resource type 0: an image file; 1: a sprite-frame name; any other type loads nothing.
    // A null or empty name leaves that texture as it is.
    void loadTextures(const char* backGround, const char* backGroundSelected, const char* cross,
                      const char* backGroundDisabled, const char* frontCrossDisabled, int resourceType = 0);
    void loadTextureBackGround(const char* file, int resourceType = 0);
    void loadTextureBackGroundSelected(const char* file, int resourceType = 0);
    void loadTextureFrontCross(const char* file, int resourceType = 0);
    void loadTextureBackGroundDisabled(const char* file, int resourceType = 0);
    void loadTextureFrontCrossDisabled(const char* file, int resourceType = 0);

    // Shows or hides the cross; no listener call.
    void setSelectedState(bool selected);
    bool getSelectedState() const { return m_bIsSelected; }
    // The listener gets (this, event) on each toggle by touch; the target is not retained. A
    // null target or handler removes it.
    void addEventListenerCheckBox(GXObject* target, SEL_SelectedStateEvent selector);

    GXSprite* getBackGroundRenderer() const { return m_pBackGroundBoxRenderer; }
    GXSprite* getBackGroundSelectedRenderer() const { return m_pBackGroundSelectedBoxRenderer; }
    GXSprite* getFrontCrossRenderer() const { return m_pFrontCrossRenderer; }
    GXSprite* getBackGroundDisabledRenderer() const { return m_pBackGroundBoxDisabledRenderer; }
    GXSprite* getFrontCrossDisabledRenderer() const { return m_pFrontCrossDisabledRenderer; }

    void setAnchorPoint(const GXPoint& anchor) override;
    // The background's content size.
    const GXSize& getContentSize() override;
    // Toggles only when the finger is released on the box; no cancel event otherwise.
    void onTouchEnded(GXTouch* touch, GXEvent* event) override;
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
    void loadInto(GXSprite* sprite, std::string* name, int* type, const char* file, int resourceType);
    void fit(GXSprite* sprite);
    // The five sprites in drawing order.
    std::array<GXSprite*, 5> allRenderers() const;
    void selectedEvent();
    void unselectedEvent();

    GXSprite* m_pBackGroundBoxRenderer = nullptr;
    GXSprite* m_pBackGroundSelectedBoxRenderer = nullptr;
    GXSprite* m_pFrontCrossRenderer = nullptr;
    GXSprite* m_pBackGroundBoxDisabledRenderer = nullptr;
    GXSprite* m_pFrontCrossDisabledRenderer = nullptr;
    bool m_bIsSelected = true;
    GXObject* m_pSelectedStateEventListener = nullptr;
    SEL_SelectedStateEvent m_pfnSelectedStateEventSelector = nullptr;
    int m_eBackGroundTexType = 0;
    int m_eBackGroundSelectedTexType = 0;
    int m_eFrontCrossTexType = 0;
    int m_eBackGroundDisabledTexType = 0;
    int m_eFrontCrossDisabledTexType = 0;
    std::string m_backGroundFileName;
    std::string m_backGroundSelectedFileName;
    std::string m_frontCrossFileName;
    std::string m_backGroundDisabledFileName;
    std::string m_frontCrossDisabledFileName;
};

}  // namespace gx::ui
