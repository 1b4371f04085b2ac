// Views drawn to pictures: the pixels read back at chosen points.
#include "UiTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/render/CairoDrawing.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/web/WebView.h"

#include <cairo.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace platform::ui;

namespace {

class ViewRendererTest : public UiTest {
protected:
    // A white root of `size` points.
    static std::shared_ptr<View> root(Size size = {100, 100}) {
        auto view = View::make({0, 0, size.width, size.height});
        view->setBackgroundColor(Color::whiteColor());
        return view;
    }
    static bool near(Rgba p, Rgba q, int tolerance = 2) {
        return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
               std::abs(p.b - q.b) <= tolerance && std::abs(p.a - q.a) <= tolerance;
    }
    static bool dark(Rgba p) { return p.r < 128 && p.g < 128 && p.b < 128; }
    // 70 × 70 pixels of fine detail, no two neighbours alike, its ten left columns half transparent.
    static Image::Pixels detailPixels() {
        Image::Pixels detail;
        detail.width = 70;
        detail.height = 70;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x)
                detail.data.push_back(Rgba{static_cast<uint8_t>(x * 255 / 69), static_cast<uint8_t>(y * 255 / 69),
                                           static_cast<uint8_t>((x * 7 + y * 13) % 256),
                                           static_cast<uint8_t>(x < 10 ? 128 : 255)});
        return detail;
    }
    // How many pixels of two pictures of one size differ by more than `tolerance` in a channel.
    static int differingPixels(const Image& a, const Image& b, int tolerance) {
        EXPECT_TRUE(a.hasPixels() && b.hasPixels());
        if (!a.hasPixels() || !b.hasPixels()) return -1;
        EXPECT_EQ(a.pixels()->width, b.pixels()->width);
        EXPECT_EQ(a.pixels()->height, b.pixels()->height);
        int differ = 0;
        for (int y = 0; y < a.pixels()->height; ++y)
            for (int x = 0; x < a.pixels()->width; ++x)
                differ += near(a.pixelAt(x, y), b.pixelAt(x, y), tolerance) ? 0 : 1;
        return differ;
    }
};

const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

TEST_F(ViewRendererTest, RoundedBorderedView) {
    auto tree = root();
    auto box = View::make({10, 10, 60, 40});
    box->setBackgroundColor(Color::redColor());
    box->setCornerRadius(10);
    box->setBorderWidth(2);
    box->setBorderColor(Color::blueColor());
    tree->addSubview(box);

    const auto picture = ViewRenderer::renderView(*tree);
    ASSERT_EQ(picture->pixels()->width, 200) << "the screen's scale 2";
    ASSERT_EQ(picture->pixels()->height, 200);
    const auto at = [&](double x, double y) {
        return picture->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    };
    EXPECT_EQ(at(10.5, 10.5), kWhite) << "inside the rounded corner";
    EXPECT_EQ(at(40, 11), kBlue) << "on the border";
    EXPECT_EQ(at(69, 30), kBlue) << "on the right border";
    EXPECT_EQ(at(40, 30), kRed);
    EXPECT_EQ(at(80, 30), kWhite);
    EXPECT_EQ(at(5, 5), kWhite);
}

TEST_F(ViewRendererTest, StretchableCapsStayUnstretched) {
    // 10 × 4 pixels: 3 green, 4 red, 3 blue columns; caps of 3 on either side.
    Image::Pixels pixels;
    pixels.width = 10;
    pixels.height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) pixels.data.push_back(x < 3 ? kGreen : x < 7 ? kRed : kBlue);
    }
    const auto capped = Image::imageWithPixels(pixels, 1, "capped.png")->resizableImageWithCapInsets({0, 3, 0, 3});
    auto tree = root({50, 10});
    auto view = ImageView::make({0, 0, 50, 10});
    view->setImage(capped);
    tree->addSubview(view);

    const auto one = ViewRenderer::renderView(*tree, 1);
    for (int x : {0, 2}) EXPECT_EQ(one->pixelAt(x, 5), kGreen) << x;
    for (int x : {3, 25, 46}) EXPECT_EQ(one->pixelAt(x, 5), kRed) << x;
    for (int x : {47, 49}) EXPECT_EQ(one->pixelAt(x, 5), kBlue) << x;

    // At scale 2 the caps are 3 points: 6 pixels.
    const auto two = ViewRenderer::renderView(*tree);
    EXPECT_EQ(two->pixelAt(5, 10), kGreen);
    EXPECT_EQ(two->pixelAt(7, 10), kRed);
    EXPECT_EQ(two->pixelAt(94, 10), kBlue);
}

// A picture drawn scaled at rest is scaled once and copied when it is drawn again: every drawing shows the same pixels
// (shrunk, enlarged, a stretched picture's pieces, and one between whole pixels, which is never copied), and a picture
// whose surface takes new pixels shows the new ones.
TEST_F(ViewRendererTest, APictureDrawnScaledAgainShowsTheSamePixels) {
    const auto picture = Image::imageWithPixels(detailPixels(), 1);
    auto tree = root({200, 100});
    const auto show = [&](Rect frame, std::shared_ptr<Image> image) {
        auto view = ImageView::make(frame);
        view->setImage(std::move(image));
        tree->addSubview(view);
    };
    show({5, 5, 50, 50}, picture);       // 70 pixels shrunk to 100
    show({60, 5, 60, 60}, picture);      // enlarged to 120
    show({155, 5.25, 40, 40}, picture);  // between whole pixels
    show({5, 60, 50, 30}, picture->resizableImageWithCapInsets({10, 10, 10, 10}));
    const auto first = ViewRenderer::renderView(*tree, 2);
    // Between whole pixels the picture's top row covers half of pixel row 10: a blend, not moved onto a whole pixel.
    EXPECT_GT(first->pixelAt(350, 10).g, 100);
    EXPECT_LT(first->pixelAt(350, 10).g, 200);
    for (int drawing = 2; drawing <= 3; ++drawing) {
        SCOPED_TRACE(drawing);
        EXPECT_EQ(differingPixels(*ViewRenderer::renderView(*tree, 2), *first, 0), 0);
    }

    // New pixels of the same size take the surface of those gone: their copies go with the old pixels.
    const auto solid = [](Rgba colour) {
        Image::Pixels pixels;
        pixels.width = pixels.height = 16;
        pixels.data.assign(16 * 16, colour);
        return Image::imageWithPixels(std::move(pixels), 1);
    };
    auto single = root({40, 40});
    auto view = ImageView::make({0, 0, 40, 40});
    single->addSubview(view);
    view->setImage(solid(kRed));
    ViewRenderer::renderView(*single, 2);
    EXPECT_EQ(ViewRenderer::renderView(*single, 2)->pixelAt(40, 40), kRed);
    view->setImage(solid(kBlue));
    EXPECT_EQ(ViewRenderer::renderView(*single, 2)->pixelAt(40, 40), kBlue);
    EXPECT_EQ(ViewRenderer::renderView(*single, 2)->pixelAt(40, 40), kBlue);
}

