#pragma once
// The drawing the screens' renderer does with cairo: text in the program's CJK font, rounded
// shapes, and pictures (converted once, ahead by a worker or when first drawn, and kept while
// their pixels live). Main thread only, but where said.

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Image.h"

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui::drawing {

inline constexpr double kPi = 3.141592653589793;

// Looks the program's CJK face up on a thread of its own (fontconfig's configuration and font set,
// the font file opened) and makes cairo's glyph cache there: the first text drawn then finds them
// made, if it is done by then. Any thread.
void lookUpFontsAhead();

// Selects the program's CJK face at the font's size (bold is synthesised).
void setFont(cairo_t* cr, const Font& font);

// One UTF-8 character at `i`: its code point and byte length (a broken byte counts alone).
char32_t nextCharacter(std::string_view text, size_t i, size_t& length);

// The colour to draw with, its alpha multiplied by `alpha`.
void setColor(cairo_t* cr, const Color& color, double alpha = 1);

// One line at the metrics' advances: a wide character in its own cell, a run of narrow ones
// in the cells they take together.
void showLine(cairo_t* cr, std::string_view line, const Font& font, double x, double top);

// Lines of text in `rect`, aligned; vertically centred or from the top.
void drawLines(cairo_t* cr, const std::vector<std::string>& lines, const Font& font, const Color& color,
               const Rect& rect, TextAlignment alignment, bool centreVertically);

// Where drawLines puts the glyphs of `lines` (each line's box, the glyphs a little beyond it).
Rect linesBox(const std::vector<std::string>& lines, const Font& font, const Rect& rect, TextAlignment alignment,
              bool centreVertically);

// A rectangle with rounded corners: its path; filled; outlined with a line of `width`.
void roundedRect(cairo_t* cr, const Rect& r, double radius);
void fillRounded(cairo_t* cr, const Rect& r, double radius, const Color& color);
void strokeRounded(cairo_t* cr, const Rect& r, double radius, const Color& color, double width);

// A disc, filled and, when `outline` is given, outlined.
void circle(cairo_t* cr, Point centre, double radius, const Color& fill, const std::optional<Color>& outline = {});

// The surface of an image's pixels, converted once while the pixels live: a screen draws the
// same pictures again and again. The surfaces of pixels that went are let go when the next
// picture is converted. The caller releases its reference. Main thread only.
cairo_surface_t* surfaceOf(const std::shared_ptr<const Image::Pixels>& pixels);

// Converts `pixels` on the calling thread into the surface surfaceOf() would make of them, and keeps it for
// surfaceOf() to take, while the pixels live: a worker that decoded a picture the screens will draw makes it ready
// for drawing too, and the main thread's first drawing of it finds it converted. Pictures of at most
// kMostPreparedBytes, kPreparedBytes of them together (the rest is converted when first drawn). Any thread.
inline constexpr size_t kMostPreparedBytes = 1u << 20;
inline constexpr size_t kPreparedBytes = 40u << 20;
void prepareSurface(const std::shared_ptr<const Image::Pixels>& pixels);
// The bytes of the prepared surfaces not taken yet, whose pixels live. Any thread.
size_t preparedSurfacesBytes();

// The names of the pictures the last render drew as crossed boxes (main thread only).
std::vector<std::string>& unresolved();

// What an image that resolves to no picture shows: a crossed box.
void drawPlaceholder(cairo_t* cr, const Rect& r, const std::string& name);

// The image stretched into `r`; a resizable image keeps its caps unstretched. A still picture (not a video's frame,
// each drawn once) drawn scaled again at rest is copied from the first scaling.
void drawImage(cairo_t* cr, const Image& image, const Rect& r, bool still = true);

// Whether `cr` draws turned: its user space rotated off the device's pixel grid.
bool turned(cairo_t* cr);

// `r` (user space of `cr`) in its device's pixels: the box around it, whole pixels.
Rect deviceBox(cairo_t* cr, const Rect& r);

// While `boxes` is attached to `cr`, a picture drawn into it turned (its transform rotates it off the pixel grid) is
// sampled at the nearest pixel instead of filtered: a fraction of the cost, for a frame of a turn in motion. The
// boxes so drawn (device pixels of the surface drawn into) are added to `boxes`, for drawing them again filtered.
// Null detaches it; nothing is attached to a new context.
void setRoughTurns(cairo_t* cr, std::vector<Rect>* boxes);
std::vector<Rect>* roughTurns(cairo_t* cr);

}  // namespace platform::ui::drawing
