/*
 * Fills a list row from one entry and turns taps on its button into calls of the select handler.
 * The factory stores the handler and builds the subviews, setDic derives the name and pictures,
 * and a tap reads the same entry and type again. setType only stores its value, so it has to come
 * before setDic for the button picture to match the list. The cell reports the wish to follow or
 * unfollow and leaves the entry and the button picture unchanged.
 */
#include "personal/profile/BCFansFellowCell.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<BCFansFellowCell> BCFansFellowCell::initWithStyleReuseIdentifierSelectHandler(
    TableViewCellStyle style, const std::string& reuseIdentifier, SelectHandler handler) {
    auto cell = std::make_shared<BCFansFellowCell>(style, reuseIdentifier);
    cell->m_handler = std::move(handler);
    // Runs after make_shared and not in the constructor, because build calls shared_from_this,
    // which needs an owning shared_ptr.
    cell->build();
    return cell;
}

BCFansFellowCell::BCFansFellowCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void BCFansFellowCell::build() {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    m_avatar = WebImageView::make({10, 10, 50, 50});
    m_avatar->setCornerRadius(5);
    m_avatar->setMasksToBounds(true);
    m_nameLabel = Label::make({70, 25, 170, 20});
    m_nameLabel->setFont(Font::systemFontOfSize(15));
    m_btnShowDesc = Button::make({250, 20, 60, 30});
    // The cell owns the button and the button keeps the action, so a strong pointer here would be
    // a cycle that keeps the cell alive.
    std::weak_ptr<BCFansFellowCell> weak = std::static_pointer_cast<BCFansFellowCell>(shared_from_this());
    m_btnShowDesc->addAction(
        [weak](const auto&) {
            if (auto cell = weak.lock()) cell->fellowAction();
        },
        ControlEvent::TouchUpInside);
    contentView()->addSubview(m_avatar);
    contentView()->addSubview(m_nameLabel);
    contentView()->addSubview(m_btnShowDesc);
}

std::string BCFansFellowCell::displayName(const BCFanFellowEntity& entry) {
    if (!entry.nickName.empty()) return entry.nickName;
    // Only a uid of exactly one space gives way to uidx.
    return entry.uid == " " ? entry.uidx : entry.uid;
}

// Has to stay in step with buttonPicture: true exactly where that returns something other than
// fellow.png. For type 0, myConcern "1" with an isConcern neither "0" nor "1" gives false and
// fellow.png.
bool BCFansFellowCell::showsFollowed(const BCFanFellowEntity& entry, int type) {
    if (type == 1) return entry.isConcern == "1";
    return entry.myConcern == "1" && (entry.isConcern == "1" || entry.isConcern == "0");
}

std::string BCFansFellowCell::buttonPicture(const BCFanFellowEntity& entry, int type) {
    if (type == 1) return entry.isConcern == "1" ? "userInfoFellowBoth.png" : "fellow.png";
    if (entry.myConcern == "1" && entry.isConcern == "1") return "userInfoFellowBoth.png";
    if (entry.myConcern == "1" && entry.isConcern == "0") return "userInfoFellowed.png";
    return "fellow.png";
}

void BCFansFellowCell::setDic(std::shared_ptr<BCFanFellowEntity> entry) {
    m_dic = std::move(entry);
    // A null entry leaves the old name and pictures showing, but the button then does nothing.
    if (!m_dic) return;
    auto placeholder = Image::imageNamed(kPlaceholder);
    if (m_dic->PhotoUrl.empty()) {
        // A load begun for the previous entry could otherwise finish later and replace the
        // placeholder.
        m_avatar->cancelCurrentImageLoad();
        m_avatar->setImage(placeholder);
    } else {
        m_avatar->setImageWithURLPlaceholderImage("http://" + m_dic->PhotoUrl, placeholder);
    }
    m_nameLabel->setText(displayName(*m_dic));
    m_btnShowDesc->setImageForState(Image::imageNamed(buttonPicture(*m_dic, m_type)), ControlStates::Normal);
}

void BCFansFellowCell::fellowAction() {
    if (!m_dic) return;
    if (showsFollowed(*m_dic, m_type)) {
        auto sheet = ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
            kUnfollowQuestion, std::static_pointer_cast<BCFansFellowCell>(shared_from_this()), "取消", "", {"确定"});
        sheet->showInView(shared_from_this());
        return;
    }
    if (m_handler) m_handler(m_index, m_dic->uidx, true);
}

void BCFansFellowCell::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // The entry is tested again because setDic may have cleared it while the sheet was open.
    if (index == sheet.cancelButtonIndex() || !m_dic) return;
    if (m_handler) m_handler(m_index, m_dic->uidx, false);
}
