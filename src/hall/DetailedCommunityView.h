/*
 * Declares a table screen that is its own data source and row delegate, so the table's questions
 * about row count, height and cell, and its reports of edits and taps, come to one object. That
 * object holds the loaded messages, the message type and a store that it alone owns. The receiver
 * of invitation rooms is held weakly, so whoever sets it must also keep it alive.
 */
#pragma once
// The community messages of one type, newest first (at most 50); opening it marks them read.
// Rows can be deleted (the edit button); a room invitation row hands its room to the
// delegate. The store is open while the screen is shown. Main thread.

#include "core/models/PushMessage.h"
#include "hall/DetailedCommunityViewDelegate.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class TableView;
}

class PDataBase;

class DetailedCommunityView : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
public:
    static constexpr int32_t kLimit = 50;
    static constexpr double kMinimumRowHeight = 80;
    static constexpr double kTextWidth = 210;
    static constexpr const char* kEditTitle = "编辑";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr int kInvitationType = 100;

    static std::shared_ptr<DetailedCommunityView> make(int32_t type);
    DetailedCommunityView();
    // Must be defined where PDataBase is a complete type: m_database is a unique_ptr to a class
    // only forward-declared here, so a destructor defaulted in this header would not compile for
    // includers that lack the full class. The same holds for the constructor.
    ~DetailedCommunityView() override;

    // The screen title of a message type.
    static std::string titleOfType(int type);
    // The height of a row showing `content`.
    static double rowHeightForContent(const std::string& content);

    int32_t nType() const { return m_nType; }
    // Only stores the number; messages already in m_messageArray stay as they are.
    void setNType(int32_t type) { m_nType = type; }
    // Gives null when no delegate was set or when it has since been destroyed, so test the result
    // before use. The returned pointer keeps the delegate alive while the caller holds it.
    std::shared_ptr<DetailedCommunityViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<DetailedCommunityViewDelegate>& d) { m_delegate = d; }
    // A reference to the live list, not a copy: a change to the list can invalidate iterators and
    // element references taken from it.
    const std::vector<PushMessage>& messageArray() const { return m_messageArray; }
    // Null until the table has been created.
    const std::shared_ptr<platform::ui::TableView>& table() const { return m_table; }
    bool storeOpen() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }
    std::string className() const override { return "DetailedCommunityView"; }

    void setBarButtonItems();
    void edit();
    void leaveEditMode();
    void updateItemAtIndexPathWithString(const platform::ui::IndexPath& indexPath, const std::string& text);

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView& tableView,
                                                      platform::ui::TableViewCellEditingStyle style,
                                                      const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

private:
    int64_t uid() const;
    void loadMessages();

    int32_t m_nType = 0;
    std::unique_ptr<PDataBase> m_database;
    std::vector<PushMessage> m_messageArray;
    // Weak, so that a delegate which itself owns this screen does not form an ownership cycle with
    // it.
    std::weak_ptr<DetailedCommunityViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::TableView> m_table;
};
