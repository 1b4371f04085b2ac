#pragma once
// A row of a table: a content view (where screens add their own subviews, found again by
// tag when the cell is reused), a text label, a detail label and an image view made on
// first use, an accessory, selection state, and the editing controls the table shows (the
// delete control in editing mode and the delete confirmation button of a swipe).

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class TableView;

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

// The delete control at a deletable row's left in editing mode: the phone's round red minus
// sign, drawn by the renderer in the middle of the control. Tapping it brings the row's delete
// confirmation up; while that shows, the minus stands upright (the phone turns it a quarter).
class TableViewCellEditingControl : public Button {
public:
    static constexpr double kDiameter = 22;
    explicit TableViewCellEditingControl(const Rect& frame = {}) : Button(frame) {}

    // Upright while the row's delete confirmation shows.
    bool isTurned() const { return m_turned; }
    void setTurned(bool turned) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_turned = turned;
    }

    std::string className() const override { return "TableViewCellEditingControl"; }

protected:
    void describeProperties(std::string& out) const override {
        Button::describeProperties(out);
        if (m_turned) out += " turned";
    }

private:
    bool m_turned = false;
};

class TableViewCell : public View {
public:
    static constexpr double kAccessoryWidth = 20;
    // How far the text (and the image before it) stands from the content's edges.
    static constexpr double kTextInset = 10;
    static constexpr double kDeleteButtonWidth = 64;
    static constexpr double kEditingIndent = 38;

    static std::shared_ptr<TableViewCell> make(TableViewCellStyle style, std::string reuseIdentifier);
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Called when the table hands the cell out again; subviews and tags are kept.
    virtual void prepareForReuse() {}

    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    // None for the default style.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_selectionStyle = style;
    }
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_selectedBackgroundView = std::move(view);
    }

    bool isSelected() const { return m_selected; }
    virtual void setSelectedAnimated(bool selected, bool animated);
    void setSelected(bool selected) {
        CORVINA_ASSERT_MAIN_THREAD();
        setSelectedAnimated(selected, false);
    }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);

    bool isEditing() const { return m_editing; }
    virtual void setEditingAnimated(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return m_deleteButton != nullptr; }
    // The confirmation button ("删除" unless the table's delegate says otherwise), when shown.
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return m_deleteButton; }
    // The delete control shown in editing mode, when shown.
    const std::shared_ptr<TableViewCellEditingControl>& editingControl() const { return m_editingControl; }

    void layoutSubviews() override;
    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    std::string className() const override { return "TableViewCell"; }
    std::vector<std::string> texts() const override;

protected:
    void describeProperties(std::string& out) const override;

private:
    friend class TableView;
    void showDeleteConfirmation(const std::string& title, std::function<void()> onTap);
    void hideDeleteConfirmation();
    void showEditingControl(bool show, std::function<void()> onTap);
    std::shared_ptr<TableView> table() const { return m_table.lock(); }

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    std::shared_ptr<View> m_accessoryView;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<Button> m_deleteButton;
    std::shared_ptr<TableViewCellEditingControl> m_editingControl;
    std::weak_ptr<TableView> m_table;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
};

}  // namespace platform::ui
