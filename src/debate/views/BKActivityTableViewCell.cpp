/*
 * Builds a list row with a rounded picture under a small badge, and fills both from an info value.
 * The factory creates the two image views and setActivityWithInfo uses them directly, so a cell
 * has to come from the factory; the constructor alone leaves them null.
 */
#include "debate/views/BKActivityTableViewCell.h"

#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<BKActivityTableViewCell> BKActivityTableViewCell::initWithStyleReuseIdentifier(
    TableViewCellStyle style, std::string reuseIdentifier) {
    auto cell = std::make_shared<BKActivityTableViewCell>(style, std::move(reuseIdentifier));
    // In a 60-point row this leaves 2 points free above and below the picture, which ends at y 58.
    cell->m_bgImageView = WebImageView::make(Rect{0, 2, 320, 56});
    cell->m_bgImageView->setImage(Image::imageNamed("BriskoAdDefault.png"));
    cell->m_bgImageView->setCornerRadius(5);
    // Without masking, the image would not be clipped to the corner radius.
    cell->m_bgImageView->setMasksToBounds(true);
    cell->contentView()->addSubview(cell->m_bgImageView);
    // Added after the picture so that the badge lies on top of it.
    cell->m_stateImageView = ImageView::make(Rect{5, 5, 40, 15});
    cell->contentView()->addSubview(cell->m_stateImageView);
    return cell;
}

BKActivityTableViewCell::BKActivityTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void BKActivityTableViewCell::setActivityWithInfo(const platform::Value& info) {
    // The default picture goes in with the address, to stand in until the download arrives.
    m_bgImageView->setImageWithURLPlaceholderImage(info.get("pic").stringValue(),
                                                   Image::imageNamed("BriskoAdDefault.png"));
    // Compared as text, so the value must read exactly "0", "1" or "2" to choose a badge.
    const std::string status = info.get("status").stringValue();
    if (status == "0") {
        m_stateImageView->setImage(Image::imageNamed("BriskoSoonBegin.png"));
    } else if (status == "1" || status == "2") {
        m_stateImageView->setImage(Image::imageNamed("Briskolive.png"));
    }
}
