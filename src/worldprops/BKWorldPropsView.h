#pragma once
// The world-props send dialog: over a dimmed screen, a panel in which the user picks the
// receiver's platform (a popover of five), types the receiver's user number (looked up by
// the room server when the edit ends), writes a message of at most 20 units, picks the
// spacecraft or the missile and sends — when a look-up has named the receiver, the receiver
// is not the user, the message fits and the user holds 1,000,000 coins; otherwise a
// reminder shows for 3 seconds. The dialog does no networking: the room hands it four
// blocks and posts the look-up answers as "SearchPlatformUser", from any thread; the whole
// answer is handled on the main queue, and one that arrives after the dialog has gone does
// nothing. It grows in over 0.4 s and shrinks away over 0.4 s (invisible from 0.38 s),
// then runs the close block and leaves its superview; it keeps itself alive until then.
// Main thread, but for the notification.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"
#include "shell/IBKWorldPropsView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class LGUIPlaceHolderTextView;

class BKWorldPropsView : public platform::ui::View,
                         public IBKWorldPropsView,
                         public platform::ui::TextFieldDelegate,
                         public platform::ui::TextViewDelegate,
                         public platform::ui::AnimationDelegate {
public:
    static constexpr const char* kAnimationKey = "BKWorldPropsViewAnimationKey";
    static constexpr const char* kWrongId = "你输入的用户ID有误，请重新填写";
    static constexpr const char* kSearching = "正在查询中...";
    static constexpr const char* kNoReceiver = "请先输入正确的用户数字ID...";
    static constexpr const char* kNotToSelf = "不能给自己赠送道具...";
    static constexpr const char* kTooLong = "赠言超出最大可输入长度...";
    static constexpr const char* kNoCoins = "您的币不足，请充值...";
    static constexpr int kMaxUnits = 20;
    static constexpr int64_t kPrice = 1000000;
    static constexpr double kReminderSeconds = 3.0;
    static constexpr double kFadeDelay = 0.38;
    static constexpr double kAnimationDuration = 0.4;

    // The platforms: display name and code, in table order.
    struct Platform {
        const char* name;
        const char* code;
    };
    static const std::vector<Platform>& platforms();

    static std::shared_ptr<BKWorldPropsView> initWithFrame(const platform::ui::Rect& frame);
    explicit BKWorldPropsView(const platform::ui::Rect& frame) : View(frame) {}
    ~BKWorldPropsView() override;

    // IBKWorldPropsView.
    void setRechargeBlock(RechargeBlock block) override { m_rechargeBlock = std::move(block); }
    void setSearchUserBlock(SearchUserBlock block) override { m_searchUserBlock = std::move(block); }
    void setSendBlock(SendBlock block) override { m_sendBlock = std::move(block); }
    void setCloseBlock(CloseBlock block) override { m_closeBlock = std::move(block); }
    void showPopView() override;
    void setViewToSendUserId(const std::string& userId) override;

    void hidePopView();
    // The look-up answer (any thread, while the dialog lives); the observer's way in.
    void searchPlatformUser(const platform::Notification& notification);
    // The platform code of the platform label ("01" for a name outside the table).
    std::string getToSendPlatformId() const;
    // Message length: (non-zero bytes of the UTF-16 text + 1) / 2.
    static int convertToInt(const std::string& text);
    void reminderLabelAppear(const std::string& text);
    void reminderLabelHidden();

    // Button actions.
    void chooseplatformBtnAction();
    void worldPropsShipBtnAction();
    void worldPropsMissilesBtnAction();
    void rechargeBtnAction();
    void sendBtnAction();
    void closeBtnClick();

    // Delegates.
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;
    bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& view, platform::ui::Range range,
                                                        const std::string& text) override;
    void textViewDidChange(platform::ui::TextView& view) override;
    void animationDidStopFinished(platform::ui::Animation& animation, bool finished) override;

    // Properties.
    const std::shared_ptr<platform::ui::View>& popView() const { return m_popView; }
    const std::shared_ptr<platform::ui::TextField>& userIdxTextField() const { return m_userIdxTextField; }
    const std::shared_ptr<LGUIPlaceHolderTextView>& inputTextView() const { return m_inputTextView; }
    const std::shared_ptr<platform::ui::Label>& platformLabel() const { return m_platformLabel; }
    const std::shared_ptr<platform::ui::Label>& leftNumerLabel() const { return m_leftNumerLabel; }
    const std::shared_ptr<platform::ui::ImageView>& chosenIconImageView() const { return m_chosenIconImageView; }
    const std::shared_ptr<platform::ui::Label>& toUserShowLabel() const { return m_toUserShowLabel; }
    const std::shared_ptr<platform::ui::Label>& reminderLabel() const { return m_reminderLabel; }
    int worldPropsType() const { return m_worldPropsType; }
    const std::vector<std::string>& platformArray() const { return m_platformArray; }
    const std::optional<std::string>& toSendUserId() const { return m_toSendUserId; }
    const std::optional<std::string>& toSendNickName() const { return m_toSendNickName; }
    // The buttons, for the room's tests.
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<platform::ui::Button>& platformButton() const { return m_platformButton; }
    const std::shared_ptr<platform::ui::Button>& shipButton() const { return m_shipButton; }
    const std::shared_ptr<platform::ui::Button>& missilesButton() const { return m_missilesButton; }
    const std::shared_ptr<platform::ui::Button>& rechargeButton() const { return m_rechargeButton; }
    const std::shared_ptr<platform::ui::Button>& sendButton() const { return m_sendButton; }

    std::string className() const override { return "BKWorldPropsView"; }

private:
    void build();
    // Calls a method of the dialog while it lives.
    platform::ui::Control::Action buttonAction(void (BKWorldPropsView::*method)());
    // A picture button on the panel that calls a method of the dialog.
    std::shared_ptr<platform::ui::Button> addButton(const platform::ui::Rect& frame, const char* image,
                                                    void (BKWorldPropsView::*method)());
    void layOutPanel();
    void layOutPlatformChoice();
    void layOutReceiver(const std::shared_ptr<BKWorldPropsView>& self);
    void layOutMessage(const std::shared_ptr<BKWorldPropsView>& self);
    void layOutProps();
    void layOutPriceAndSend();
    void forgetReceiver();
    void lookUp();
    static void receiveAnswer(const std::weak_ptr<BKWorldPropsView>& weak, const platform::Notification& notification);
    void answer(int nRet, int nIdx, const std::string& nick);

    std::shared_ptr<platform::ui::View> m_popView;
    std::shared_ptr<platform::ui::TextField> m_userIdxTextField;
    std::shared_ptr<LGUIPlaceHolderTextView> m_inputTextView;
    std::shared_ptr<platform::ui::Label> m_platformLabel, m_leftNumerLabel, m_toUserShowLabel, m_reminderLabel;
    std::shared_ptr<platform::ui::ImageView> m_chosenIconImageView;
    int m_worldPropsType = 0;
    std::vector<std::string> m_platformArray;
    std::optional<std::string> m_toSendUserId, m_toSendNickName;
    RechargeBlock m_rechargeBlock;
    SearchUserBlock m_searchUserBlock;
    SendBlock m_sendBlock;
    CloseBlock m_closeBlock;

    std::shared_ptr<platform::ui::Button> m_closeButton, m_platformButton, m_shipButton, m_missilesButton,
        m_rechargeButton, m_sendButton;
    platform::NotificationCenter::Token m_observer{};
    std::shared_ptr<BKWorldPropsView> m_hiding;  // alive until the shrinking ends
};
