#pragma once
// A text widget drawn from a character-map image. Its renderer, a UIGXLabelAtlas, is a plain
// node child at z −1, tag −1 and draws nothing until setProperties gives it a map. Flips have
// no visible effect. Main thread only.

#include "engine/label_nodes/GXLabelAtlas.h"
#include "studio/gui/NodeLabel.h"

#include <string>

namespace gx::ui {

// A character-atlas label made without a map; it draws only once it has one, and takes its
// parent's opacity as its own.
class UIGXLabelAtlas : public GXLabelAtlas {
public:
    UIGXLabelAtlas() = default;
    ~UIGXLabelAtlas() override = default;

    // An empty label with no map yet, autoreleased.
    static UIGXLabelAtlas* create();
    void draw() override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
};

class LabelAtlas : public NodeLabel {
public:
    LabelAtlas() = default;
    ~LabelAtlas() override = default;

    // Autoreleased new label; null when init fails.
    static LabelAtlas* create();

    // The map file goes through the texture cache; the first byte of `startCharMap` (read as
    // a signed byte) is the map's first character. Null texts count as empty.
    void setProperties(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                       const std::string& startCharMap);
    void setStringValue(const std::string& value);
    const char* getStringValue();
    UIGXLabelAtlas* getAtlasRenderer() const;

    std::string getDescription() const override;

    void createRenderer() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    std::string m_strStringValue;
    std::string m_strCharMapFileName;
    int m_nItemWidth = 0;
    int m_nItemHeight = 0;
    std::string m_strStartCharMap;
};

}  // namespace gx::ui