TEST_F(ViewRendererTest, CapsThatMeetInsideAPixelLeaveNoSeam) {
    // An opaque red picture whose caps fill it whole (a chat bubble's), drawn lower than its caps
    // so that they shrink and meet between two pixels: every pixel down its middle stays red.
    Image::Pixels pixels;
    pixels.width = 20;
    pixels.height = 39;
    pixels.data.assign(20 * 39, kRed);
    const auto bubble = Image::imageWithPixels(pixels, 1, "bubble.png")->resizableImageWithCapInsets({14, 5, 25, 5});
    auto tree = root({20, 40});
    auto view = ImageView::make({0, 0.5, 20, 38});
    view->setImage(bubble);
    tree->addSubview(view);
    for (double scale : {1.0, 2.0}) {
        const auto picture = ViewRenderer::renderView(*tree, scale);
        for (int y = static_cast<int>(2 * scale); y < static_cast<int>(37 * scale); ++y)
            ASSERT_EQ(picture->pixelAt(static_cast<int>(10 * scale), y), kRed) << "scale " << scale << ", row " << y;
    }
}

TEST_F(ViewRendererTest, CentredCjkLabelInksInsideItsMeasuredBox) {
    auto tree = root({100, 40});
    auto label = Label::make({0, 0, 100, 40});
    label->setText("中文");
    label->setFont(Font::systemFontOfSize(20));
    label->setTextAlignment(TextAlignment::Center);
    tree->addSubview(label);
    const auto picture = ViewRenderer::renderView(*tree, 1);
    // Two characters of 20 points, centred: x 30–70; one line of 24 points, centred: y 8–32.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (!dark(picture->pixelAt(x, y))) continue;
            (x >= 30 && x < 70 && y >= 8 && y < 32 ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    // Each character inks its own cell.
    auto inked = [&](int from, int to) {
        for (int y = 8; y < 32; ++y) {
            for (int x = from; x < to; ++x) {
                if (dark(picture->pixelAt(x, y))) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(30, 50));
    EXPECT_TRUE(inked(50, 70));
}

// A one-line label draws a text too long for it shortened to its width (with "…" at the tail),
// inking nothing past its right edge, where the next label stands.
TEST_F(ViewRendererTest, ALabelDrawsNoTextPastItsRightEdge) {
    auto tree = root({200, 40});
    auto label = Label::make({0, 0, 100, 40});
    label->setText("一二三四五六七八九十一二三");
    label->setFont(Font::systemFontOfSize(20));
    tree->addSubview(label);
    const auto picture = ViewRenderer::renderView(*tree, 1);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (dark(picture->pixelAt(x, y))) (x < 100 ? inside : outside) += 1;
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

// A toast is one dark box sized to its text: the text keeps to one line inside its margins.
TEST_F(ViewRendererTest, AToastIsOneBoxAroundItsText) {
    const auto toast = Toast::showText("帐号获取失败");
    const auto picture = ViewRenderer::renderView(*toast, 1);
    const int width = static_cast<int>(picture->size().width), height = static_cast<int>(picture->size().height);
    EXPECT_LT(height, 45) << "one line of 14 points and 10 points above and below";
    int ink = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = picture->pixelAt(x, y);
            if (p.r < 200 || p.g < 200 || p.b < 200) continue;
            ++ink;
            EXPECT_TRUE(x >= 8 && x < width - 8 && y >= 8 && y < height - 8) << x << ", " << y;
        }
    }
    EXPECT_GT(ink, 20);
    toast->dismiss();
}

// The loading box keeps its line on one row: a line wider than the box's narrowest widens it
// ("加载中，请稍后...." wrapped its last character and the dots onto a second row).
TEST_F(ViewRendererTest, TheLoadingBoxKeepsItsLineOnOneRow) {
    for (const char* text : {"正在发送...", "加载中，请稍后....", "正在登录中，请稍后...."}) {
        auto tree = root({320, 400});
        const auto hud = ProgressHUD::showHUDAddedTo(tree, true);
        hud->setLabelText(text);
        const auto picture = ViewRenderer::renderView(*tree, 1);
        // The box's middle is the view's: its line is drawn from 60 to 94 points below its top.
        int top = 400, bottom = -1, left = 320, right = -1;
        for (int y = 150 + 60; y < 150 + 94; ++y) {
            for (int x = 0; x < 320; ++x) {
                const Rgba p = picture->pixelAt(x, y);
                if (p.r < 160 || p.g < 160 || p.b < 160) continue;
                if (picture->pixelAt(x, 150 + 95).r > 160) continue;  // the white around the box
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
        ASSERT_GE(bottom, 0) << text;
        EXPECT_LT(bottom - top, 17) << text << ": one row of 14 points";
        const double wide = TextMetrics::widthOf(text, Font::boldSystemFontOfSize(14));
        EXPECT_GT(right - left, wide - 10) << text << ": the whole line shows";
    }
}

TEST_F(ViewRendererTest, ButtonDrawsItsBackgroundImageAndTitle) {
    auto tree = root({100, 40});
    auto button = Button::make({0, 0, 100, 40});
    button->setBackgroundImageForState(Image::imageWithColor(Color::greenColor(), {4, 4}), ControlStates::Normal);
    button->setTitleForState("OK", ControlStates::Normal);
    button->setTitleColorForState(Color::blackColor(), ControlStates::Normal);
    tree->addSubview(button);
    const auto picture = ViewRenderer::renderView(*tree, 1);
    EXPECT_EQ(picture->pixelAt(2, 2), kGreen);
    EXPECT_EQ(picture->pixelAt(97, 37), kGreen);
    int ink = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 35; x < 65; ++x) ink += dark(picture->pixelAt(x, y)) ? 1 : 0;
    }
    EXPECT_GT(ink, 10) << "the title in the middle";
}

TEST_F(ViewRendererTest, AlphaHiddenAndPlaceholders) {
    auto tree = root();
    auto half = View::make({0, 0, 50, 50});
    half->setBackgroundColor(Color::redColor());
    half->setAlpha(0.5);
    tree->addSubview(half);

    auto hidden = View::make({50, 0, 50, 50});
    hidden->setBackgroundColor(Color::blueColor());
    hidden->setHidden(true);
    auto inner = View::make({0, 0, 20, 20});
    inner->setBackgroundColor(Color::greenColor());
    hidden->addSubview(inner);
    tree->addSubview(hidden);

    auto missing = ImageView::make({0, 50, 40, 40});
    missing->setImage(Image::imageNamed("no-such-picture.png"));
    tree->addSubview(missing);

    const auto picture = ViewRenderer::renderView(*tree, 1);
    EXPECT_TRUE(near(picture->pixelAt(25, 25), Rgba{255, 128, 128, 255})) << "red at 0.5 over white";
    EXPECT_EQ(picture->pixelAt(60, 5), kWhite) << "a hidden view and its subtree draw nothing";
    EXPECT_EQ(picture->pixelAt(75, 25), kWhite);
    // The crossed box: red on its diagonals, grey elsewhere.
    const Rgba diagonal = picture->pixelAt(20, 70);
    EXPECT_GT(diagonal.r, 150);
    EXPECT_LT(diagonal.g, 120);
    EXPECT_TRUE(near(picture->pixelAt(20, 60), Rgba{219, 219, 219, 255}, 3));
}

// A field's placeholder shows while there is no text, typed or being composed by an input method (the
// composed text is drawn over the field by the window host): it gives way to the preedit as to typed text, and
// comes back when editing ends and drops the preedit. Composed text is only kept while editing.
// A text longer than its field stays inside it: while it is typed its end shows, where the
// caret is; once typed, its start.
TEST_F(ViewRendererTest, AFieldsLongTextStaysInsideItShowingItsEndWhileTyped) {
    auto tree = root({300, 40});
    auto field = TextField::make({0, 0, 100, 40});
    field->setFont(Font::systemFontOfSize(20));
    field->setText("一" + std::string(16, ' ') + "二");  // 200 points: 一 at its start, 二 at its end
    tree->addSubview(field);
    struct Ink {
        int start = 0, end = 0, outside = 0;
    };
    const auto ink = [&] {
        const auto picture = ViewRenderer::renderView(*tree, 1);
        Ink counted;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 300; ++x) {
                if (!dark(picture->pixelAt(x, y))) continue;
                if (x >= 100)
                    ++counted.outside;
                else if (x < 20)
                    ++counted.start;
                else if (x >= 80)
                    ++counted.end;
            }
        return counted;
    };
    ASSERT_TRUE(field->becomeFirstResponder());
    const Ink typing = ink();
    EXPECT_EQ(typing.outside, 0);
    EXPECT_EQ(typing.start, 0);
    EXPECT_GT(typing.end, 0);
    ASSERT_TRUE(field->resignFirstResponder());
    const Ink typed = ink();
    EXPECT_EQ(typed.outside, 0);
    EXPECT_GT(typed.start, 0);
    EXPECT_EQ(typed.end, 0);
}

TEST_F(ViewRendererTest, AFieldsPlaceholderGivesWayToTextBeingComposed) {
    auto tree = root({200, 40});
    auto field = TextField::make({0, 0, 200, 40});
    field->setPlaceholder("房间号/房间名(至少3字)");
    tree->addSubview(field);
    const auto inked = [&] {
        const auto picture = ViewRenderer::renderView(*tree, 1);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (picture->pixelAt(x, y) != kWhite) return true;
        return false;
    };
    field->setMarkedText("xing");  // not editing: dropped
    EXPECT_EQ(field->markedText(), "");
    EXPECT_TRUE(inked());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isPlaceholderShown());
    EXPECT_TRUE(inked());
    const std::string before = field->describeSelf();
    field->setMarkedText("xing guang");
    EXPECT_FALSE(field->isPlaceholderShown());
    EXPECT_FALSE(inked());
    EXPECT_NE(field->describeSelf(), before);  // the change is seen as damage
    EXPECT_EQ(field->texts(), std::vector<std::string>{""});
    field->setMarkedText("");
    EXPECT_TRUE(inked());
    field->setMarkedText("xing");
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->markedText(), "");
    EXPECT_TRUE(field->isPlaceholderShown());
    EXPECT_TRUE(inked());
    EXPECT_EQ(field->texts(), std::vector<std::string>{"房间号/房间名(至少3字)"});
}

