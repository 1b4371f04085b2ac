#pragma once
// One post of a debate topic (also of a past debate and of its comments): avatar, level,
// name, the post's number badge, time, coins and the post itself (text or picture in a
// bubble, or the notice of a deleted post); a voice post leaves the bubble area to the voice
// bubble that the list adds. The selected row shows the bottom bar (reply, share, follow).
// Lists call setStyles, setIsShowBottomView and then setMessage, which lays the cell out.
// Main thread; the two notifications it observes may come from any thread.

#include "core/models/BriskoChatMessage.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

// (tag, user id, user name): 1 reply with a mention, 2 share, 3 follow.
using BriskoSelectHandler = std::function<void(int tag, const std::string& userIdx, const std::string& userName)>;
// (full-size picture address, picture view).
using BriskoShowImageHandler =
    std::function<void(const std::string& url, const std::shared_ptr<platform::ui::View>& imageView)>;
// (user id, user name, avatar address).
using BriskoAvatarHandler =
    std::function<void(const std::string& userIdx, const std::string& userName, const std::string& avatarUrl)>;

// The coin badge of a post: hidden at 0, else "×n".
class BriskoCellGiftView : public platform::ui::View {
public:
    static std::shared_ptr<BriskoCellGiftView> initWithFrame(const platform::ui::Rect& frame);
    explicit BriskoCellGiftView(const platform::ui::Rect& frame);
    std::string className() const override { return "BriskoCellGiftView"; }
    void setGiftCount(int32_t count);
    int32_t giftCount() const { return m_giftCount; }
    const std::shared_ptr<platform::ui::ImageView>& coinView() const { return m_coinView; }
    const std::shared_ptr<platform::ui::Label>& coinLabel() const { return m_coinLabel; }

private:
    int32_t m_giftCount = 0;
    std::shared_ptr<platform::ui::ImageView> m_coinView;
    std::shared_ptr<platform::ui::Label> m_coinLabel;
};

// The bar under the selected post: reply (tag 1), share (2) and follow (3), and the @ count.
class BriskoCellBottomView : public platform::ui::View {
public:
    static constexpr double kHeight = 35;

    static std::shared_ptr<BriskoCellBottomView> initWithFrameSelectHandler(const platform::ui::Rect& frame,
                                                                            BriskoSelectHandler handler);
    explicit BriskoCellBottomView(const platform::ui::Rect& frame);
    std::string className() const override { return "BriskoCellBottomView"; }

    // A count other than -1 becomes the @ count; the type picks the follow button's picture.
    void updateFollowFollowType(int32_t count, int32_t type);
    void btnAction(int tag);
    int32_t followType() const { return m_followType; }
    const std::string& userIdx() const { return m_userIdx; }
    void setUserIdx(std::string v) { m_userIdx = std::move(v); }
    const std::string& userName() const { return m_userName; }
    void setUserName(std::string v) { m_userName = std::move(v); }
    const std::shared_ptr<platform::ui::Button>& supportBtn() const { return m_supportBtn; }
    const std::shared_ptr<platform::ui::Button>& atBtn() const { return m_atBtn; }
    const std::shared_ptr<platform::ui::Button>& shareBtn() const { return m_shareBtn; }
    const std::shared_ptr<platform::ui::Label>& atCountLabel() const { return m_atCountLabel; }

private:
    BriskoSelectHandler m_handler;
    std::string m_userIdx;
    std::string m_userName;
    int32_t m_followType = -1;
    std::shared_ptr<platform::ui::Button> m_atBtn;
    std::shared_ptr<platform::ui::Button> m_shareBtn;
    std::shared_ptr<platform::ui::Button> m_supportBtn;
    std::shared_ptr<platform::ui::Label> m_atCountLabel;
};

class BriskoChatsCell : public platform::ui::TableViewCell {
public:
    static std::shared_ptr<BriskoChatsCell> initWithStyleReuseIdentifierSelectHandlerShowImageHandlerAvatarHander(
        platform::ui::TableViewCellStyle style, std::string reuseIdentifier, BriskoSelectHandler selectHandler,
        BriskoShowImageHandler showImageHandler, BriskoAvatarHandler avatarHandler);
    BriskoChatsCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~BriskoChatsCell() override;
    std::string className() const override { return "BriskoChatsCell"; }

    // Post labels: kind 2 names the first four posts, any other kind leaves them empty.
    static std::string getGangTypeType(int32_t number, int32_t kind);
    static std::string getGangImageName(int32_t number);
    static std::string getImageNameWith(int32_t level);
    // Height of a post's text: 14 points within 210 × 1000, wrapping by character.
    static platform::ui::Size measureContent(const std::string& text);

