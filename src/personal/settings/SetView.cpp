/*
 * Builds the settings table from constant row tables and turns each switch change into store
 * writes, server requests and notifications. viewDidLoad reads the stored flags into
 * m_setAttribute before it reloads the table, because a new switch takes its first state from
 * there. Later changes arrive in switchViewChanged, which updates m_setAttribute and ends by
 * writing the flags back. The offline-message switch has its own path through the store and the
 * offline server, keyed by the signed-in user. Rows without a switch act on a tap instead. Each
 * piece of store work opens its own PDataBase and closes it again.
 */
#include "personal/settings/SetView.h"

#include "core/CoreNotifications.h"
#include "core/CoreSettingsKeys.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "core/store/ClientRecord.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"

#include <array>
#include <charconv>
#include <exception>

using namespace platform::ui;
using platform::Value;

namespace {

// A row's label and the tag that ties it to its switch. A null text marks padding, since each
// section has four slots whatever it shows.
struct Row {
    const char* text;
    int tag;  // 0: an action row
};
// Shares its section index with kRows and kRowCounts, so a new section needs an entry in all
// three. tableViewDidSelectRowAtIndexPath also refers to the clearing section by its index, 2.
constexpr std::array<const char*, 3> kSections = {"消息设置", "房间设置", "清空设置"};
constexpr std::array<std::array<Row, 4>, 3> kRows = {{
    {{{"接收离线消息", SetView::kOffMessageTag},
      {"接收新消息提示", SetView::kReceiveMsgTag},
      {"声音提示", SetView::kSoundTag},
      {"震动提示", SetView::kShakeTag}}},
    {{{"开启房间视频", SetView::kRoomVideoTag}, {"开启房间声音", SetView::kRoomVoiceTag}, {nullptr, 0}, {nullptr, 0}}},
    {{{"清空系统缓存", 0}, {"清空离线消息", 0}, {nullptr, 0}, {nullptr, 0}}},
}};
// The real rows of each section, without the padding in kRows.
constexpr std::array<int, 3> kRowCounts = {4, 2, 2};

// Gives null for an index outside the table, padding included: section 2, row 1 is "清空离线消息", while
// section 1, row 2 is refused because that section counts only 2 rows. The pointer refers to
// constant data, so it stays valid.
const Row* rowAt(const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(kRowCounts.size())) return nullptr;
    if (indexPath.row < 0 || indexPath.row >= kRowCounts[static_cast<size_t>(indexPath.section)]) return nullptr;
    return &kRows[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
}

// Gives 0 for a missing id, for text that does not start with a number and for a number too large
// for 64 bits. Parsing stops at the first character that does not fit, so "12a" gives 12.
int64_t parseUserId(const std::optional<std::string>& id) {
    if (!id) return 0;
    int64_t uid = 0;
    if (std::from_chars(id->data(), id->data() + id->size(), uid).ec != std::errc()) return 0;
    return uid;
}

// The counts are the string "0", not numbers, so a listener has to read them as text.
Value zeroCounts() { return Value::dictionary({{"UnReadcount", Value("0")}, {"readedCount", Value("0")}}); }

}  // namespace

std::shared_ptr<SetView> SetView::make() { return initWithStyle(TableViewStyle::Grouped); }

std::shared_ptr<SetView> SetView::initWithStyle(TableViewStyle style) { return std::make_shared<SetView>(style); }

SetView::SetView(TableViewStyle style) : m_style(style) {}

// Needs the screen to be owned by a shared_ptr already, so it cannot be used in the constructor.
std::shared_ptr<SetView> SetView::self() { return std::static_pointer_cast<SetView>(shared_from_this()); }

// Only creates the table; viewDidLoad connects the data source and delegate.
void SetView::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_tableView = TableView::make(root->bounds(), m_style);
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_tableView);
    setView(root);
}

void SetView::viewDidLoad() {
    custom::SetSubViewExternNone(*this);
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    m_tableView->setFrame(view()->bounds());
    m_tableView->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self()));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self()));
    m_tableView->setSectionHeaderHeight(kHeaderHeight);
    m_tableView->setSectionFooterHeight(0);
    custom::customTitle(*this, texts::kSettings);
    // The flag is tested only here, so setIsFromMenuView has to be called before the view loads to
    // have an effect on the back button.
    if (!m_isFromMenuView) {
        // Captured weakly so that the button's action does not keep the screen alive.
        std::weak_ptr<SetView> weak = self();
        margin::setLeftBarButtonItem(navigationItem(), custom::leftBarItemSyleButtonWithTitleTargetAction(
                                                           *this, "返回", self(), [weak](const auto&) {
                                                               if (auto screen = weak.lock())
                                                                   custom::backAction(*screen);
                                                           }));
    }
    auto status = UserStatus::getGlobalUserStatus();
    // Without a signed-in user m_loginUserId stays 0, and initialState then looks up the
    // registration of id 0.
    if (status->userid()) m_loginUserId = parseUserId(status->userid());
    PDataBase store;
    store.open();
    // Has to come before reloadData: the cells built after it set their switches from these flags.
    m_setAttribute = store.getSetAttributeByUID(0);
    store.close();
    m_tableView->reloadData();
}