TEST_F(ViewRendererTest, ViewsDrawWhatTheyDrawForThemselves) {
    // A navigation bar draws its image over its background, below its subviews.
    auto tree = root({100, 44});
    auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 100, 44));
    bar->setBackgroundColor(Color::whiteColor());
    bar->setBackgroundImage(Image::imageWithColor(Color::greenColor(), {2, 2}));
    auto title = View::make({40, 10, 20, 20});
    title->setBackgroundColor(Color::blueColor());
    bar->addSubview(title);
    tree->addSubview(bar);
    const auto picture = ViewRenderer::renderView(*tree, 1);
    EXPECT_EQ(picture->pixelAt(5, 5), kGreen);
    EXPECT_EQ(picture->pixelAt(50, 20), kBlue);
}

TEST_F(ViewRendererTest, RendersAreByteIdenticalAndWriteToPng) {
    auto tree = root({160, 120});
    auto label = Label::make({10, 10, 140, 50});
    label->setText("房间 Room 123 的一个很长的名字");
    label->setNumberOfLines(2);
    label->setFont(Font::boldSystemFontOfSize(14));
    tree->addSubview(label);
    auto rounded = View::make({10, 70, 60, 40});
    rounded->setBackgroundColor(Color(0.2, 0.4, 0.6, 1));
    rounded->setCornerRadius(8);
    rounded->setShadowOpacity(0.5);
    rounded->setShadowOffset({2, 2});
    rounded->setTransform(AffineTransform::makeRotation(0.2));
    tree->addSubview(rounded);

    const std::string first = ViewRenderer::renderView(*tree)->pngData();
    const std::string second = ViewRenderer::renderView(*tree)->pngData();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    const std::filesystem::path path = std::filesystem::path(std::getenv("CORVINA_HOME")) / "tree.png";
    ASSERT_TRUE(UiTesting::writePng(path, tree));
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, first);
    EXPECT_FALSE(
        UiTesting::writePng(std::filesystem::path(std::getenv("CORVINA_HOME")) / "no" / "such" / "x.png", tree));
}

