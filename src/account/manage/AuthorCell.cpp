/*
 * Lays out a table row with a picture, a name and a button at fixed positions. The factory creates
 * the cell and then calls build(), which makes the three subviews; the owner fills them through
 * setCellContentPlatTypeIsAuthor() or the accessors and attaches the button's action itself.
 */
#include "account/manage/AuthorCell.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<AuthorCell> AuthorCell::initWithStyleReuseIdentifier(TableViewCellStyle style,
                                                                     std::string reuseIdentifier) {
    // make_shared needs the public constructor, but a cell made that way alone has null subviews
    // until build() has run.
    auto cell = std::make_shared<AuthorCell>(style, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

AuthorCell::AuthorCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void AuthorCell::build() {
    auto content = contentView();
    // The three parts share the centre line y = 35: 10 + 50/2, 25 + 20/2 and 20 + 30/2. Change one
    // and the row looks uneven.
    m_platImageView = ImageView::make({10, 10, 50, 50});
    m_platImageView->setCornerRadius(4);
    // Clips the picture to the rounded corners, which would otherwise not cut it.
    m_platImageView->setMasksToBounds(true);
    content->addSubview(m_platImageView);
    m_platDesc = Label::make({70, 25, 130, 20});
    m_platDesc->setFont(Font::systemFontOfSize(13));
    m_platDesc->setTextColor(Color::blackColor());
    m_platDesc->setNumberOfLines(1);
    content->addSubview(m_platDesc);
    m_authorBtn = Button::make({220, 20, 80, 30});
    m_authorBtn->setTitleColorForState(Color::blackColor(), ControlStates::Normal);
    m_authorBtn->titleLabel()->setFont(Font::systemFontOfSize(14));
    content->addSubview(m_authorBtn);
}

void AuthorCell::setCellContentPlatTypeIsAuthor(const std::string& image, const std::string& platType,
                                                const std::string& isAuthor) {
    m_platImageView->setImage(Image::imageNamed(image));
    m_platDesc->setText(platType);
    m_authorBtn->setTitleForState(isAuthor, ControlStates::Normal);
}
