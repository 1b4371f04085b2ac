#pragma once
// Shows one image: a plain sprite, or in nine-slice mode a nine-slice sprite stretched to the
// widget size. The renderer is a plain node child at z −1, tag −1. Main thread only.

#include "studio/gui/Widget.h"

#include <string>

namespace gx::ui {

class ImageView : public Widget {
public:
    ImageView() = default;
    ~ImageView() override = default;

    // Autoreleased new image view; null when init fails.
    static ImageView* create();

    // Resource type 0: an image file; 1: a sprite-frame name; any other type loads nothing.
    // A null or empty name does nothing. In nine-slice mode the stored insets are applied.
    void loadTexture(const char* fileName, int resourceType = 0);
    // Rebuilds the renderer and loads the stored image again; on, the size stops following
    // the image (and the earlier ignore-size comes back when it is switched off).
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    // Stored always; passed to the renderer in nine-slice mode.
    void setCapInsets(const GXRect& capInsets);
    const GXRect& getCapInsets() const { return m_capInsets; }
    const std::string& getFileName() const { return m_textureFile; }
    int getResourceType() const { return m_imageTexType; }

    void setAnchorPoint(const GXPoint& anchor) override;
    // The image's size.
    const GXSize& getContentSize() override;
    // Refused (ignore on) in nine-slice mode.
    void setIgnoreSize(bool ignore) override;
    GXNode* getRendererNode() override;
    std::string getDescription() const override;

    void onSizeChanged() override;
    void createRenderer() override;
    void applyColorToRenderer() override;
    void applyOpacityToRenderer() override;
    void applyColorAndOpacityToRenderer() override;
    void applyFlipX() override;
    void applyFlipY() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    void imageTextureScaleChangedWithSize();

    bool m_bScale9Enabled = false;
    bool m_bPrevIgnoreSize = true;
    GXRect m_capInsets;
    GXNode* m_pImageRenderer = nullptr;
    std::string m_textureFile;
    int m_imageTexType = 0;
    GXSize m_imageTextureSize;
};

}  // namespace gx::ui
