#pragma once
// The promotion award: a greeting, the scratch card with the prize under its cover, and the
// promotions left today. Scratching the cover away stores the row's scratch state and shows
// the prize. Drawn anew on "drawSratchCompent". Main thread.

#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <string>

class ScratchCoverView;
namespace platform::ui {
class ImageView;
class Label;
class TextView;
}  // namespace platform::ui

class RecommandViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kPcPlatformName = "Vemora";

    static std::shared_ptr<RecommandViewController> init();
    RecommandViewController();
    ~RecommandViewController() override;

    int alreadySrach() const { return m_alreadySrach; }
    void setAlreadySrach(int scratched) { m_alreadySrach = scratched; }
    int leftCnt() const { return m_leftCnt; }
    void setLeftCnt(int count) { m_leftCnt = count; }
    const std::string& msgContent() const { return m_msgContent; }
    void setMsgContent(std::string prize) { m_msgContent = std::move(prize); }
    int cellRow() const { return m_cellRow; }
    void setCellRow(int row) { m_cellRow = row; }

    // Removes every subview and draws the screen anew.
    void drawSratchCompent();
    // The cover was scratched away.
    void notiDrawFinish();

    const std::shared_ptr<platform::ui::TextView>& textView() const { return m_textView; }
    const std::shared_ptr<platform::ui::ImageView>& cardView() const { return m_cardView; }
    const std::shared_ptr<platform::ui::Label>& prizeLabel() const { return m_prizeLabel; }
    const std::shared_ptr<platform::ui::Label>& leftLabel() const { return m_leftLabel; }
    // Null once scratched.
    const std::shared_ptr<ScratchCoverView>& coverView() const { return m_cover; }

    void viewDidLoad() override;
    std::string className() const override { return "RecommandViewController"; }

private:
    int m_alreadySrach = -1;
    int m_leftCnt = -1;
    std::string m_msgContent;
    int m_cellRow = 0;
    std::shared_ptr<platform::ui::TextView> m_textView;
    std::shared_ptr<platform::ui::ImageView> m_cardView;
    std::shared_ptr<platform::ui::Label> m_prizeLabel;
    std::shared_ptr<platform::ui::Label> m_leftLabel;
    std::shared_ptr<ScratchCoverView> m_cover;
};
