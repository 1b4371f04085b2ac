#pragma once
// One conversation row: the partner's picture (looked up on the web service when the row has
// none, grey while the partner is offline), nick name, room number, time and unread badge;
// for the system conversation and the notice rows the picture of the notice kind. The room
// number and the time stand at the content view's right edge, the name and text lines end at a
// fixed distance from it, and a separator line given to the cell spans the content view: they
// follow its width when it narrows (in editing mode, behind the delete control, and while the
// delete button shows), placed again on every layout. Main thread.

#include "core/models/OffMsgListItem.h"
#include "core/web/ReplyEnvelope.h"
#include "offmsg/views/OffMsgClassCellDelegate.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

class PRequest;
namespace platform::ui {
class ImageView;
class Label;
class WebImageView;
}  // namespace platform::ui

class OffMsgClassCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kPhotoPath = "user/getUserPhotoBuyidx.aspx?uidx=";

    static std::shared_ptr<OffMsgClassCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                         std::string reuseIdentifier);
    OffMsgClassCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~OffMsgClassCell() override;

    const std::shared_ptr<OffMsgListItem>& item() const { return m_item; }
    // Holds the item and draws the row.
    void setItem(std::shared_ptr<OffMsgListItem> item);
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    void setDelegate(std::weak_ptr<OffMsgClassCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& sysStr() const { return m_sysStr; }
    void setSysStr(std::string text);
    // A line across the row, put into the content view in place of the last one: the cell keeps
    // its height and distance from the top and gives it the content view's width.
    void setSeparatorView(std::shared_ptr<platform::ui::View> line);
    const std::shared_ptr<platform::ui::View>& separatorView() const { return m_separatorView; }

    // Results of the picture lookup.
    void didDownloadAvatar(const std::string& url);
    void didFailerDownloadAvatar();
    // The lookup's reply text.
    void parserUpdateJsonData(const ReplyEnvelope& reply);

    const std::shared_ptr<platform::ui::WebImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& roomLabel() const { return m_roomLabel; }
    const std::shared_ptr<platform::ui::Label>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::ui::Label>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::ui::ImageView>& notReadBtn() const { return m_notReadBtn; }
    const std::shared_ptr<platform::ui::Label>& notReadLabel() const { return m_notReadLabel; }
    const std::shared_ptr<platform::ui::Label>& sysLabel() const { return m_sysLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "OffMsgClassCell"; }

private:
    class Lookup;
    // The labels and the separator line for the content view's width.
    void placeContent();
    void startLookup();
    void cancelLookup();
    void showPicture(const std::string& url);
    void showPlaceholder(bool grey);
    void greyIfOffline();

    std::shared_ptr<OffMsgListItem> m_item;
    int m_index = 0;
    std::weak_ptr<OffMsgClassCellDelegate> m_delegate;
    std::string m_sysStr;
    std::shared_ptr<platform::ui::WebImageView> m_imageView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_roomLabel;
    std::shared_ptr<platform::ui::Label> m_contentLabel;
    std::shared_ptr<platform::ui::Label> m_timeLabel;
    std::shared_ptr<platform::ui::ImageView> m_notReadBtn;
    std::shared_ptr<platform::ui::Label> m_notReadLabel;
    std::shared_ptr<platform::ui::Label> m_sysLabel;
    std::shared_ptr<platform::ui::View> m_separatorView;
    std::shared_ptr<Lookup> m_lookup;
    std::shared_ptr<PRequest> m_request;
};
