#pragma once
// A label that draws each byte of its text as one cell of a character-map image: cell 0 is
// the map's first character, the cells run left to right, then row by row. Used for
// counters and the director's statistics. Main thread only.

#include "engine/label_nodes/GXAtlasNode.h"
#include "engine/label_nodes/GXLabelProtocol.h"

#include <string>

namespace gx {

class GXLabelAtlas : public GXAtlasNode, public GXLabelProtocol {
public:
    GXLabelAtlas() = default;
    ~GXLabelAtlas() override = default;

    // Autoreleased labels; null when the map cannot be loaded or the cell size is zero.
    static GXLabelAtlas* create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    static GXLabelAtlas* create(const char* string, GXTexture2D* texture, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);

    // The map is loaded through the texture cache. A null text is the empty text.
    bool initWithString(const char* string, const char* charMapFile, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    bool initWithString(const char* string, GXTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);

    void updateAtlasValues() override;
    void setString(const char* label) override;
    const char* getString() override { return m_sString.c_str(); }

protected:
    std::string m_sString;
    unsigned int m_uMapStartChar = 0;
};

}  // namespace gx
