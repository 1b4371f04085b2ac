/*
 * Keeps four corner positions and four corner colours as plain arrays and draws them as one
 * rectangle. Size changes rewrite the positions in setContentSize; colour and opacity changes go
 * to the base first and then through updateColor into the colours. Because updateColor is virtual,
 * a subclass can shade the corners differently and reuse the rest, including draw.
 */
#include "engine/layers_scenes/GXLayerColor.h"

#include "engine/GXDirector.h"
#include "engine/GXDrawCallCount.h"
#include "engine/platform/GXGL.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"

namespace gx {

GXLayerColor::GXLayerColor() : m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA} {}

GXLayerColor* GXLayerColor::create() {
    return gxCreateWith(new GXLayerColor(), [](GXLayerColor* layer) { return layer->init(); });
}

bool GXLayerColor::init() {
    const GXSize winSize = GXDirector::sharedDirector()->getWinSize();
    return initWithColor(gxColor4B{0, 0, 0, 0}, winSize.width, winSize.height);
}

bool GXLayerColor::initWithColor(const gxColor4B& color, float width, float height) {
    if (!GXLayer::init()) return true;
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    // Real and displayed values are set together and directly, so the updateColor call below
    // already finds them. It runs a subclass's override if there is one, whose own fields must be
    // ready by now.
    m_tDisplayedColor.r = m_tRealColor.r = color.r;
    m_tDisplayedColor.g = m_tRealColor.g = color.g;
    m_tDisplayedColor.b = m_tRealColor.b = color.b;
    m_cDisplayedOpacity = m_cRealOpacity = color.a;
    for (gxVertex2F& vertex : m_pSquareVertices) vertex = gxVertex2F{0.0f, 0.0f};
    updateColor();
    // Replaces the window size that GXLayer::init set, and with it the vertices.
    setContentSize(GXSize(width, height));
    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor));
    return true;
}

bool GXLayerColor::initWithColor(const gxColor4B& color) {
    const GXSize winSize = GXDirector::sharedDirector()->getWinSize();
    initWithColor(color, winSize.width, winSize.height);
    return true;
}

void GXLayerColor::setContentSize(const GXSize& size) {
    m_pSquareVertices[0] = gxVertex2F{0.0f, 0.0f};
    m_pSquareVertices[1] = gxVertex2F{size.width, 0.0f};
    m_pSquareVertices[2] = gxVertex2F{0.0f, size.height};
    m_pSquareVertices[3] = gxVertex2F{size.width, size.height};
    GXLayerRGBA::setContentSize(size);
}

void GXLayerColor::updateColor() {
    for (gxColor4F& colour : m_pSquareColors) {
        // Maps bytes to 0 to 1, so 255 gives 1.0 and 51 gives 0.2. Colour is not multiplied by
        // alpha, which suits the GL_SRC_ALPHA blend set in initWithColor.
        colour.r = m_tDisplayedColor.r / 255.0f;
        colour.g = m_tDisplayedColor.g / 255.0f;
        colour.b = m_tDisplayedColor.b / 255.0f;
        colour.a = m_cDisplayedOpacity / 255.0f;
    }
}

void GXLayerColor::setColor(const _gxColorRGB& color) {
    // The base call has to come first: updateColor reads the displayed colour that it changes. The
    // same holds for setOpacity.
    GXLayerRGBA::setColor(color);
    updateColor();
}

void GXLayerColor::setOpacity(unsigned char opacity) {
    GXLayerRGBA::setOpacity(opacity);
    updateColor();
}

_gxBlendFunc GXLayerColor::getBlendFunc() { return m_tBlendFunc; }
void GXLayerColor::setBlendFunc(_gxBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }

void GXLayerColor::draw() {
    GXGLProgram* program = getShaderProgram();
    // Without a shader, as before initWithColor has run, nothing is drawn.
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    enableCachedVertexAttribs(kVertexAttribFlag_Position | kVertexAttribFlag_Color);
    // Client-side arrays: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The pointer refers to the member array itself, and stride 0 means the entries are tightly
    // packed. GL reads both arrays during glDrawArrays.
    glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);
    setCachedBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // The strip makes two triangles from corners 0, 1, 2 and 1, 2, 3, which together cover the
    // rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GX_INCREMENT_GL_DRAWS(1);
}

}  // namespace gx