TEST_F(ViewRendererTest, ScreenShowsAlertsOverWindows) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::blueColor());
    window->makeKeyAndVisible();
    auto screen = ViewRenderer::renderScreen();
    ASSERT_EQ(screen->pixels()->width, 640);
    ASSERT_EQ(screen->pixels()->height, 1136);
    EXPECT_EQ(screen->pixelAt(320, 568), kBlue);

    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", "网络连接失败",
                                                                                           nullptr, "确定", {"重试"});
    alert->show();
    screen = ViewRenderer::renderScreen();
    EXPECT_TRUE(near(screen->pixelAt(320, 500), Rgba{247, 247, 247, 255})) << "the alert's panel in the middle";
    const Rgba around = screen->pixelAt(10, 10);
    EXPECT_TRUE(near(around, Rgba{0, 0, 153, 255}))
        << "the window around it, dimmed: " << int(around.r) << "," << int(around.g) << "," << int(around.b);
    const std::filesystem::path path = std::filesystem::path(std::getenv("CORVINA_HOME")) / "screen.png";
    EXPECT_TRUE(UiTesting::writePng(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

// A view fading over the whole screen is drawn into a picture of its own in every frame. Once the room for that picture
// is made ready, the first frame draws it without faulting in fresh pages (some 700 for the screen without the room,
// longer than a frame in a virtual machine), and the view still shows at its alpha over what lies under it.
TEST_F(ViewRendererTest, AViewFadingOverTheWholeScreenIsDrawnInRoomMadeReadyAhead) {
    std::mutex mutex;
    std::condition_variable done;
    bool ready = false;
    ViewRenderer::prepareTranslucentViews([&] {
        std::lock_guard lock(mutex);
        ready = true;
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(testsupport::waitFor(done, lock, [&] { return ready; }));
    }
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::blueColor());
    auto sheet = View::make(Screen::mainScreen().bounds());
    sheet->setBackgroundColor(Color::redColor());
    sheet->addSubview(View::make({0, 400, 320, 100}));  // a subview: the sheet is drawn as a group, not one fill
    window->addSubview(sheet);
    window->makeKeyAndVisible();

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    cairo_paint(cr);  // the target's own pages
    cairo_scale(cr, 2, 2);
    const auto minorFaults = [] {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        return use.ru_minflt;
    };
    ViewRenderer::drawScreen(cr);  // opaque: the first drawing's own (the status bar's text, the font)
    sheet->setAlpha(0.5);
    const long before = minorFaults();
    ViewRenderer::drawScreen(cr);
    EXPECT_LT(minorFaults() - before, 100);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                        200 * cairo_image_surface_get_stride(surface));
    const uint32_t blend = row[320] & 0xffffff;
    EXPECT_NEAR(static_cast<int>(blend >> 16), 128, 2) << std::hex << blend;
    EXPECT_EQ((blend >> 8) & 0xff, 0u) << std::hex << blend;
    EXPECT_NEAR(static_cast<int>(blend & 0xff), 127, 2) << std::hex << blend;
    cairo_surface_destroy(surface);
}

// Under an opaque background only the shadow's part past the box is drawn; the picture is what a shadow drawn whole
// under a background a hair short of opaque gives (rounded, offset, spread, turned and faded views alike).
TEST_F(ViewRendererTest, AShadowUnderAnOpaqueViewShowsAsIfDrawnWhole) {
    const auto draw = [](double backgroundAlpha) {
        auto tree = root({200, 160});
        const auto add = [&](Rect frame, double corner, double radius, Size offset) {
            auto view = View::make(frame);
            view->setBackgroundColor(Color(0.2, 0.4, 0.6, backgroundAlpha));
            view->setCornerRadius(corner);
            view->setShadowOpacity(0.6);
            view->setShadowRadius(radius);
            view->setShadowOffset(offset);
            tree->addSubview(view);
            return view;
        };
        add({10, 10, 60, 40}, 0, 0, {3, 3});
        add({100, 10, 80, 50}, 12, 6, {0, 8});
        add({10, 90, 30, 20}, 15, 4, {-2, 2});  // corners meet: nothing is left out
        add({80, 90, 60, 40}, 4, 5, {2, 4})->setTransform(AffineTransform::makeRotation(0.3));
        add({150, 90, 40, 50}, 0, 3, {0, 6})->setAlpha(0.5);
        return ViewRenderer::renderView(*tree, 2);
    };
    const auto opaque = draw(1.0);
    const auto whole = draw(0.999);
    EXPECT_EQ(differingPixels(*opaque, *whole, 1), 0);
    // The shadows are there: below the second view, past its box.
    EXPECT_LT(opaque->pixelAt(280, 126).r, 200);
}

// Under subviews that fill a view with an opaque colour, only the part of its shadow and background past them is
// drawn; the picture is what they give drawn whole under subviews a hair short of opaque. Subviews that meet between
// pixels, a clear container's own, a clipping parent's, and those that do not cover (translucent, rounded, turned,
// shrunk) alike.
TEST_F(ViewRendererTest, AShadowAndBackgroundUnderOpaqueSubviewsShowAsIfDrawnWhole) {
    const auto draw = [](double subviewAlpha) {
        auto tree = root({220, 200});
        const auto shadowed = [&](Rect frame, double corner, std::optional<Color> background = std::nullopt) {
            auto view = View::make(frame);
            if (background) view->setBackgroundColor(*background);
            view->setCornerRadius(corner);
            view->setShadowOpacity(0.5);
            view->setShadowRadius(5);
            view->setShadowOffset({6, 4});
            tree->addSubview(view);
            return view;
        };
        const auto fill = [&](const std::shared_ptr<View>& parent, Rect frame) {
            auto view = View::make(frame);
            view->setBackgroundColor(Color(0.9, 0.7, 0.1, subviewAlpha));
            parent->addSubview(view);
            return view;
        };
        auto clipping = View::make({0, 0, 60, 40});  // what it holds shows only inside it
        clipping->setClipsToBounds(true);
        shadowed({10, 10, 60, 40}, 0, Color(0.1, 0.8, 0.3, 0.7))->addSubview(clipping);
        fill(clipping, {0, 0, 90, 40});
        auto seams = shadowed({100, 10, 80, 50}, 0, Color(0.1, 0.2, 0.9, 1));
        fill(seams, {0, 0, 80, 20.3});
        fill(seams, {0, 20.3, 47.7, 29.7});
        auto container = View::make({47.7, 20.3, 32.3, 29.7});
        seams->addSubview(container);
        fill(container, {0, 0, 32.3, 29.7});
        auto across = shadowed({10, 152, 80, 40}, 0, Color(0.1, 0.2, 0.9, 1));
        fill(across, {0, 0, 30.3, 40});
        fill(across, {30.3, 0, 49.7, 40});
        auto rounded = shadowed({10, 90, 60, 50}, 10);
        rounded->setClipsToBounds(true);
        fill(rounded, {0, 0, 60, 50});
        auto uncovered = shadowed({100, 90, 100, 90}, 0, Color(0.8, 0.1, 0.1, 1));
        fill(uncovered, {0, 0, 50, 45})->setAlpha(0.5);
        fill(uncovered, {50, 0, 50, 45})->setCornerRadius(8);
        fill(uncovered, {0, 45, 50, 45})->setTransform(AffineTransform::makeRotation(0.2));
        fill(uncovered, {50, 45, 50, 45})->setTransform(AffineTransform::makeScale(0.8, 0.8));
        return ViewRenderer::renderView(*tree, 2);
    };
    const auto opaque = draw(1.0);
    const auto whole = draw(0.999);
    EXPECT_EQ(differingPixels(*opaque, *whole, 1), 0);
    // The shadows are there, past the boxes: right of the first view, below the second.
    EXPECT_LT(opaque->pixelAt(146, 60).r, 200);
    EXPECT_LT(opaque->pixelAt(280, 124).r, 200);
}

// The screen is black where its windows do not fill it with an opaque colour, and only there it needs no black first:
// a picture left from an earlier frame never shows through, not even between subviews that meet between pixels.
TEST_F(ViewRendererTest, AScreenFilledByOpaqueViewsShowsNothingOfTheLastFrame) {
    const auto draw = [](double alpha, double bottom) {
        auto window = Window::make(Screen::mainScreen().bounds());
        const auto fill = [&](Rect frame) {
            auto view = View::make(frame);
            view->setBackgroundColor(Color(0.3, 0.6, 0.9, alpha));
            window->addSubview(view);
        };
        fill({0, 0, 320, 300.3});
        fill({0, 300.3, 320, bottom - 300.3});
        window->makeKeyAndVisible();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 0);  // the last frame
        cairo_paint(cr);
        cairo_scale(cr, 2, 2);
        ViewRenderer::drawScreen(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        std::vector<uint32_t> pixels(640 * 1136);
        for (int y = 0; y < 1136; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * 640],
                        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface), 640 * 4);
        cairo_surface_destroy(surface);
        window->setHidden(true);
        return pixels;
    };
    for (const double bottom : {568.0, 560.25}) {  // filled, and a strip at the bottom left open
        SCOPED_TRACE(bottom);
        const auto opaque = draw(1.0, bottom);
        const auto whole = draw(0.999, bottom);
        int differ = 0, red = 0;
        for (size_t i = 0; i < opaque.size(); ++i) {
            const auto channel = [&](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); };
            for (const int shift : {0, 8, 16, 24})
                if (std::abs(channel(opaque[i], shift) - channel(whole[i], shift)) > 1) {
                    ++differ;
                    break;
                }
            red += channel(opaque[i], 16) > 128 && channel(opaque[i], 8) < 64 ? 1 : 0;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(red, 0);
    }
}

