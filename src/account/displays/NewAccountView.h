/*
 * Declares the card as a view that is also driven through INewAccountView, so its owner can fill
 * in the account and set the blocks without knowing the concrete class. The setters only store
 * blocks; the button actions made in build() read them on a tap. The accessors expose the labels
 * and buttons that build() creates.
 */
#pragma once
// The new-account card: a newly handed-out 7-day VIP trial account (its number and nickname,
// "VIP1(7天)", "400币") with three buttons, each running its block when one is set. The card
// never closes itself; the caller's popup does. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"
#include "shell/INewAccountView.h"

#include <memory>
#include <string>

class NewAccountView : public platform::ui::View, public INewAccountView {
public:
    // Use this to get a usable card: the public constructor alone leaves the label and button
    // pointers null, and setUserIdNickName() dereferences two of them.
    static std::shared_ptr<NewAccountView> initWithFrameUserIdNickName(const platform::ui::Rect& frame,
                                                                       const std::string& userId,
                                                                       const std::string& nickName);
    explicit NewAccountView(const platform::ui::Rect& frame);

    // INewAccountView
    void setUserIdNickName(const std::string& userId, const std::string& nickName) override;
    // A new block takes effect from the next tap, even on a card already built; an empty one makes
    // the button do nothing.
    void setUseNewAccountBlock(Block block) override { m_useNewAccountBlock = std::move(block); }
    void setDontUseNewAccountcloseBlock(Block block) override { m_dontUseNewAccountcloseBlock = std::move(block); }
    void setCloseBlock(Block block) override { m_closeBlock = std::move(block); }

    // The accessors return references to the card's own pointers, so copy the pointer if it must
    // outlive the card.
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_title; }
    const std::shared_ptr<platform::ui::Label>& idLabel() const { return m_id; }
    const std::shared_ptr<platform::ui::Label>& nickNameLabel() const { return m_nickName; }
    const std::shared_ptr<platform::ui::Label>& levelLabel() const { return m_level; }
    const std::shared_ptr<platform::ui::Label>& assetsLabel() const { return m_assets; }
    const std::shared_ptr<platform::ui::Button>& useButton() const { return m_useButton; }
    const std::shared_ptr<platform::ui::Button>& dontUseButton() const { return m_dontUseButton; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return m_closeButton; }

    std::string className() const override { return "NewAccountView"; }

private:
    void build();
    std::shared_ptr<platform::ui::Button> addButton(const platform::ui::Rect& frame, const char* image,
                                                    Block NewAccountView::*block);
    std::shared_ptr<platform::ui::Label> addLabel(const platform::ui::Rect& frame, const std::string& text,
                                                  const char* color);

    // addButton() receives the addresses of these members, which ties each button to its field
    // rather than to the block stored there at the time.
    Block m_useNewAccountBlock, m_dontUseNewAccountcloseBlock, m_closeBlock;
    std::shared_ptr<platform::ui::Label> m_title, m_id, m_nickName, m_level, m_assets;
    std::shared_ptr<platform::ui::Button> m_useButton, m_dontUseButton, m_closeButton;
};
