/*
 * Mixes opacity and colour into a node class given as the template argument, using that class's
 * parent pointer and child array. Setters store the real value and, if the node cascades, fetch
 * the parent's displayed value and pass it to the matching update method. That method recomputes
 * this node's displayed value and recurses down the children, so a change travels from the node to
 * its descendants. Opacity and colour follow the same path but have separate flags.
 */
#pragma once
// Colour and opacity on top of any node class. The real colour and opacity are what was set;
// the displayed ones are the real ones scaled by the parent's displayed values when the parent
// cascades. A node that cascades hands its displayed values on to its coloured children.
// GXNodeRGBA and GXLayerRGBA are this mixed into GXNode and GXLayer.

#include "engine/GXArray.h"
#include "engine/GXRGBAProtocol.h"

namespace gx {

template <class Base>
class GXRGBANode : public Base, public GXRGBAProtocol {
public:
    GXRGBANode() = default;
    ~GXRGBANode() override = default;

    bool init() override {
        if (!Base::init()) return false;
        m_cDisplayedOpacity = m_cRealOpacity = 255;
        m_tDisplayedColor = m_tRealColor = gxWHITE;
        m_bCascadeOpacityEnabled = m_bCascadeColorEnabled = false;
        return true;
    }

    unsigned char getOpacity() override { return m_cRealOpacity; }
    unsigned char getDisplayedOpacity() override { return m_cDisplayedOpacity; }

    // Without cascading, the displayed value equals the real one and neither parent nor children
    // are consulted. With it, 255 stands in for a missing, uncoloured or non-cascading parent,
    // which leaves the real value unscaled.
    void setOpacity(unsigned char opacity) override {
        m_cDisplayedOpacity = m_cRealOpacity = opacity;
        if (!m_bCascadeOpacityEnabled) return;
        unsigned char parentOpacity = 255;
        auto* parent = dynamic_cast<GXRGBAProtocol*>(this->m_pParent);
        if (parent != nullptr && parent->isCascadeOpacityEnabled()) parentOpacity = parent->getDisplayedOpacity();
        updateDisplayedOpacity(parentOpacity);
    }

    void updateDisplayedOpacity(unsigned char parentOpacity) override {
        // Dividing by 255.0 keeps the result within 0..255, and the cast drops the fraction: real
        // 200 under parent 128 gives 100.39, stored as 100.
        m_cDisplayedOpacity = static_cast<unsigned char>(m_cRealOpacity * parentOpacity / 255.0);
        if (!m_bCascadeOpacityEnabled || this->m_pChildren == nullptr) return;
        for (GXObject* object : *this->m_pChildren) {
            // A child without the protocol is skipped, and the walk does not look at that child's
            // own children.
            if (auto* item = dynamic_cast<GXRGBAProtocol*>(object)) item->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
    }

    bool isCascadeOpacityEnabled() override { return m_bCascadeOpacityEnabled; }
    // Only stores the flag; displayed values stay as they are until the next setOpacity or
    // updateDisplayedOpacity.
    void setCascadeOpacityEnabled(bool enabled) override { m_bCascadeOpacityEnabled = enabled; }
    const _gxColorRGB& getColor() override { return m_tRealColor; }
    const _gxColorRGB& getDisplayedColor() override { return m_tDisplayedColor; }

    void setColor(const _gxColorRGB& color) override {
        m_tDisplayedColor = m_tRealColor = color;
        if (!m_bCascadeColorEnabled) return;
        _gxColorRGB parentColor = gxWHITE;
        auto* parent = dynamic_cast<GXRGBAProtocol*>(this->m_pParent);
        if (parent != nullptr && parent->isCascadeColorEnabled()) parentColor = parent->getDisplayedColor();
        updateDisplayedColor(parentColor);
    }

    // Scales each channel separately: real (255, 128, 0) under parent (128, 255, 255) displays as
    // (128, 128, 0). The children then receive this result, not the parent's colour, so the
    // factors multiply down the tree.
    void updateDisplayedColor(const _gxColorRGB& parentColor) override {
        m_tDisplayedColor.r = static_cast<unsigned char>(m_tRealColor.r * parentColor.r / 255.0);
        m_tDisplayedColor.g = static_cast<unsigned char>(m_tRealColor.g * parentColor.g / 255.0);
        m_tDisplayedColor.b = static_cast<unsigned char>(m_tRealColor.b * parentColor.b / 255.0);
        if (!m_bCascadeColorEnabled || this->m_pChildren == nullptr) return;
        for (GXObject* object : *this->m_pChildren) {
            if (auto* item = dynamic_cast<GXRGBAProtocol*>(object)) item->updateDisplayedColor(m_tDisplayedColor);
        }
    }

    bool isCascadeColorEnabled() override { return m_bCascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { m_bCascadeColorEnabled = enabled; }
    // Nothing here; isOpacityModifyRGB is false.
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    unsigned char m_cDisplayedOpacity = 255;
    unsigned char m_cRealOpacity = 255;
    _gxColorRGB m_tDisplayedColor = gxWHITE;
    _gxColorRGB m_tRealColor = gxWHITE;
    bool m_bCascadeColorEnabled = false;
    bool m_bCascadeOpacityEnabled = false;
};

}  // namespace gx
