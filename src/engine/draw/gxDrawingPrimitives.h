#pragma once
// Untextured shapes drawn at once, inside some node's draw(), with the uniform-colour
// program under the current model-view matrix. Points are used in place (not copied).

#include "engine/GXGeometry.h"
#include "engine/GXTypes.h"

namespace gx {

// Fills the axis-aligned rectangle between two corners.
void drawSolidRect(GXPoint origin, GXPoint destination, gxColor4F color);
// Fills a convex polygon (as a triangle fan); fewer than 3 points draw nothing.
void drawSolidPoly(const GXPoint* points, unsigned int numberOfPoints, gxColor4F color);
// Outlines a polygon in the drawing colour (opaque white); fewer than 2 points draw nothing.
void drawPoly(const GXPoint* points, unsigned int numberOfPoints, bool closePolygon);
// Drops the program the primitives hold; the next primitive takes it again.
void freeDrawingPrimitives();

}  // namespace gx
