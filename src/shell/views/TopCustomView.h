#pragma once
// A pale top notice strip with one centred line of orange text and a red line along its
// bottom; made transparent, its owner fades it in. Main thread.

#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>

class TopCustomView : public platform::ui::View {
public:
    static std::shared_ptr<TopCustomView> initWithFrameWithContentText(const platform::ui::Rect& frame,
                                                                       const std::string& text);
    explicit TopCustomView(const platform::ui::Rect& frame);

    const std::shared_ptr<platform::ui::Label>& contentLabel() const { return m_label; }
    // The drawing: a 1-point red line with round caps from (0, h) to (w, h) of `rect`.
    void drawRect(const platform::ui::Rect& rect);
    // Where the last drawing put the bottom line.
    std::pair<platform::ui::Point, platform::ui::Point> bottomLine() const { return m_line; }

    std::string className() const override { return "TopCustomView"; }

protected:
    void describeProperties(std::string& out) const override;
    void boundsSizeChanged() override { drawRect(bounds()); }

private:
    std::shared_ptr<platform::ui::Label> m_label;
    std::pair<platform::ui::Point, platform::ui::Point> m_line;
};
