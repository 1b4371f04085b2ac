#pragma once
// Looks at what a prop's play puts on screen: takes the GL view's frames at 25 %, 50 % and
// 75 % of the play and checks that in each the prop covers at least 2 % of the frame, that
// it lies within the frame (its middle away from the edges) and that it moved between two
// samples. A prop pixel is one the armature drew over the veil: opaque well beyond the
// veil's alpha. It also notes, for every frame the view delivers while a prop plays, how far
// the play had come. Main thread only.

#include "worldprops/GXSurfaceView.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PropFrameCheck {
public:
    struct Sample {
        float percent = 0.0f;
        // The frame itself, shared with the view (a copy of its 2.9 MB cost the main thread
        // more than a frame's time).
        std::shared_ptr<const gx::GXSurfaceView::Frame> frame;
        // Share of the frame's pixels the prop covers, and their middle in pixels.
        double coverage = 0.0;
        double middleX = 0.0;
        double middleY = 0.0;
    };

    // Replaces the view's frame callback (the samples are taken by the first three points).
    void attach(gx::GXSurfaceView& view);
    bool complete() const { return m_samples.size() == kPoints.size(); }
    const std::vector<Sample>& samples() const { return m_samples; }
    // The play's point (0 to 1) at each frame delivered while a prop played, by the view's count
    // of the frame (the number its frame file carries).
    const std::map<unsigned long, float>& framePercents() const { return m_percents; }
    // Empty when the samples pass; else what failed.
    std::string verdict() const;

    // The measures of one frame.
    static Sample measure(float percent, std::shared_ptr<const gx::GXSurfaceView::Frame> frame);

    static constexpr std::array<float, 3> kPoints{0.25f, 0.50f, 0.75f};
    static constexpr double kMinCoverage = 0.02;
    // The least distance, in pixels, the prop's middle travels between two samples.
    static constexpr double kMinTravel = 4.0;

private:
    std::vector<Sample> m_samples;
    std::map<unsigned long, float> m_percents;
};
