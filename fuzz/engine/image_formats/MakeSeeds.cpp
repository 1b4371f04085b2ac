// Writes the seeds of image_formats_fuzz with the test fixtures' encoders:
//   cmake --build build --target image_formats_seeds && build/fuzz/image_formats_seeds fuzz/engine/image_formats/corpus
#include "engine/texture/ImageFixtures.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::vector<GifColorType> colors = {{0, 0, 0}, {250, 0, 0}, {0, 200, 0}, {10, 20, 30}};
    // Six indices fill the 3x2 frame. It goes in twice below, which makes a GIF of two frames.
    fixtures::GifFrame plain{0, 0, 3, 2, {1, 2, 3, 0, 1, 2}, -1, false};
    // Ten indices fill 2x5 pixels placed at 1,1 on a 4x7 canvas, which leaves a border one pixel
    // wide that the frame does not cover.
    fixtures::GifFrame inner{1, 1, 2, 5, {0, 1, 2, 3, 1, 0, 2, 2, 3, 0}, 0, true};
    fixtures::writeFile(dir / "plain.gif", fixtures::encodeGif(3, 2, colors, {plain, plain}));
    fixtures::writeFile(dir / "interlaced-transparent.gif", fixtures::encodeGif(4, 7, colors, {inner}));

    // Six pixels of four bytes each, so the same 24 bytes serve as 3x2 and as 2x3. The alphas
    // include 255, 128, 4 and 0.
    const fixtures::Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0,   0,   255, 0,
                                  9,   9, 9, 255, 1, 2,   3, 4,   200, 100, 50,  255};
    fixtures::writeFile(dir / "rgb24.bmp", fixtures::encodeBmp(fixtures::BmpKind::Rgb24, 3, 2, rgba));
    fixtures::writeFile(dir / "rgb32-top-down.bmp", fixtures::encodeBmp(fixtures::BmpKind::Rgb32, 3, 2, rgba, true));
    fixtures::writeFile(dir / "masked32.bmp", fixtures::encodeBmp(fixtures::BmpKind::Masked32, 2, 3, rgba));
    // The last index, 3, lies past the three palette entries (0 to 2), so the corpus holds an
    // out-of-range index.
    fixtures::writeFile(dir / "palette8.bmp",
                        fixtures::encodeBmp(fixtures::BmpKind::Palette8, 5, 2, {0, 1, 2, 1, 0, 2, 2, 1, 0, 3}, false,
                                            {{{10, 20, 30}}, {{200, 0, 100}}, {{0, 0, 255}}}));

    // The three JPEG seeds differ in size and in the two closing flags, and the last one sets
    // neither.
    fixtures::writeFile(dir / "cmyk.jpg", fixtures::encodeCmykJpeg(8, 8, {200, 100, 50, 255}, false, true));
    fixtures::writeFile(dir / "ycck.jpg", fixtures::encodeCmykJpeg(16, 8, {20, 140, 250, 128}, true, true));
    fixtures::writeFile(dir / "cmyk-no-adobe.jpg", fixtures::encodeCmykJpeg(8, 16, {55, 155, 205, 0}, false, false));
    return 0;
}