// A view with a tiled background, caught between whole pixels as it slides: its tiles are copied on whole device
// pixels, not filtered (every pixel blended from four), so the picture has only the tile's own colours.
TEST_F(ViewRendererTest, ATiledBackgroundBetweenWholePixelsIsCopiedNotFiltered) {
    Image::Pixels tile;
    tile.width = 2;
    tile.height = 2;
    tile.data = {Rgba{0, 0, 0, 255}, Rgba{255, 255, 255, 255}, Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255}};
    const auto checker = Image::imageWithPixels(std::move(tile), 2);
    for (const double x : {10.0, 10.25, 10.5, 10.8}) {
        SCOPED_TRACE(x);
        auto tree = root({100, 60});
        auto tiled = View::make({x, 5.3, 60, 40});
        tiled->setBackgroundColor(Color::colorWithPatternImage(checker));
        tree->addSubview(tiled);
        const auto picture = ViewRenderer::renderView(*tree, 2);
        int blended = 0, black = 0;
        for (int py = 14; py < 86; ++py)
            for (int px = 24; px < 136; ++px) {
                const Rgba p = picture->pixelAt(px, py);
                if (p.r != 0 && p.r != 255) ++blended;
                black += p.r == 0 ? 1 : 0;
            }
        EXPECT_EQ(blended, 0);
        EXPECT_GT(black, 112 * 72 / 3);  // the checker is there
    }
}

// A window redraws only the parts of the screen that changed, clipped to them: there it must show
// what the whole screen drawn shows, though what draws there belongs to a view whose box lies
// outside them (a label's text running past its box, a shadow, a picture filling past its view, a
// translucent view's subview outside it).
TEST_F(ViewRendererTest, APartOfTheScreenDrawnAloneShowsWhatTheWholeScreenShowsThere) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::blueColor());
    // A wrapping label's lines run past its box above and below it.
    auto label = Label::make({100, 40, 20, 20});
    label->setText("恭喜张三");
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    window->addSubview(label);
    auto shadowed = View::make({20, 120, 60, 30});
    shadowed->setBackgroundColor(Color::whiteColor());
    shadowed->setShadowOpacity(0.8);
    shadowed->setShadowRadius(6);
    shadowed->setShadowOffset({0, 12});
    window->addSubview(shadowed);
    Image::Pixels pixels;
    pixels.width = 40;
    pixels.height = 10;
    pixels.data.assign(400, Rgba{255, 0, 0, 255});
    auto filled = ImageView::make({140, 120, 20, 20});
    filled->setImage(Image::imageWithPixels(std::move(pixels)));
    filled->setContentMode(ContentMode::ScaleAspectFill);
    window->addSubview(filled);
    auto faded = View::make({20, 250, 100, 40});
    faded->setBackgroundColor(Color::greenColor());
    faded->setAlpha(0.5);
    auto outside = View::make({120, 60, 80, 40});
    outside->setBackgroundColor(Color::redColor());
    outside->setAlpha(0.7);
    faded->addSubview(outside);
    window->addSubview(faded);
    window->makeKeyAndVisible();

    // The parts redrawn, in points: below the label, under the shadow, beside the image view, over
    // the translucent view's subview.
    const std::vector<Rect> parts{{100, 64, 20, 20}, {20, 152, 60, 10}, {118, 120, 20, 20}, {150, 320, 40, 15}};
    const auto draw = [&](bool whole) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 1136);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 1);  // what shows where nothing was drawn
        cairo_paint(cr);
        cairo_scale(cr, 2, 2);
        if (!whole) {
            for (const Rect& r : parts) cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
        }
        ViewRenderer::drawScreen(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        return surface;
    };
    cairo_surface_t* whole = draw(true);
    cairo_surface_t* part = draw(false);
    const int stride = cairo_image_surface_get_stride(whole);
    const auto pixel = [&](cairo_surface_t* s, int x, int y) {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] & 0xffffff;
    };
    for (const Rect& r : parts) {
        int differing = 0, drawnOver = 0;
        for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y)
            for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
                differing += pixel(whole, x, y) != pixel(part, x, y);
                drawnOver += pixel(whole, x, y) != 0x0000ff;
            }
        EXPECT_EQ(differing, 0) << "in " << toString(r);
        EXPECT_GT(drawnOver, 0) << "nothing but the window's blue in " << toString(r);
    }
    cairo_surface_destroy(whole);
    cairo_surface_destroy(part);
}

}  // namespace

