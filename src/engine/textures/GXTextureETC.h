#pragma once
// The ETC1 (.pkm) loader. This platform uploads no ETC files: every file is refused.

#include "engine/GXObject.h"
#include "engine/platform/GXGL.h"

namespace gx {

class GXTextureETC : public GXObject {
public:
    GXTextureETC() = default;
    bool initWithFile(const char* file);
    GLuint getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }

private:
    GLuint m_uName = 0;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
};

}  // namespace gx
