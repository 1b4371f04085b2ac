#pragma once
// How a laid-out page reaches the picture: the view renderer draws text runs in its CJK font at
// the fixed text metric's advances, and pictures with its image drawing (a picture that does
// not resolve is its crossed box).

#include "platform/ui/text/Font.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Image.h"

#include <string_view>

typedef struct _cairo cairo_t;

namespace platform::ui {

class PagePainter {
public:
    virtual ~PagePainter() = default;
    // One run of text whose line box (1.2 × the font size high) starts at `topLeft`.
    virtual void drawText(cairo_t* cr, std::string_view text, const Font& font, const Color& color, Point topLeft) = 0;
    // A picture stretched into `rect`.
    virtual void drawImage(cairo_t* cr, const Image& image, const Rect& rect) = 0;
};

}  // namespace platform::ui
