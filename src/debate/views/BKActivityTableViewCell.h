#pragma once
// An activity row: a downloaded picture with a state badge. Main thread only.

#include "platform/foundation/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

class BKActivityTableViewCell : public platform::ui::TableViewCell {
public:
    static std::shared_ptr<BKActivityTableViewCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                                 std::string reuseIdentifier);
    BKActivityTableViewCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

    // "pic": the picture's address; "status": "0" about to begin, "1" or "2" live, anything
    // else leaves the badge as it was.
    void setActivityWithInfo(const platform::Value& info);

    const std::shared_ptr<platform::ui::WebImageView>& bgImageView() const { return m_bgImageView; }
    const std::shared_ptr<platform::ui::ImageView>& stateImageView() const { return m_stateImageView; }

    std::string className() const override { return "BKActivityTableViewCell"; }

private:
    std::shared_ptr<platform::ui::WebImageView> m_bgImageView;
    std::shared_ptr<platform::ui::ImageView> m_stateImageView;
};