    void setStyles(int32_t styles) { m_styles = styles; }
    int32_t styles() const { return m_styles; }
    void setIsShowBottomView(bool show) { m_isShowBottomView = show; }
    bool isShowBottomView() const { return m_isShowBottomView; }
    // Keeps the post and lays out the whole cell from it, the style and the bottom-bar flag.
    void setMessage(std::shared_ptr<BriskoChatMessage> message);
    const std::shared_ptr<BriskoChatMessage>& message() const { return m_message; }
    // Tag 1 the avatar, any other the picture.
    void maskButtonAction(int tag);

    const std::shared_ptr<platform::ui::ImageView>& cellBgImageView() const { return m_cellBgImageView; }
    const std::shared_ptr<platform::ui::WebImageView>& avatar() const { return m_avatar; }
    const std::shared_ptr<platform::ui::ImageView>& gzTagImageView() const { return m_gzTagImageView; }
    const std::shared_ptr<platform::ui::Button>& avatarBtn() const { return m_avatarBtn; }
    const std::shared_ptr<platform::ui::ImageView>& levelImageView() const { return m_levelImageView; }
    const std::shared_ptr<BriskoCellGiftView>& giftView() const { return m_giftView; }
    const std::shared_ptr<platform::ui::ImageView>& countImageView() const { return m_countImageView; }
    const std::shared_ptr<platform::ui::Label>& countLabel() const { return m_countLabel; }
    const std::shared_ptr<platform::ui::Label>& resCountLabel() const { return m_resCountLabel; }
    const std::shared_ptr<platform::ui::Label>& usrLabel() const { return m_usrLabel; }
    const std::shared_ptr<platform::ui::Label>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<platform::ui::ImageView>& bubbleImageView() const { return m_bubbleImageView; }
    const std::shared_ptr<platform::ui::Label>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::ui::WebImageView>& pictureView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Button>& maskButton() const { return m_maskButton; }
    const std::shared_ptr<BriskoCellBottomView>& bottomView() const { return m_bottomView; }

private:
    void build();
    std::shared_ptr<platform::ui::Button> makeMaskButton(int tag);
    void buildPosterViews(platform::ui::View& content);
    void buildLabels(platform::ui::View& content);
    void buildPostViews(platform::ui::View& content);
    void observeFollowUpdates();
    struct HeaderFit;
    void showAvatar(const std::string& url);
    HeaderFit showNames(const BriskoChatMessage& m, bool own, bool host, const std::string& time);
    double layOutOwnHeader(const HeaderFit& fit);
    double layOutOthersHeader(const HeaderFit& fit, bool host);
    double layOutBody(const BriskoChatMessage& m, const std::string& bubble, bool own, double edge);
    void clearPicture();
    void layOutBottom(const BriskoChatMessage& m, double contentBottom);
    void onUpdateAtRel(const platform::Value& info);
    void onUpdateFollow(const platform::Value& info);

    std::shared_ptr<BriskoChatMessage> m_message;
    int32_t m_styles = 0;
    bool m_isShowBottomView = false;
    BriskoSelectHandler m_selectHandler;
    BriskoShowImageHandler m_showImageHandler;
    BriskoAvatarHandler m_avatarHandler;

    std::shared_ptr<platform::ui::ImageView> m_cellBgImageView;
    std::shared_ptr<platform::ui::WebImageView> m_avatar;
    std::shared_ptr<platform::ui::ImageView> m_gzTagImageView;
    std::shared_ptr<platform::ui::Button> m_avatarBtn;
    std::shared_ptr<platform::ui::ImageView> m_levelImageView;
    std::shared_ptr<BriskoCellGiftView> m_giftView;
    std::shared_ptr<platform::ui::ImageView> m_countImageView;
    std::shared_ptr<platform::ui::Label> m_countLabel;
    std::shared_ptr<platform::ui::Label> m_resCountLabel;
    std::shared_ptr<platform::ui::Label> m_usrLabel;
    std::shared_ptr<platform::ui::Label> m_dateLabel;
    std::shared_ptr<platform::ui::Label> m_stateLabel;
    std::shared_ptr<platform::ui::ImageView> m_bubbleImageView;
    std::shared_ptr<platform::ui::Label> m_contentLabel;
    std::shared_ptr<platform::ui::WebImageView> m_imageView;
    std::shared_ptr<platform::ui::Button> m_maskButton;
    std::shared_ptr<BriskoCellBottomView> m_bottomView;
};
