#pragma once
// The vote-prop exchange screen: how to get vote props, and the dialog that buys them with
// coins. Presented modally by the room screen, which gives it the purchase handler. Main
// thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "shell/IBriskoPropController.h"

#include <memory>

class BriskoPropView;

class BriskoPropController : public platform::ui::ViewController, public IBriskoPropController {
public:
    static constexpr int kMaxCount = 10000;
    static std::shared_ptr<BriskoPropController> initWithNibNameBundleSelectHandler(SelectHandler handler);
    BriskoPropController() = default;
    ~BriskoPropController() override;
    std::string className() const override { return "BriskoPropController"; }

    void setSelectHandler(SelectHandler handler) override { m_selectHandler = std::move(handler); }
    void viewDidLoad() override;
    void touchesEnded(const platform::ui::Touches& touches) override;

    void btnAction();
    void backAction();
    // The dialog's answer: checks the count and the balance, then hands it on.
    void dialogAnswered(int tag, int count);

    const std::shared_ptr<BriskoPropView>& tpView() const { return m_tpView; }
    const std::shared_ptr<platform::ui::View>& bgView() const { return m_bgView; }
    const std::shared_ptr<platform::ui::TextView>& textView() const { return m_textView; }
    const std::shared_ptr<platform::ui::Button>& exchangeButton() const { return m_exchange; }

private:
    SelectHandler m_selectHandler;
    std::shared_ptr<BriskoPropView> m_tpView;
    std::shared_ptr<platform::ui::View> m_bgView;
    std::shared_ptr<platform::ui::TextView> m_textView;
    std::shared_ptr<platform::ui::Button> m_exchange;
    bool m_observing = false;
};
