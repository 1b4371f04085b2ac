#pragma once
// The vote-prop views: BKButton, a button that underlines its title (the underline is a
// child view as wide as the title text, 1 point above the bottom); BriskoSupportView, the
// support panel in which the user votes for a side with vote props; BriskoPropView, the
// exchange dialog in which the user enters how many props to buy at 10 coins each. Each
// reports to its owner through the handler given at creation. Main thread.

#include "platform/foundation/Value.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class BKButton : public platform::ui::Button {
public:
    static std::shared_ptr<BKButton> make(const platform::ui::Rect& frame = {});
    explicit BKButton(const platform::ui::Rect& frame) : Button(frame) {}
    std::string className() const override { return "BKButton"; }

    // Sets the normal title and redraws the underline.
    void setUnderlinedTitle(const std::string& title);
    void layoutSubviews() override;
    const std::shared_ptr<platform::ui::View>& underline() const { return m_underline; }

private:
    std::shared_ptr<platform::ui::View> m_underline;
};

class BriskoSupportView : public platform::ui::View {
public:
    // Tags: 0 blue vote, 1 red vote, 3 the "如何获取？" link, 4 fold.
    using SupportHandler = std::function<void(int tag)>;

    static std::shared_ptr<BriskoSupportView> initWithFrameSupportHandler(const platform::ui::Rect& frame,
                                                                          SupportHandler handler);
    // The views alone, without handler or observers.
    static std::shared_ptr<BriskoSupportView> initWithFrame(const platform::ui::Rect& frame);
    explicit BriskoSupportView(const platform::ui::Rect& frame) : View(frame) {}
    ~BriskoSupportView() override;
    std::string className() const override { return "BriskoSupportView"; }

    // "" for an absent title.
    void updateSupportInfoRedTitleBlueTitle(const std::optional<std::string>& red,
                                            const std::optional<std::string>& blue);
    void btnAction(int tag);
    int32_t propCount() const { return m_propCount; }
    void setPropCount(int32_t count) { m_propCount = count; }

    const std::shared_ptr<platform::ui::Label>& leftTitleLabel() const { return m_leftTitleLabel; }
    const std::shared_ptr<platform::ui::Label>& rightTitleLabel() const { return m_rightTitleLabel; }
    const std::shared_ptr<platform::ui::ImageView>& leftAvatar() const { return m_leftAvatar; }
    const std::shared_ptr<platform::ui::Label>& leftUserLabel() const { return m_leftUserLabel; }
    const std::shared_ptr<platform::ui::ImageView>& rightAvatar() const { return m_rightAvatar; }
    const std::shared_ptr<platform::ui::Label>& rightUserLabel() const { return m_rightUserLabel; }
    const std::shared_ptr<platform::ui::Button>& leftBtn() const { return m_leftBtn; }
    const std::shared_ptr<platform::ui::Button>& rightbtn() const { return m_rightbtn; }
    const std::shared_ptr<platform::ui::Label>& propLabel() const { return m_propLabel; }
    const std::shared_ptr<BKButton>& linkButton() const { return m_link; }
    const std::shared_ptr<platform::ui::Button>& upDirecView() const { return m_upDirecView; }

private:
    void build();
    std::shared_ptr<platform::ui::Label> addTitleLabel(const char* colour, double x);
    std::shared_ptr<platform::ui::Button> addActionButton(std::shared_ptr<platform::ui::Button> b, int tag);
    void buildPropLine();
    // One side's avatar and user label, under its vote button from `x`.
    void buildSideUser(double x, std::shared_ptr<platform::ui::ImageView>& avatar,
                       std::shared_ptr<platform::ui::Label>& label);
    void showHeld(const platform::Value& count);
    SupportHandler m_handler;
    int32_t m_propCount = 0;
    bool m_observing = false;
    std::shared_ptr<platform::ui::Label> m_leftTitleLabel;
    std::shared_ptr<platform::ui::Label> m_rightTitleLabel;
    std::shared_ptr<platform::ui::ImageView> m_leftAvatar;
    std::shared_ptr<platform::ui::Label> m_leftUserLabel;
    std::shared_ptr<platform::ui::ImageView> m_rightAvatar;
    std::shared_ptr<platform::ui::Label> m_rightUserLabel;
    std::shared_ptr<platform::ui::Button> m_leftBtn;
    std::shared_ptr<platform::ui::Button> m_rightbtn;
    std::shared_ptr<platform::ui::Label> m_propLabel;
    std::shared_ptr<BKButton> m_link;
    std::shared_ptr<platform::ui::Button> m_upDirecView;
};

class BriskoPropView : public platform::ui::View, public platform::ui::TextFieldDelegate {
public:
    // Tag 1 confirm, 2 cancel, with the field's count (0 when it holds no number).
    using SelectHandler = std::function<void(int tag, int count)>;
    static std::shared_ptr<BriskoPropView> initWithFrameSelectHandler(const platform::ui::Rect& frame,
                                                                      SelectHandler handler);
    explicit BriskoPropView(const platform::ui::Rect& frame) : View(frame) {}
    ~BriskoPropView() override;
    std::string className() const override { return "BriskoPropView"; }

    void textChanged();
    void btnAction(int tag);
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& text) override;
    const std::shared_ptr<platform::ui::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<platform::ui::Label>& countLabel() const { return m_countLabel; }
    const std::shared_ptr<platform::ui::Button>& sureButton() const { return m_sure; }
    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return m_cancel; }

private:
    void build();
    SelectHandler m_handler;
    std::shared_ptr<platform::ui::TextField> m_textField;
    std::shared_ptr<platform::ui::Label> m_countLabel;
    std::shared_ptr<platform::ui::Button> m_sure;
    std::shared_ptr<platform::ui::Button> m_cancel;
};
