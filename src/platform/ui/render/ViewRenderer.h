#pragma once
// Draws the headless view tree into a picture, as the phone's platform draws its views, with
// Cairo: geometry and transforms, background colours and pattern images, alpha and hidden,
// clipping, corner radius, borders and shadows; images with their stretch caps; the texts of
// labels, buttons, text fields and text views in the CJK font the engine uses, placed by the
// one fixed text metric (TextMetrics), so that pictures agree with measured sizes; switches,
// sliders, segmented and page controls, progress views and activity indicators in a plain
// flat style; web views as their pages laid out by litehtml; alerts, action sheets, toasts and progress
// indicators as boxes; and what a view draws for itself (View::drawnContent: a bar's image, a
// video view's frame). An image name that resolves to no picture draws a crossed box.
//
// Over the windows below the status bar's level it draws the phone's status bar (unless the
// application hides it): the time of day, the signal and the battery; a navigation bar right
// below it reaches up behind it. Rendering is deterministic: the same tree, status bar and
// minute of the program's clock give the same bytes. Main thread only.

#include "platform/ui/views/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

class View;

class ViewRenderer {
public:
    // `view` and its subtree in the view's own coordinates (its bounds), at `scale` pixels per
    // point (0: the main screen's), transparent where nothing is drawn. Lays the subtree out
    // first, as the phone does before drawing.
    static std::shared_ptr<Image> renderView(View& view, double scale = 0);
    // Every visible window of the application, lowest level first, on a black screen of the
    // main screen's size and scale.
    static std::shared_ptr<Image> renderScreen();
    // The same screen drawn now, and a call that makes renderScreen's picture of it later, on any
    // thread (turning Cairo's pixels into the picture's takes as long as a quick drawing: a
    // recorder does it off the main thread). Null when nothing could be drawn.
    static std::function<std::shared_ptr<Image>()> drawScreenForLater();
    // Every visible window, lowest level first, drawn into `cr` (in points: the caller scales
    // it and may clip it to the part to redraw) over black. A view whose drawing falls outside
    // the clip is not drawn at all, and a translucent view is composed over its own part of the
    // clip only.
    //
    // Given `roughTurns` (a window drawing a frame of an animation in motion), what is drawn turned (a rotated view
    // and its subviews) is drawn at a fraction of the cost: the view drawn upright into a picture of its own, which is
    // turned into place sampled at its nearest pixels; pictures turned on their own are sampled so too. The boxes so
    // drawn (device pixels of what was drawn into) are added to `roughTurns`, for drawing them again as at rest once
    // the motion has stopped. Every picture the program makes of its screens is drawn at rest.
    static void drawScreen(cairo_t* cr, std::vector<Rect>* roughTurns = nullptr);
    // A translucent view (one fading in or out) is drawn into a screen-sized picture of its own, then composed at its
    // alpha, and a turned view drawn roughly into an upright one; the room for them is kept from one drawing to the
    // next. Makes that room ready now, by a worker, ahead of the first such view (a window calls it as it opens); else
    // the first drawing makes it. `whenReady` runs on the worker once the translucent views' room is there (at once if
    // it is there already).
    static void prepareTranslucentViews(std::function<void()> whenReady = {});
    // The names of the pictures the last render drew as crossed boxes, once per box.
    static const std::vector<std::string>& unresolvedPictures();

    // Layers: views whose pictures change every frame on their own (the engine's GL view). Each
    // hands its picture over as a Cairo surface (premultiplied ARGB32 covering the view's bounds,
    // borrowed for the drawing; null: nothing to draw), drawn in place of its drawn content. A
    // host that keeps the screen's picture (the desktop window) keeps the screen without its
    // layers apart and draws the layers over it, so that a layer's new picture does not make it
    // draw the screen under it again. Main thread.
    using LayerPicture = std::function<cairo_surface_t*()>;
    // `view` is a layer while registered; an empty `picture` takes it off.
    static void setLayer(const View& view, LayerPicture picture);
    static bool isLayer(const View& view);
    // A layer calls it when its picture is new; layerChanges() counts the calls.
    static void layerChanged();
    static uint64_t layerChanges();
    // The boxes of the layers shown now (screen points).
    static std::vector<Rect> layerBoxes();
    // drawScreen without the layers (the screen under them); the layers alone, at their places,
    // over what `cr` holds. The windows above the highest window holding a layer (the alerts')
    // are not under the layers: drawLayers draws them over the layers.
    static void drawScreenUnderLayers(cairo_t* cr, std::vector<Rect>* roughTurns = nullptr);
    static void drawLayers(cairo_t* cr);
    // Whether a window shows above the layers now (its views are then no part of the screen
    // under them).
    static bool windowsOverLayers();

    // The status bar's height in points, and what it shows now ("" when hidden): a change of
    // the text means the band needs drawing again.
    static constexpr double kStatusBarHeight = 20;
    static std::string statusBarState();
};

}  // namespace platform::ui