namespace {

TEST_F(ViewRendererTest, ScrollViewsClipWhatIsScrolledOutOfThem) {
    auto tree = root({100, 100});
    auto scroll = ScrollView::make({0, 40, 100, 40});
    scroll->setContentSize({100, 200});
    auto row = View::make({0, 0, 100, 40});
    row->setBackgroundColor(Color::redColor());
    scroll->addSubview(row);
    tree->addSubview(scroll);
    scroll->setContentOffset({0, 30});  // the row's top 30 points are scrolled above the view
    const auto picture = ViewRenderer::renderView(*tree, 1);
    EXPECT_EQ(picture->pixelAt(50, 20), kWhite) << "above the scroll view";
    EXPECT_EQ(picture->pixelAt(50, 45), kRed) << "the row's part still inside";
    EXPECT_EQ(picture->pixelAt(50, 60), kWhite) << "below the row";
}

TEST_F(ViewRendererTest, ImageContentModesPlaceTheImage) {
    // A 20 × 10 red image in a 40 × 40 view: where red shows, for each mode.
    struct Case {
        ContentMode mode;
        bool topMiddle, centre, left;  // red at (20, 2), (20, 20), (1, 20)
    };
    const Case cases[] = {
        {ContentMode::ScaleToFill, true, true, true},
        {ContentMode::ScaleAspectFit, false, true, true},
        {ContentMode::ScaleAspectFill, true, true, true},
        {ContentMode::Center, false, true, false},
    };
    for (const Case& c : cases) {
        auto tree = root({40, 40});
        auto view = ImageView::make({0, 0, 40, 40});
        view->setImage(Image::imageWithColor(Color::redColor(), {20, 10}));
        view->setContentMode(c.mode);
        view->setClipsToBounds(true);
        tree->addSubview(view);
        const auto picture = ViewRenderer::renderView(*tree, 1);
        EXPECT_EQ(picture->pixelAt(20, 2) == kRed, c.topMiddle) << static_cast<int>(c.mode);
        EXPECT_EQ(picture->pixelAt(20, 20) == kRed, c.centre) << static_cast<int>(c.mode);
        EXPECT_EQ(picture->pixelAt(1, 20) == kRed, c.left) << static_cast<int>(c.mode);
    }
}

TEST_F(ViewRendererTest, BarShowsItsTintAndItsTitleInItsTitleColour) {
    auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 200, 44));
    NavigationItem item;
    item.setTitle("标题");
    bar->showItem(&item, false);
    bar->setBarTintColor(Color::blueColor());
    bar->setTitleColor(Color::whiteColor());
    const auto picture = ViewRenderer::renderView(*bar, 1);
    EXPECT_EQ(picture->pixelAt(5, 5), kBlue);
    int white = 0;
    for (int x = 80; x < 120; ++x)
        for (int y = 12; y < 32; ++y) white += picture->pixelAt(x, y).b > 200 && picture->pixelAt(x, y).r > 200 ? 1 : 0;
    EXPECT_GT(white, 20) << "the title's ink";
    bar->showItem(nullptr, false);
}

// The screen's top 20 points: the status bar's time and battery over what lies behind, a bar
// right below it reaching up behind it; nothing of it when the application hides it.
TEST_F(ViewRendererTest, TheStatusBarShowsTheTimeAndBatteryOverTheBarReachingUpBehindIt) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::whiteColor());
    auto bar = std::make_shared<NavigationBar>(Rect(0, 20, 320, 44));
    bar->setBarTintColor(Color::blueColor());
    window->addSubview(bar);
    window->makeKeyAndVisible();
    auto& app = Application::sharedApplication();
    // Ink of one colour in the band's middle (the time) and at its right end (the battery).
    auto inks = [](const Image& screen, Rgba ink) {
        int middle = 0, right = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 280; x < 360; ++x) middle += near(screen.pixelAt(x, y), ink, 60) ? 1 : 0;
            for (int x = 580; x < 640; ++x) right += near(screen.pixelAt(x, y), ink, 60) ? 1 : 0;
        }
        return std::pair{middle, right};
    };
    struct Case {
        const char* name;
        bool hidden;
        int style;
        bool withBar;
        Rgba behind;  // at (40, 5) points, clear of the status bar's drawing
        Rgba ink;
    };
    const Case cases[] = {
        {"light content over the bar", false, 1, true, kBlue, kWhite},
        {"dark content over a white screen", false, 0, false, kWhite, Rgba{0, 0, 0, 255}},
        {"hidden", true, 0, true, kWhite, Rgba{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.setStatusBarHidden(c.hidden);
        app.setStatusBarStyle(c.style);
        bar->setHidden(!c.withBar);
        const auto screen = ViewRenderer::renderScreen();
        EXPECT_EQ(screen->pixelAt(80, 10), c.behind);
        EXPECT_EQ(screen->pixelAt(80, 60), c.withBar ? kBlue : kWhite) << "the bar itself";
        const auto [middle, right] = inks(*screen, c.ink);
        EXPECT_EQ(middle > 20 && right > 20, !c.hidden) << middle << " " << right;
        EXPECT_EQ(ViewRenderer::statusBarState().empty(), c.hidden);
    }
    // The band's state changes with the minute, so that a window redraws it.
    app.setStatusBarHidden(false);
    const std::string before = ViewRenderer::statusBarState();
    clock->setWall(clock->wall() + std::chrono::minutes(1));
    EXPECT_NE(ViewRenderer::statusBarState(), before);
}

TEST_F(ViewRendererTest, WebViewsShowTheirTextFromTheScrollOffsetWithoutScripts) {
    auto web = WebView::make({0, 0, 200, 100});
    web->loadHTMLStringBaseURL(
        "<html><head><style>p{color:red}</style><script>var x = 1;</script></head><body>"
        "第一行<BR>第二行<br/>第三行 &amp; more<p>第四行</p></body></html>",
        "");
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(5)));
    EXPECT_EQ(web->shownText(), "第一行\n第二行\n第三行 & more\n第四行\n");
    const double line = 19;  // 1.2 × 16 points, rounded
    web->layoutIfNeeded();
    // The body's margin of 8 points above, the paragraph's 16 above and below it (the body's
    // bottom margin folds into its own).
    EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().height, 8 + 4 * line + 16 + 16);
    // Scrolled by two lines: the third line is drawn at the top.
    web->scrollView()->setContentOffset({0, 2 * line});
    const auto scrolled = ViewRenderer::renderView(*web, 1);
    auto inkedRows = [](const std::shared_ptr<Image>& picture, int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
            bool ink = false;
            for (int x = 0; x < 200 && !ink; ++x) ink = picture->pixelAt(x, y).a > 0 && picture->pixelAt(x, y).r < 128;
            rows += ink ? 1 : 0;
        }
        return rows;
    };
    EXPECT_GT(inkedRows(scrolled, 8, static_cast<int>(8 + line)), 0) << "a line at the top";
    EXPECT_EQ(inkedRows(scrolled, static_cast<int>(8 + 2 * line + 2), 100), 0) << "only two lines below the offset";
}

}  // namespace