// Table ---------------------------------------------------------------------------------

int SetView::numberOfSectionsInTableView(TableView&) { return static_cast<int>(kSections.size()); }

int SetView::tableViewNumberOfRowsInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(kRowCounts.size())) return 0;
    return kRowCounts[static_cast<size_t>(section)];
}

std::string SetView::tableViewTitleForHeaderInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(kSections.size())) return {};
    return kSections[static_cast<size_t>(section)];
}

double SetView::tableViewHeightForHeaderInSection(TableView&, int) { return kHeaderHeight; }

double SetView::tableViewHeightForFooterInSection(TableView&, int) { return 0; }

// The offline-message state is looked up in the store for the user found in viewDidLoad, and only
// the value 1 counts as on. The other tags answer from m_setAttribute without a store access.
bool SetView::initialState(int tag) const {
    switch (tag) {
        case kOffMessageTag: {
            PDataBase store;
            store.open();
            const bool on = store.getIsRegisterByUid(m_loginUserId) == 1;
            store.close();
            return on;
        }
        case kReceiveMsgTag: return m_setAttribute.receiveMsg;
        case kSoundTag: return m_setAttribute.msgSound;
        case kShakeTag: return m_setAttribute.msgShake;
        case kRoomVideoTag: return m_setAttribute.roomVideo;
        case kRoomVoiceTag: return m_setAttribute.roomVoice;
        default: return false;
    }
}

// Uses find rather than the index operator, so asking for a switch that has not been shown adds no
// null entry to the map.
std::shared_ptr<Switch> SetView::switchWithTag(int tag) const {
    auto it = m_switches.find(tag);
    return it != m_switches.end() ? it->second : nullptr;
}

// Cells are made new each time, but each switch is made once and kept in m_switches. A reload
// therefore shows the same switch in its current position, and initialState is asked only once for
// a tag.
std::shared_ptr<TableViewCell> SetView::tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    auto cell = TableViewCell::make(TableViewCellStyle::Default, kCellIdentifier);
    const Row* row = rowAt(indexPath);
    // An index without a row gets a blank cell instead of reading past the table.
    if (!row || !row->text) return cell;
    cell->textLabel()->setText(row->text);
    if (row->tag == 0) return cell;
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto control = switchWithTag(row->tag);
    if (!control) {
        control = Switch::make();
        control->setTag(row->tag);
        control->setOn(initialState(row->tag));
        // The screen owns the switch through m_switches and the switch owns this action, so a
        // strong capture would be a cycle that keeps both alive.
        std::weak_ptr<SetView> weak = self();
        control->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                auto screen = weak.lock();
                auto changed = std::dynamic_pointer_cast<Switch>(sender);
                if (screen && changed) screen->switchViewChanged(*changed);
            },
            ControlEvent::ValueChanged);
        m_switches[row->tag] = control;
    }
    // A reused switch may still sit in the cell of an earlier build, so it is detached before the
    // new cell takes it.
    control->removeFromSuperview();
    cell->setAccessoryView(control);
    return cell;
}

void SetView::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    // Rows of the other sections respond through their switch, not through a tap.
    if (indexPath.section != 2) return;
    if (indexPath.row == 0) deleteSystemCaches();
    if (indexPath.row == 1) deleteSystemMessage();
}

// Switches ------------------------------------------------------------------------------

void SetView::switchViewChanged(Switch& control) {
    const bool on = control.isOn();
    switch (control.tag()) {
        // Both room flags are only recorded here; an open room is not touched, hence the alert
        // about entering it again.
        case kRoomVideoTag:
        case kRoomVoiceTag:
            (control.tag() == kRoomVideoTag ? m_setAttribute.roomVideo : m_setAttribute.roomVoice) = on;
            AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", kReenterRoom, nullptr,
                                                                                      "确定")
                ->show();
            break;
        case kOffMessageTag: {
            auto status = UserStatus::getGlobalUserStatus();
            // Read from the session now rather than from m_loginUserId, which dates from
            // viewDidLoad. A missing id parses to 0 and is refused by the check below.
            const int64_t uid = parseUserId(status->userid());
            if (!status->isLogin() || status->isGuest() || !status->userid()) {
                Toast::showText(kNeedLogin);
            } else {
                changeOffMessageRegistration(uid, on);
            }
            platform::UserDefaults::standard().synchronize();
            break;
        }
        case kReceiveMsgTag:
            // Set before the upload, which sends this flag from m_setAttribute.
            m_setAttribute.receiveMsg = on;
            updateClientRecordForIos();
            break;
        case kSoundTag: m_setAttribute.msgSound = on; break;
        case kShakeTag: m_setAttribute.msgShake = on; break;
        default: break;
    }
    // Reached from every case. For the offline-message switch it rewrites the flags unchanged, as
    // that state is not one of them.
    storeSetAttribute();
}

