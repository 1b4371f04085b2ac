#pragma once
// Interfaces without data shared by the drawing nodes: a node that draws with a blend
// function, and one that draws one texture (which carries a blend function too).

#include "engine/GXTypes.h"

namespace gx {

class GXTexture2D;

class GXBlendProtocol {
public:
    virtual ~GXBlendProtocol() = default;
    virtual void setBlendFunc(_gxBlendFunc blendFunc) = 0;
    virtual _gxBlendFunc getBlendFunc() = 0;
};

class GXTextureProtocol : public GXBlendProtocol {
public:
    virtual GXTexture2D* getTexture() = 0;
    virtual void setTexture(GXTexture2D* texture) = 0;
};

}  // namespace gx