namespace {

class Rows : public PickerViewDataSource, public PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 9; }
    std::string pickerViewTitleForRowForComponent(PickerView&, int row, int) override {
        return "第" + std::to_string(row) + "项";
    }
};

}  // namespace

TEST_F(ViewRendererTest, APickerShowsItsChosenRowAcrossTheMiddleAndItsNeighbours) {
    auto tree = root({320, 150});
    auto picker = PickerView::make({0, 0, 320, 150});
    auto rows = std::make_shared<Rows>();
    picker->setDelegate(rows);
    picker->setDataSource(rows);
    picker->selectRowInComponentAnimated(4, 0, false);
    tree->addSubview(picker);
    const auto picture = ViewRenderer::renderView(*tree, 1);
    // Ink in the middle row (53 to 97, the chosen row in black) and in the rows above and below
    // it (greyer); none spills out of the picker.
    const auto inkIn = [&](int top, int bottom, bool black) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 320; ++x) {
                const Rgba p = picture->pixelAt(x, y);
                count += black ? p.r < 60 && p.g < 60 && p.b < 60 : p.r < 200 && p.r > 60;
            }
        return count;
    };
    EXPECT_GT(inkIn(56, 94, true), 30) << "第4项";
    EXPECT_GT(inkIn(10, 50, false), 30) << "第3项";
    EXPECT_GT(inkIn(100, 140, false), 30) << "第5项";
    EXPECT_EQ(inkIn(10, 50, true) + inkIn(100, 140, true), 0) << "only the chosen row in black";
    picker->selectRowInComponentAnimated(0, 0, false);
    const auto first = ViewRenderer::renderView(*tree, 1);
    int above = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 320; ++x) above += first->pixelAt(x, y).r < 200;
    EXPECT_EQ(above, 0) << "nothing before the first row";
}

// A picture is converted for drawing once while its pixels live, and its surface goes with the
// next picture once they are gone: a video's frames, each new pixels, keep no dead frames.
TEST_F(ViewRendererTest, ThePicturesDrawnKeepNoSurfaceOfPixelsThatWent) {
    const auto pixelsOf = [](Rgba colour) {
        auto pixels = std::make_shared<Image::Pixels>();
        pixels->width = pixels->height = 4;
        pixels->data.assign(16, colour);
        return std::shared_ptr<const Image::Pixels>(pixels);
    };
    auto frame = pixelsOf({255, 0, 0, 255});
    cairo_surface_t* first = drawing::surfaceOf(frame);
    cairo_surface_t* again = drawing::surfaceOf(frame);
    EXPECT_EQ(again, first) << "converted once";
    cairo_surface_destroy(again);
    EXPECT_EQ(cairo_surface_get_reference_count(first), 2u) << "this test's reference and the cache's";
    for (int i = 0; i < 3; ++i) {
        frame = pixelsOf({0, static_cast<uint8_t>(80 * i), 255, 255});
        cairo_surface_destroy(drawing::surfaceOf(frame));
    }
    EXPECT_EQ(cairo_surface_get_reference_count(first), 1u) << "the cache let go of the first frame";
    cairo_surface_destroy(first);
}

// A picture a worker converted ahead is drawn from that surface, with the pixels the main thread's own conversion
// gives (premultiplied); prepared pixels that go before they are drawn take their surface with them, and a picture
// too large to prepare is left to its first drawing.
TEST_F(ViewRendererTest, APicturePreparedByAWorkerIsDrawnAsIfConvertedWhenFirstDrawn) {
    const auto pixelsOf = [](int width, int height) {
        auto pixels = std::make_shared<Image::Pixels>();
        pixels->width = width;
        pixels->height = height;
        for (int i = 0; i < width * height; ++i)
            pixels->data.push_back(
                {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), 200, static_cast<uint8_t>(i * 29)});
        return std::shared_ptr<const Image::Pixels>(pixels);
    };
    const auto prepareOnAWorker = [](const std::shared_ptr<const Image::Pixels>& pixels) {
        std::thread([&pixels] { drawing::prepareSurface(pixels); }).join();
    };
    const auto bytesOf = [](cairo_surface_t* surface) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return std::string(reinterpret_cast<const char*>(data),
                           static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                               static_cast<size_t>(cairo_image_surface_get_height(surface)));
    };
    const size_t before = drawing::preparedSurfacesBytes();

    const auto picture = pixelsOf(37, 21);
    prepareOnAWorker(picture);
    EXPECT_EQ(drawing::preparedSurfacesBytes(), before + 37 * 21 * 4);
    cairo_surface_t* drawn = drawing::surfaceOf(picture);
    EXPECT_EQ(drawing::preparedSurfacesBytes(), before) << "the main thread took the prepared surface";
    const auto same = std::make_shared<const Image::Pixels>(*picture);  // never prepared: converted here
    cairo_surface_t* converted = drawing::surfaceOf(same);
    EXPECT_EQ(bytesOf(drawn), bytesOf(converted));
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(converted);

    auto gone = pixelsOf(8, 8);
    prepareOnAWorker(gone);
    EXPECT_EQ(drawing::preparedSurfacesBytes(), before + 8 * 8 * 4);
    gone.reset();
    EXPECT_EQ(drawing::preparedSurfacesBytes(), before);

    const auto large = pixelsOf(1024, 1024 / 4 + 1);
    prepareOnAWorker(large);
    EXPECT_EQ(drawing::preparedSurfacesBytes(), before);
}

