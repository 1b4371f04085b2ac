/*
 * Judges from read-back frames whether the prop is visible, well inside the frame and moving. A
 * callback set on the view measures frames as the armature's animation reaches successive points,
 * and stores the results in m_samples. verdict() then reads those samples in order, so it can name
 * a failure only once all points are sampled.
 */
#include "worldprops/PropFrameCheck.h"

#include "studio/armature/GXArmature.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "worldprops/WorldPropsScene.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace {

// The veil is black at alpha 77; the armature's pictures are drawn opaque over it.
constexpr unsigned char kPropAlpha = 160;

}  // namespace

// Starts afresh and replaces the view's frame callback. The callback captures this object by
// address, so the object must outlive it.
void PropFrameCheck::attach(gx::GXSurfaceView& view) {
    m_samples.clear();
    m_percents.clear();
    view.setFrameCallback([this, &view](const gx::GXSurfaceView::Frame&) {
        gx::extension::GXArmature* armature = WorldPropsScene::currentArmature();
        if (armature == nullptr) return;
        const float percent = armature->armatureAnimation()->currentPercent();
        m_percents[view.framesDelivered()] = percent;
        // The complete() test comes first because the sample count indexes kPoints. One frame
        // gives at most one sample, so if playback jumps two points, the second waits for a later
        // frame.
        if (!complete() && percent >= kPoints[m_samples.size()])
            m_samples.push_back(measure(percent, view.lastFrame()));
    });
}

PropFrameCheck::Sample PropFrameCheck::measure(float percent, std::shared_ptr<const gx::GXSurfaceView::Frame> taken) {
    Sample sample;
    sample.percent = percent;
    if (!taken) return sample;
    const gx::GXSurfaceView::Frame& frame = *taken;
    // Whole numbers, a row of alpha bytes at a time: the compiler takes many pixels at once,
    // and the look costs the main thread little beside the frame's copy.
    uint64_t count = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < frame.height; ++y) {
        // offsetOf flips rows: in a 640 × 1136 frame, y = 0 starts at byte 1135 × 640 × 4 =
        // 2905600, and 3 more reaches alpha.
        const unsigned char* alpha = frame.glPixels.data() + frame.offsetOf(0, y) + 3;
        uint64_t rowCount = 0, rowX = 0;
        for (int x = 0; x < frame.width; ++x) {
            const uint64_t prop = alpha[static_cast<size_t>(x) * 4] >= kPropAlpha ? 1 : 0;
            rowCount += prop;
            rowX += prop * static_cast<uint64_t>(x);
        }
        count += rowCount;
        sumX += rowX;
        sumY += rowCount * static_cast<uint64_t>(y);
    }
    const double pixels = static_cast<double>(frame.width) * static_cast<double>(frame.height);
    sample.coverage = pixels > 0.0 ? static_cast<double>(count) / pixels : 0.0;
    // With no prop pixels the division is skipped and the middle keeps its initial value.
    if (count > 0) {
        sample.middleX = static_cast<double>(sumX) / static_cast<double>(count);
        sample.middleY = static_cast<double>(sumY) / static_cast<double>(count);
    }
    // Holding the frame keeps its buffer from being reused for later frames.
    sample.frame = std::move(taken);
    return sample;
}

// Returns the first failure found, or an empty string when all samples pass.
std::string PropFrameCheck::verdict() const {
    if (!complete()) return fmt::format("{} of {} samples taken", m_samples.size(), kPoints.size());
    for (size_t i = 0; i < m_samples.size(); ++i) {
        const Sample& s = m_samples[i];
        if (s.coverage < kMinCoverage) {
            return fmt::format("at {:.0f} % the prop covers {:.2f} % of the frame", s.percent * 100, s.coverage * 100);
        }
        // Within the frame: its middle is in the frame's inner nine tenths.
        const double width = s.frame ? s.frame->width : 0;
        const double height = s.frame ? s.frame->height : 0;
        // At 640 pixels wide the margin is 32, so middleX must lie within 32 to 608.
        const double marginX = width * 0.05;
        const double marginY = height * 0.05;
        if (s.middleX < marginX || s.middleX > width - marginX || s.middleY < marginY || s.middleY > height - marginY) {
            return fmt::format("at {:.0f} % the prop's middle ({:.0f}, {:.0f}) is at the frame's edge", s.percent * 100,
                               s.middleX, s.middleY);
        }
        if (i == 0) continue;
        const Sample& before = m_samples[i - 1];
        // Straight-line distance in pixels: 3 across and 4 down counts as 5.
        if (std::hypot(s.middleX - before.middleX, s.middleY - before.middleY) < kMinTravel) {
            return fmt::format("the prop did not move between {:.0f} % and {:.0f} %", before.percent * 100,
                               s.percent * 100);
        }
    }
    return {};
}
