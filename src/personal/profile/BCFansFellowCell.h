#pragma once
// A row of the follows and fans list: the user's picture (50 points, rounded), name and a
// follow button whose picture tells the follow state. A tap on the button of a row showing a
// followed state asks "确定要取消关注" first and then hands (row, user index, NO) to the
// select handler; any other row hands (row, user index, YES) at once. Main thread.

#include "core/models/BCFanFellowEntity.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/lists/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class WebImageView;
}

class BCFansFellowCell : public platform::ui::TableViewCell, public platform::ui::ActionSheetDelegate {
public:
    using SelectHandler = std::function<void(int index, const std::string& uidx, bool follow)>;
    static constexpr const char* kPlaceholder = "main_head_profile.png";
    static constexpr const char* kUnfollowQuestion = "确定要取消关注";

    static std::shared_ptr<BCFansFellowCell> initWithStyleReuseIdentifierSelectHandler(
        platform::ui::TableViewCellStyle style, const std::string& reuseIdentifier, SelectHandler handler);
    BCFansFellowCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

    // 0 the follows list, 1 the fans list.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    const std::shared_ptr<BCFanFellowEntity>& dic() const { return m_dic; }
    // Shows the entry: picture, name and button picture.
    void setDic(std::shared_ptr<BCFanFellowEntity> entry);

    // The follow button's action.
    void fellowAction();
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    const std::shared_ptr<platform::ui::WebImageView>& avatar() const { return m_avatar; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::ui::Button>& btnShowDesc() const { return m_btnShowDesc; }
    // The name and button picture rules.
    static std::string displayName(const BCFanFellowEntity& entry);
    static std::string buttonPicture(const BCFanFellowEntity& entry, int type);
    // Whether the row shows a followed state (its button asks before unfollowing).
    static bool showsFollowed(const BCFanFellowEntity& entry, int type);

    std::string className() const override { return "BCFansFellowCell"; }

private:
    void build();

    std::shared_ptr<platform::ui::WebImageView> m_avatar;
    std::shared_ptr<platform::ui::Label> m_nameLabel;
    std::shared_ptr<platform::ui::Button> m_btnShowDesc;
    std::shared_ptr<BCFanFellowEntity> m_dic;
    int m_type = 0;
    int m_index = 0;
    SelectHandler m_handler;
};
