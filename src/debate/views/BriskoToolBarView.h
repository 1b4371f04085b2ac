#pragma once
// The mention tool bar of the debate screen, 320 × 89: the strip at the top (40 high) tells
// whom the next post addresses ("您正@" and the choose button, tag 2) with the close button
// (tag 1) at its right; the lower 49 points carry the input board picture, where the screen
// puts its speak button. Both buttons call the close handler given at creation with their
// tag. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <string>

class BriskoToolBarView : public platform::ui::View {
public:
    using CloseHandler = std::function<void(int tag)>;
    static std::shared_ptr<BriskoToolBarView> initWithFrameCloseHandler(const platform::ui::Rect& frame,
                                                                        CloseHandler handler);
    explicit BriskoToolBarView(const platform::ui::Rect& frame) : View(frame) {}
    std::string className() const override { return "BriskoToolBarView"; }

    void loadAtView();
    void closeAction(int tag);
    // NO hides the mention strip and moves the close button down to y 40.
    void setIsShowAt(bool show);
    void setSelBtnTitle(const std::string& title);
    void selectPeople() {}

    const std::string& uerName() const { return m_uerName; }
    void setUerName(std::string name) { m_uerName = std::move(name); }
    const std::shared_ptr<platform::ui::View>& atView() const { return m_atView; }
    const std::shared_ptr<platform::ui::Button>& closeBtn() const { return m_closeBtn; }
    const std::shared_ptr<platform::ui::Button>& selBtn() const { return m_selBtn; }

private:
    CloseHandler m_handler;
    std::string m_uerName;
    std::shared_ptr<platform::ui::View> m_atView;
    std::shared_ptr<platform::ui::Button> m_closeBtn;
    std::shared_ptr<platform::ui::Button> m_selBtn;
    std::shared_ptr<platform::ui::Label> m_atLabel;
};
