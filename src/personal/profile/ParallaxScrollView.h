#pragma once
// A scroll view with one parallax layer (the profile header's picture): while the content
// is pulled down past its top (offset 0 or less) the layer gets the vertical factor 0.5 and
// moves by that share of the pull, so it lags behind the content; while the content is
// pushed up it has no parallax (factor 0) and scrolls with the content. Main thread.

#include "platform/ui/controls/ScrollView.h"

#include <memory>

class ParallaxScrollView : public platform::ui::ScrollView {
public:
    static constexpr double kPullFactor = 0.5;

    static std::shared_ptr<ParallaxScrollView> make(const platform::ui::Rect& frame);
    using ScrollView::ScrollView;

    // The layer, a subview laid out at `frame` in content coordinates.
    void setParallaxView(const std::shared_ptr<platform::ui::View>& view, const platform::ui::Rect& frame);
    const std::shared_ptr<platform::ui::View>& parallaxView() const { return m_layer; }
    double parallaxFactorX() const { return 0; }
    double parallaxFactorY() const { return m_factorY; }

    std::string className() const override { return "ParallaxScrollView"; }

protected:
    void contentOffsetChanged() override;

private:
    std::shared_ptr<platform::ui::View> m_layer;
    platform::ui::Rect m_layerFrame;
    double m_factorY = kPullFactor;
};
