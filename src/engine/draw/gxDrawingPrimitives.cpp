/*
 * Draws points straight from the caller's memory, with one GL call per shape. The public functions
 * check the point count and choose the GL mode, then go through drawArrays, which fetches the
 * shared program on first use. The program and its uniform locations live in file-level state
 * until freeDrawingPrimitives, registered as a cache purge, drops them.
 */
#include "engine/draw/gxDrawingPrimitives.h"

#include "engine/GXDirector.h"
#include "engine/GXDrawCallCount.h"
#include "engine/GXMacros.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"

namespace gx {

namespace {

bool s_initialized = false;
GXGLProgram* s_shader = nullptr;
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
gxColor4F s_color{1.0f, 1.0f, 1.0f, 1.0f};
GLfloat s_pointSize = 1.0f;

bool lazyInit() {
    if (s_initialized) return true;
    s_shader = GXShaderCache::sharedShaderCache()->programForKey(kShader_Position_uColor);
    // s_initialized is still false here, so a failed lookup is tried again on the next draw.
    if (s_shader == nullptr) return false;
    s_shader->retain();
    s_colorLocation = glGetUniformLocation(s_shader->getProgram(), "u_color");
    s_pointSizeLocation = glGetUniformLocation(s_shader->getProgram(), "u_pointSize");
    s_initialized = true;
    GXDirector::registerCachePurge(&freeDrawingPrimitives);
    return true;
}

void drawArrays(GLenum mode, const GXPoint* points, unsigned int count, const gxColor4F& color) {
    if (!lazyInit()) return;
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformFloat4v(s_colorLocation, &color.r, 1);
    enableCachedVertexAttribs(kVertexAttribFlag_Position);
    static_assert(sizeof(GXPoint) == 2 * sizeof(GLfloat), "points are passed to GL as they are");
    // Needs no buffer bound to GL_ARRAY_BUFFER, or the address would count as an offset. GL reads
    // the points during glDrawArrays, so a local array such as the one in drawSolidRect will do.
    glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    GX_INCREMENT_GL_DRAWS(1);
}

}  // namespace

void drawSolidPoly(const GXPoint* points, unsigned int numberOfPoints, gxColor4F color) {
    if (points == nullptr || numberOfPoints < 3) return;
    drawArrays(GL_TRIANGLE_FAN, points, numberOfPoints, color);
}

void drawSolidRect(GXPoint origin, GXPoint destination, gxColor4F color) {
    // The corners go round the rim, as the fan needs: (0, 0) and (4, 2) give (0, 0), (4, 0), (4,
    // 2), (0, 2).
    const GXPoint vertices[] = {origin, GXPoint(destination.x, origin.y), destination,
                                GXPoint(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void drawPoly(const GXPoint* points, unsigned int numberOfPoints, bool closePolygon) {
    if (points == nullptr || numberOfPoints < 2) return;
    (void)s_pointSize;
    (void)s_pointSizeLocation;
    drawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, points, numberOfPoints, s_color);
}

void freeDrawingPrimitives() {
    GX_SAFE_RELEASE_NULL(s_shader);
    s_colorLocation = -1;
    s_pointSizeLocation = -1;
    s_initialized = false;
}

}  // namespace gx
