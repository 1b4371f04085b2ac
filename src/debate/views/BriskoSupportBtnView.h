#pragma once
// The support bar at the top of the debate screen, 320 × 26: the blue and red segments in
// proportion to the two sides' votes, the two counts with a like icon at each end, and the
// host's vote logo beside the count of the host's side. The whole bar is one button whose
// touch shows the counts and then calls the handler. Until the user may see the counts the
// owner hides them and the bar shows the prompt "点击选择支持的观点". It follows
// "brisko.updateVoteCount" {"nRed", "nBlue"} by itself. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <string>

class BriskoSupportBtnView : public platform::ui::View {
public:
    static constexpr const char* kPrompt = "点击选择支持的观点";
    using SelectHandler = std::function<void(const std::shared_ptr<platform::ui::Button>&)>;

    static std::shared_ptr<BriskoSupportBtnView> initWithFrameSelectHandler(const platform::ui::Rect& frame,
                                                                            SelectHandler handler);
    explicit BriskoSupportBtnView(const platform::ui::Rect& frame) : View(frame) {}
    ~BriskoSupportBtnView() override;
    std::string className() const override { return "BriskoSupportBtnView"; }

    void setVFrame(const platform::ui::Rect& frame);
    void updateVoteBlueVoteRed(int32_t blue, int32_t red);
    // Side 1 beside the blue count, 2 beside the red count, anything else out of view.
    void showGzLogo(int32_t side);
    void hideUI();
    void showUI();
    void updateTitile(const std::string& title);
    void btnAction();

    const std::shared_ptr<platform::ui::ImageView>& leftIV() const { return m_leftIV; }
    const std::shared_ptr<platform::ui::ImageView>& rightIV() const { return m_rightIV; }
    const std::shared_ptr<platform::ui::ImageView>& leftSupportIV() const { return m_leftSupportIV; }
    const std::shared_ptr<platform::ui::ImageView>& rightSupportIV() const { return m_rightSupportIV; }
    const std::shared_ptr<platform::ui::Label>& leftCoutLabel() const { return m_leftCoutLabel; }
    const std::shared_ptr<platform::ui::Label>& rightCoutLabel() const { return m_rightCoutLabel; }
    const std::shared_ptr<platform::ui::Button>& btn() const { return m_btn; }
    const std::shared_ptr<platform::ui::ImageView>& gzVoteLogo() const { return m_gzVoteLogo; }

private:
    void build();
    void sizeLabels();
    void setSegments(double blue, double red);
    SelectHandler m_handler;
    std::shared_ptr<platform::ui::ImageView> m_background;
    std::shared_ptr<platform::ui::ImageView> m_leftIV;
    std::shared_ptr<platform::ui::ImageView> m_rightIV;
    std::shared_ptr<platform::ui::ImageView> m_leftSupportIV;
    std::shared_ptr<platform::ui::ImageView> m_rightSupportIV;
    std::shared_ptr<platform::ui::Label> m_leftCoutLabel;
    std::shared_ptr<platform::ui::Label> m_rightCoutLabel;
    std::shared_ptr<platform::ui::Button> m_btn;
    std::shared_ptr<platform::ui::ImageView> m_gzVoteLogo;
    bool m_observing = false;
};