// Records the choice locally first and then queues the server work without waiting for it, so the
// state read by initialState does not depend on the server's answer.
void SetView::changeOffMessageRegistration(int64_t uid, bool on) {
    PDataBase store;
    store.open();
    store.insertOffMsgRegisterIsRegisterIsSetting(uid, on ? 1 : 0, 1);
    if (!on) store.deleteHangeRoom(uid);
    store.close();

    const std::string id = std::to_string(uid);
    // The id is captured by value and the screen not at all, so the queued work does not depend on
    // this call or the screen still existing.
    OffChatSocketManager::shareManager().inOrder([id, on](OffChatSocketManager& offline) {
        if (!offline.isConnected()) offline.connectToServer();
        if (on)
            offline.ReginsterOffMessage(id);
        else
            offline.CancelReginsterOffMessage(id);
        // Runs whether or not the connection was made here, so one that was already open is closed
        // too.
        offline.disConnect();
    });
    // Only switching off announces zero counts; switching on leaves the counts as they are.
    if (on) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(notification::kOffChatNewMessage, std::any(), zeroCounts());
    center.post(notification::kOffMsgDidNotReceive);
}

void SetView::storeSetAttribute() {
    PDataBase store;
    store.open();
    // The flags go by position in the order shake, sound, notices, video, voice, which is not the
    // order of the rows. A swapped pair would be hard to notice.
    store.insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(
        0, m_setAttribute.msgShake, m_setAttribute.msgSound, m_setAttribute.receiveMsg, m_setAttribute.roomVideo,
        m_setAttribute.roomVoice);
    store.close();
}

void SetView::updateClientRecordForIos() {
    try {
        const std::string token = platform::UserDefaults::standard().stringForKey(settings::kDeviceToken);
        auto status = UserStatus::getGlobalUserStatus();
        // Without a device token, a log-in or a user id there is nothing to send, and the method
        // ends silently.
        if (token.empty() || !status->isLogin() || !status->userid()) return;
        // Kept in a member so that the record outlives this call; a later call replaces it.
        m_clientRecord = ClientRecord::make();
        m_clientRecord->setDelegate(std::static_pointer_cast<ClientRecordDelegate>(self()));
        m_clientRecord->updateClientRecordSetDeviceTokenSetIsReceiveLevel(parseUserId(status->userid()), token,
                                                                          m_setAttribute.receiveMsg, status->level());
    } catch (const std::exception& e) {
        // The exception stops here, so switchViewChanged still goes on to store the flags.
        platform::logf("{} {}", kUploadFailed, e.what());
    }
}

void SetView::updateClientRecordDidFailWithError(ClientRecord&, const std::optional<std::string>& error) {
    platform::logf("SetView: device record upload failed: {}", error.value_or(""));
}

void SetView::updateClientRecordDidFinishUpdateWithResult(ClientRecord&, const std::optional<std::string>& result) {
    platform::logf("SetView: device record upload done: {}", result.value_or("ok"));
}

// Clearing ------------------------------------------------------------------------------

void SetView::deleteSystemCaches() {
    // Only the web-image cache's own folder: the caches root also holds the database.
    platform::dispatch::async(platform::dispatch::globalQueue(), [] {
        const long removed = platform::paths::clearCacheFolder(WebImageCache::kFolder);
        platform::logf("SetView: {} image cache entries removed", removed);
        // The toast is UI work and returns to the main queue. Neither block captures the screen,
        // so it may close meanwhile.
        platform::dispatch::async(platform::dispatch::mainQueue(), [] { Toast::showText(kCleared); });
    });
}

void SetView::deleteSystemMessage() {
    const int64_t uid = parseUserId(UserStatus::getGlobalUserStatus()->userid());
    PDataBase store;
    store.open();
    store.doBegin();  // the deletions of one clearing in one transaction
    for (const auto& item : store.getoffMsgListByUid(uid)) {
        store.deleteOffListUserByUidFromUidRoomId(uid, item.fromUid, item.roomid);
        store.deleteAllMessageByUIDBuddyUId(uid, item.fromUid);
        // Only an entry whose sender is 0 leads to this further deletion.
        if (item.fromUid == 0) store.deleteAllScratchId(1);
    }
    store.doCommit();
    store.close();
    // Posted after the commit and close, so a listener that reads the store finds the entries
    // gone.
    platform::NotificationCenter::defaultCenter().post(notification::kOffChatNewMessage, std::any(), zeroCounts());
    Toast::showText(kCleared);
}
