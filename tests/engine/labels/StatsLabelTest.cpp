// The director's statistics labels: drawn from the built-in digits image in the bottom-left
// corner when the statistics are on, absent from the picture when they are off.

#include "LabelsTestSupport.h"

#include "engine/label_nodes/GXStatsDigits.h"

#include "engine/GXImage.h"

#include <cstring>

using namespace gx;

namespace {

using StatsLabelTest = labelstest::LabelGLTest;

int litPixels(const std::vector<unsigned char>& area) {
    int lit = 0;
    for (size_t i = 0; i < area.size(); i += 4) lit += area[i] > 128 ? 1 : 0;
    return lit;
}

TEST_F(StatsLabelTest, DigitsImageDecodesToTwelveCells) {
    auto* image = new GXImage();
    ASSERT_TRUE(image->initWithImageData(gxStatsDigitsPNG(), gxStatsDigitsPNGLength()));
    EXPECT_EQ(image->getWidth(), 12 * 12);
    EXPECT_EQ(image->getHeight(), 32);
    // The cell borders stay clear, so out-of-range cells sample nothing visible.
    const unsigned char* pixels = image->getData();
    for (int x = 0; x < 144; ++x) {
        EXPECT_EQ(pixels[x * 4 + 3], 0) << x;
        EXPECT_EQ(pixels[(31 * 144 + x) * 4 + 3], 0) << x;
    }
    image->release();
}

TEST_F(StatsLabelTest, StatisticsDrawInTheCornerOnlyWhenShown) {
    for (const bool shown : {false, true}) {
        m_director->setDisplayStats(shown);
        drawFrameWith(GXNode::create());
        // Three rows of 32-pixel digits scaled by 480 / 320 at the visible origin.
        const int lit = litPixels(m_surface->readPixels(0, 0, 100, 100));
        if (shown) {
            EXPECT_GT(lit, 100);
        } else {
            EXPECT_EQ(lit, 0);
        }
    }
    // The texts stay within their buffer whatever the numbers.
    EXPECT_LT(std::strlen(m_director->statsText(0)), 10u);
    EXPECT_LT(std::strlen(m_director->statsText(2)), 10u);
}

}  // namespace
