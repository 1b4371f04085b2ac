#pragma once
// A red rounded badge with a white border and a gloss showing a short text in bold system
// 14; as wide as its text plus 16.

#include "platform/ui/views/View.h"

#include <string>

class UIBadgeView : public platform::ui::View {
public:
    static std::shared_ptr<UIBadgeView> make(const platform::ui::Rect& frame = {});
    explicit UIBadgeView(const platform::ui::Rect& frame);

    const std::string& badgeString() const { return m_text; }
    // Sets the text and resizes the badge to it (keeping its origin).
    void setBadgeString(std::string text);

    std::string className() const override { return "UIBadgeView"; }
    std::vector<std::string> texts() const override { return {m_text}; }

private:
    std::string m_text;
};
