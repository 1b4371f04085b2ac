/*
 * Declares a row that owns its two tiles and hands them out; topics and delegates are set on the
 * tiles themselves, since the row keeps neither.
 */
#pragma once
// A table row of two topic tiles side by side (160 × 170 each). Main thread only.

#include "debate/views/BriskoCellView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

class BriskoCell : public platform::ui::TableViewCell {
public:
    static std::shared_ptr<BriskoCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                    std::string reuseIdentifier);
    // Public because std::make_shared has to reach it.
    BriskoCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

    // Null unless the row came from initWithStyleReuseIdentifier.
    const std::shared_ptr<BriskoCellView>& leftView() const { return m_leftView; }
    const std::shared_ptr<BriskoCellView>& rightView() const { return m_rightView; }

    std::string className() const override { return "BriskoCell"; }

private:
    std::shared_ptr<BriskoCellView> m_leftView;
    std::shared_ptr<BriskoCellView> m_rightView;
};