namespace {

// The screen drawn at two pixels a point, the whole of a 320 × 568 point screen, with the rough boxes of views in
// motion given to `roughTurns` (none: drawn at rest). The caller destroys the picture.
cairo_surface_t* drawScreenAtTwice(std::vector<Rect>* roughTurns) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    ViewRenderer::drawScreen(cr, roughTurns);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace

// A turned view drawn roughly (a frame of a turn in motion) is drawn upright then turned as one picture: its
// subviews and pictures where they are at rest, inside the box given back for drawing it again at rest; unturned
// views and a drawing at rest give no box.
TEST_F(ViewRendererTest, ATurnedViewDrawnRoughlyIsWhereItIsAtRestInsideItsBox) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::whiteColor());
    auto turnedView = View::make({60, 200, 200, 120});
    turnedView->setBackgroundColor(Color::blueColor());
    turnedView->setClipsToBounds(true);
    auto inner = View::make({-20, 10, 100, 60});  // clipped by the turned view on its left
    inner->setBackgroundColor(Color::redColor());
    turnedView->addSubview(inner);
    Image::Pixels pixels;
    pixels.width = pixels.height = 8;
    pixels.data.assign(64, Rgba{0, 255, 0, 255});
    auto picture = ImageView::make({120, 60, 60, 40});
    picture->setImage(Image::imageWithPixels(std::move(pixels)));
    turnedView->addSubview(picture);
    turnedView->setTransform(AffineTransform::makeRotation(0.5).scale(1.2, 1.2));
    window->addSubview(turnedView);
    auto upright = View::make({20, 40, 40, 40});
    upright->setBackgroundColor(Color::blackColor());
    window->addSubview(upright);
    window->makeKeyAndVisible();

    std::vector<Rect> boxes;
    cairo_surface_t* rough = drawScreenAtTwice(&boxes);
    cairo_surface_t* rest = drawScreenAtTwice(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    const Rect shown = turnedView->frame();  // the box around it turned
    const Rect expected(shown.x() * 2, shown.y() * 2, shown.width() * 2, shown.height() * 2);
    const Rect box = boxes.front();
    EXPECT_TRUE(box.minX() <= expected.minX() && box.minY() <= expected.minY() && box.maxX() >= expected.maxX() &&
                box.maxY() >= expected.maxY())
        << toString(box) << " around " << toString(expected);
    EXPECT_LT(box.width() * box.height(), expected.width() * expected.height() * 1.1);

    // Away from the edges (a rough picture's edges are its nearest pixels), every colour is where it is at rest.
    const int stride = cairo_image_surface_get_stride(rest);
    const auto pixel = [&](cairo_surface_t* s, int x, int y) {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] & 0xffffff;
    };
    const auto edge = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (pixel(rest, x + dx, y + dy) != pixel(rest, x, y)) return true;
        return false;
    };
    int compared = 0, differing = 0;
    std::set<uint32_t> colours;
    for (int y = 4; y < 1132; y += 3)
        for (int x = 4; x < 636; x += 3) {
            if (edge(x, y)) continue;
            ++compared;
            colours.insert(pixel(rest, x, y));
            differing += pixel(rough, x, y) != pixel(rest, x, y);
        }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_EQ(colours, (std::set<uint32_t>{0xffffff, 0x0000ff, 0xff0000, 0x00ff00, 0x000000}));
    cairo_surface_destroy(rough);
    cairo_surface_destroy(rest);

    // Nothing turned: no box.
    turnedView->setTransform(AffineTransform::identity());
    boxes.clear();
    cairo_surface_destroy(drawScreenAtTwice(&boxes));
    EXPECT_TRUE(boxes.empty());
}

// While views move, a picture drawn scaled between whole device pixels (a view sliding by fractions of a pixel) is
// drawn from its scaled copy on the nearest pixels, as it is drawn there at rest, and its box is given back for
// drawing it again at rest; a drawing at rest leaves it between the pixels.
TEST_F(ViewRendererTest, AScaledPictureSlidingBetweenPixelsIsCopiedOntoTheNearestOnes) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::whiteColor());
    auto view = ImageView::make({10.25, 20, 50, 50});  // 100 device pixels from 20.5
    view->setImage(Image::imageWithPixels(detailPixels(), 1));
    window->addSubview(view);
    window->makeKeyAndVisible();
    const auto rows = [](cairo_surface_t* s) {
        const int stride = cairo_image_surface_get_stride(s);
        std::vector<uint32_t> pixels;
        for (int y = 36; y < 144; ++y)
            for (int x = 16; x < 126; ++x)
                pixels.push_back(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x]);
        return pixels;
    };
    std::vector<std::vector<uint32_t>> moving;
    std::vector<Rect> boxes;
    for (int frame = 0; frame < 3; ++frame) {  // scaled into room, then copied, then drawn from the copy
        cairo_surface_t* surface = drawScreenAtTwice(&boxes);
        moving.push_back(rows(surface));
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* between = drawScreenAtTwice(nullptr);
    view->setFrame({10.5, 20, 50, 50});  // 21 device pixels: the nearest
    cairo_surface_t* nearest = drawScreenAtTwice(nullptr);
    EXPECT_EQ(moving[0], rows(nearest));
    EXPECT_EQ(moving[1], moving[0]);
    EXPECT_EQ(moving[2], moving[0]);
    EXPECT_NE(rows(between), rows(nearest));
    ASSERT_EQ(boxes.size(), 3u);
    for (const Rect& box : boxes) EXPECT_EQ(toString(box), toString(Rect(20, 40, 101, 100)));
    cairo_surface_destroy(between);
    cairo_surface_destroy(nearest);
}
