#pragma once
// A row of the authorisation list: the platform's picture (50 × 50, rounded), its name and a
// button. Main thread.

#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class AuthorCell : public platform::ui::TableViewCell {
public:
    static std::shared_ptr<AuthorCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                    std::string reuseIdentifier);
    AuthorCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

    // The picture by name, the platform's name and the button's title.
    void setCellContentPlatTypeIsAuthor(const std::string& image, const std::string& platType,
                                        const std::string& isAuthor);

    const std::shared_ptr<platform::ui::ImageView>& platImageView() const { return m_platImageView; }
    const std::shared_ptr<platform::ui::Label>& platDesc() const { return m_platDesc; }
    const std::shared_ptr<platform::ui::Button>& authorBtn() const { return m_authorBtn; }
    std::string className() const override { return "AuthorCell"; }

private:
    void build();

    std::shared_ptr<platform::ui::ImageView> m_platImageView;
    std::shared_ptr<platform::ui::Label> m_platDesc;
    std::shared_ptr<platform::ui::Button> m_authorBtn;
};
