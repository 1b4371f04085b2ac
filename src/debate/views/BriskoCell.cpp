/*
 * Makes both tiles in the factory and adds them to the content view; the constructor alone leaves
 * the row without tiles.
 */
#include "debate/views/BriskoCell.h"

using namespace platform::ui;

std::shared_ptr<BriskoCell> BriskoCell::initWithStyleReuseIdentifier(TableViewCellStyle style,
                                                                     std::string reuseIdentifier) {
    auto cell = std::make_shared<BriskoCell>(style, std::move(reuseIdentifier));
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->m_leftView = BriskoCellView::initWithFrame(Rect{0, 0, 160, 170});
    // Starts where the left tile ends, so the pair fills a row 320 wide.
    cell->m_rightView = BriskoCellView::initWithFrame(Rect{160, 0, 160, 170});
    cell->contentView()->addSubview(cell->m_leftView);
    cell->contentView()->addSubview(cell->m_rightView);
    return cell;
}

BriskoCell::BriskoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}
