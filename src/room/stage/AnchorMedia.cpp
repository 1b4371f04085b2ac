// The room's media: the media module of the room screen, started for the room's media server
// and streams, showing one host at a time in the video area, and following the host events (a
// host shown first, switched to, speaking or silent, leaving his microphone).
//
// Locks: every module call, and every read or write of the seat table, the shown slot and
// host and the speaking flags, is made under g_MicMutex, so no two module calls overlap and
// the handler's thread and the main thread see one state. The handler's thread may hold
// g_HandleMessageMutex when it takes g_MicMutex; nothing here takes them the other way.

#include "room/stage/AnchorMedia.h"

#include "base/CAutoLock.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Image.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/CUserInfo.h"
#include "protocol/room/RoomSocket.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/stage/AnchorSeats.h"
#include "room/stage/AnchorVideoArea.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ui = platform::ui;

namespace {

// The largest default picture made (a larger room video size gives none).
constexpr int64_t kMaxDefaultPixels = 4096 * 4096;

// What the checks before Init read: the own user, the room's media server and streams.
struct MediaPlan {
    std::string server;
    int port = 0;
    int32_t roomId = 0;
    int32_t self = 0;
    int video[5] = {};  // vt vw vh vf vr
    int audio[7] = {};  // at as ac abs ar ab abt
    int width = 0, height = 0;
};

const char* yesNo(bool b) { return b ? "YES" : "NO"; }

// The checks before Init, in their order; false (logged) at the first failure.
bool readPlan(MediaPlan& plan) {
    const auto fail = [](const char* text) {
        platform::log(text);
        AnchorChatLines::displayDebugInfo(text);
        return false;
    };
    CUserInfo* mine = RoomSocket_GetMyUserInfo();
    if (mine == nullptr) return fail("loginUserInfo == NULL");
    std::string id;
    {
        CAutoLock lock(&RoomRecordLock());
        id = mine->m_sID;
    }
    int64_t self = 0;
    const auto parsed = std::from_chars(id.data(), id.data() + id.size(), self);
    if (parsed.ec != std::errc() || self < 1 || self > INT32_MAX) return fail("User error");
    CRoomInfo* room = RoomSession::current()->roomInfo.load();
    if (room == nullptr) return fail("roomInfo == NULL");
    {
        CAutoLock lock(&RoomRecordLock());
        plan.server = room->m_sAVIP;
        plan.port = room->m_nAVPort;
        plan.roomId = static_cast<int32_t>(room->m_nRoomID);
        for (int i = 0; i < 5; ++i) plan.video[i] = room->m_tVideo1[i];
        for (int i = 0; i < 7; ++i) plan.audio[i] = room->m_tAudio1[i];
        plan.width = room->m_nVideoWidth;
        plan.height = room->m_nVideoHeight;
    }
    plan.self = static_cast<int32_t>(self);
    if (platform::utf16Length(plan.server) < 8) return fail("Video Server error");
    return true;
}

// Init with the plan; on failure the module is released. Under g_MicMutex, module present.
bool initLocked(RoomSession& session, const MediaPlan& p, int32_t roomNumber) {
    platform::logf("InitAVModule: {}:{} room {} user {} delay {}", p.server, p.port, roomNumber, p.self,
                   2 * p.audio[6]);
    const bool ok = g_pAVModule->Init(p.server.c_str(), static_cast<uint32_t>(p.port), roomNumber, p.self,
                                      2 * p.audio[6], p.video[0], p.video[1], p.video[2], p.video[3], p.video[4],
                                      session.videoOpen.load(), p.audio[0], static_cast<uint32_t>(p.audio[1]),
                                      p.audio[2], p.audio[4], p.audio[3], p.audio[5]);
    if (!ok) {
        g_pAVModule->Release();
        g_pAVModule = nullptr;
        platform::log("InitAVModule Failed! ");
        return false;
    }
    session.avInit = true;
    platform::log("InitAVModule Success! ");
    return true;
}

// The picture shown in every output until its first frame: the loading picture (or the
// closed-video one) at the room's video size, bottom row first, three bytes a pixel; null when
// the size is none or too large.
std::shared_ptr<const std::vector<uint8_t>> makeDefaultFrame(int w, int h, bool videoOpen) {
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxDefaultPixels) return nullptr;
    auto picture = ui::Image::imageNamed(videoOpen ? "video_loading.png" : "video_Basket.png");
    auto drawn = AnchorMedia::reSizeImageToSize(picture, ui::Size{static_cast<double>(w), static_cast<double>(h)});
    auto frame = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    if (drawn && drawn->hasPixels() && drawn->pixels()->width == w && drawn->pixels()->height == h) {
        const auto& px = *drawn->pixels();
        uint8_t* out = frame->data();
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const ui::Rgba c = px.at(x, y);
                *out++ = c.r;
                *out++ = c.g;
                *out++ = c.b;
            }
        }
    }
    return frame;
}

// The default frames made, by size and picture: the room's event worker makes them ahead
// (AnchorMedia::prepareDefaultFrames), and the main thread, which hands them to the module, makes
// one only when none was made (the decoding, scaling and conversion cost it 10-20 ms). Its lock
// is held only to look a frame up or keep one.
struct DefaultFrames {
    struct Entry {
        int w = 0;
        int h = 0;
        bool videoOpen = false;
        std::shared_ptr<const std::vector<uint8_t>> frame;
    };
    std::mutex lock;
    std::vector<Entry> entries;  // the latest last; a few kept

    std::shared_ptr<const std::vector<uint8_t>> find(int w, int h, bool videoOpen) {
        const std::lock_guard<std::mutex> hold(lock);
        for (const Entry& e : entries)
            if (e.w == w && e.h == h && e.videoOpen == videoOpen) return e.frame;
        return nullptr;
    }
    void keep(int w, int h, bool videoOpen, std::shared_ptr<const std::vector<uint8_t>> frame) {
        constexpr size_t kKept = 4;
        const std::lock_guard<std::mutex> hold(lock);
        std::erase_if(entries, [&](const Entry& e) { return e.w == w && e.h == h && e.videoOpen == videoOpen; });
        if (entries.size() >= kKept) entries.erase(entries.begin());
        entries.push_back(Entry{w, h, videoOpen, std::move(frame)});
    }
};

DefaultFrames& defaultFrames() {
    static auto* frames = new DefaultFrames();  // workers may still use it while the program ends
    return *frames;
}

std::shared_ptr<const std::vector<uint8_t>> defaultFrame(int w, int h, bool videoOpen) {
    if (auto made = defaultFrames().find(w, h, videoOpen)) return made;
    auto frame = makeDefaultFrame(w, h, videoOpen);
    if (frame) defaultFrames().keep(w, h, videoOpen, frame);
    return frame;
}

// Under g_MicMutex, module present.
void setDefaultFrameLocked(const MediaPlan& p, bool videoOpen) {
    const auto frame = defaultFrame(p.width, p.height, videoOpen);
    if (!frame) return;
    g_pAVModule->SetDefaultVideoFrame(frame->data(), static_cast<int>(frame->size()));
}

// The shown host's output in the centre page of the video area. Under g_MicMutex.
void openShownLocked(const std::shared_ptr<ui::ScrollView>& parent, bool audioOpen, bool videoOpen) {
    g_pAVModule->OpenUser(g_nAnchorUserid, parent, 320, 0, 320, 240);
    g_pAVModule->SetAudioOpen(g_nAnchorUserid, audioOpen);
    g_pAVModule->SetVideoOpen(g_nAnchorUserid, videoOpen);
    platform::logf("Audio = {}, Video = {}", yesNo(audioOpen), yesNo(videoOpen));
}

}  // namespace

AnchorMedia::AnchorMedia(const ScreenHold& screen, RoomSession& session, AnchorLayout& layout, AnchorSeats& seats,
                         AnchorVideoArea& videoArea)
    : m_screen(screen), m_session(session), m_layout(layout), m_seats(seats), m_videoArea(videoArea) {}

std::shared_ptr<ui::Image> AnchorMedia::reSizeImageToSize(const std::shared_ptr<ui::Image>& image, ui::Size size) {
    if (!image) return nullptr;
    return image->drawnInCanvas(size, ui::Rect{0, 0, size.width, size.height});
}

void AnchorMedia::prepareDefaultFrames() {
    const auto session = RoomSession::current();
    CRoomInfo* room = session ? session->roomInfo.load() : nullptr;
    if (room == nullptr) return;
    int w = 0;
    int h = 0;
    {
        CAutoLock lock(&RoomRecordLock());
        w = room->m_nVideoWidth;
        h = room->m_nVideoHeight;
    }
    for (const bool videoOpen : {true, false}) {
        if (defaultFrames().find(w, h, videoOpen)) continue;
        if (auto frame = makeDefaultFrame(w, h, videoOpen)) defaultFrames().keep(w, h, videoOpen, std::move(frame));
    }
}

void AnchorMedia::initFirstVideoShow(int userId) {
    CORVINA_ASSERT_MAIN_THREAD();
    CAutoLock lock(&g_MicMutex);
    MediaPlan plan;
    if (!readPlan(plan)) return;
    if (g_pAVModule == nullptr) {
        g_pAVModule = CreateAVModuleIOS();
        if (g_pAVModule == nullptr) {
            platform::log("initFirstVideoShow:: CreateAVModuleIOSObject fail!!!!");
            return;
        }
    }
    RoomSession& session = m_session;
    if (!session.avInit && !initLocked(session, plan, plan.roomId)) return;
    setDefaultFrameLocked(plan, session.videoOpen);
    if (g_nAnchorUserid > 0) {
        g_pAVModule->CloseUser(g_nAnchorUserid);
        g_nAnchorUserid = 0;
    }
    for (int slot = 0; slot < 3; ++slot) {
        if (g_AnchorIDList[slot] == userId) {
            g_nCurrentMicIndex = slot;
            g_nAnchorUserid = userId;
        }
    }
    if (g_nAnchorUserid == 0) return;  // not on a public microphone
    m_screen.onMain([this] { upAnthorNameAndMic(); });
    openShownLocked(m_videoArea.avScrollView(), session.audioOpen, session.videoOpen);
    m_seats.reloadCarouselOnMain();
}

void AnchorMedia::changAVView() {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule == nullptr) return;
        if (g_nAnchorUserid >= 1) {
            platform::logf("avScrollViewSetContentSet:: DeleteOutput ,userid:{}.", g_nAnchorUserid);
            g_pAVModule->CloseUser(g_nAnchorUserid);
        }
    }
    MediaPlan plan;
    if (!readPlan(plan)) return;
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule == nullptr) return;
        const int slot = g_nCurrentMicIndex;
        // Each switch starts a new media connection; a private microphone is its own room.
        RoomSession& session = m_session;
        if (!initLocked(session, plan, slot >= 3 ? slot - 2 : plan.roomId)) return;
        setDefaultFrameLocked(plan, session.videoOpen);
        const int user = g_AnchorIDList[slot];
        g_nAnchorUserid = user;
        if (user >= 1) {
            if (slot < 3)
                platform::logf("播放公麦 {} ID {}", slot, user);
            else
                platform::logf("播放私麦 {}, ID {}", slot - 2, user);
            openShownLocked(m_videoArea.avScrollView(), session.audioOpen,
                            m_calls.isInBackGround() ? false : session.videoOpen.load());
        }
    }
    m_screen.onMain([this] { upAnthorNameAndMic(); });
}

void AnchorMedia::onChangeAnchor(int slot) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::log("onChangeAnchor");
    if (slot < 0 || slot >= kMicSlotCount) return;
    int user = 0;
    bool switched = false;
    {
        CAutoLock lock(&g_MicMutex);
        user = g_AnchorIDList[slot];
        if (user <= 0) return;
        switched = user != g_nAnchorUserid;
        if (switched) {
            if (g_pAVModule == nullptr) {
                g_pAVModule = CreateAVModuleIOS();
                if (g_pAVModule == nullptr) {
                    platform::log("onChangeAnchor:: CreateAVModuleIOSObject fail!!!!");
                    return;
                }
            }
            if (m_session.avInit) g_nCurrentMicIndex = slot;
        }
    }
    if (switched) {
        bool init = false;
        {
            CAutoLock lock(&g_MicMutex);
            init = m_session.avInit;
        }
        if (!init) {
            // A first show: no picture renewal.
            initFirstVideoShow(user);
            CAutoLock lock(&g_MicMutex);
            g_nAnchorUserid = user;
            return;
        }
        changAVView();
    }
    const std::string key = std::to_string(user);
    m_seats.getShowImage(key);
    m_seats.delayGetShowImage(key);
}

void AnchorMedia::onChangeAudioStatesStates(int userId, int state) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    CAutoLock lock(&g_MicMutex);
    int index = -1;
    for (int i = 0; i < 3; ++i) {
        if (g_AnchorIDList[i] == userId) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        platform::logf("nIndex = {}", -1);
        return;
    }
    m_session.micSpeaking[index] = state == 1;
    const int shown = g_nCurrentMicIndex;
    if (state == 1) {
        // A shown private microphone has no speaking flag: its host counts as speaking, so
        // a public host who starts speaking does not take the screen from him.
        const bool shownSpeaks = shown < 0 || shown > 2 || m_session.micSpeaking[shown];
        if (shownSpeaks) {
            platform::logf("g_nCurrentMicIndex = {}, the host shown speaks", shown);
            m_screen.onMain([this] { upAnthorNameAndMic(); });
        } else {
            platform::logf("g_nCurrentMicIndex = {}, the host shown is silent", shown);
            m_screen.onMain([this, index] { onChangeAnchor(index); });
        }
        return;
    }
    if (index != shown) return;
    const int previous = (index + 2) % 3, next = (index + 1) % 3;
    if (m_session.micSpeaking[previous])
        m_screen.onMain([this, previous] { onChangeAnchor(previous); });
    else if (m_session.micSpeaking[next])
        m_screen.onMain([this, next] { onChangeAnchor(next); });
    else
        m_screen.onMain([this] { upAnthorNameAndMic(); });
}

// Where the stage turns when the host shown in seat `shown` leaves (under g_MicMutex): to a
// neighbour that speaks, else to one that is taken, else nowhere (the host was alone).
AnchorMedia::SeatMove AnchorMedia::seatMoveAfterLeave(const RoomSession& session, int shown) {
    const int previous = (shown + 2) % 3, next = (shown + 1) % 3;
    if (session.micSpeaking[previous]) return SeatMove::Previous;
    if (session.micSpeaking[next]) return SeatMove::Next;
    if (g_AnchorIDList[previous] >= 1) return SeatMove::Previous;
    if (g_AnchorIDList[next] >= 1) return SeatMove::Next;
    return SeatMove::Alone;
}

void AnchorMedia::onCompereLeave(int userId) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    SeatMove move = SeatMove::None;
    {
        CAutoLock lock(&g_MicMutex);
        const int shown = g_nCurrentMicIndex;
        if (shown >= 0 && shown <= 2 && userId == g_nAnchorUserid) {
            move = seatMoveAfterLeave(m_session, shown);
            if (move == SeatMove::Previous && shown == 0) g_nCurrentMicIndex = 2;
            if (move == SeatMove::Next && shown == 2) g_nCurrentMicIndex = 0;
        }
        if (move == SeatMove::Alone)
            closeLastHost(userId);
        else
            turnFromLeavingHost(userId, move, shown);
    }
    if (move == SeatMove::Alone) {
        m_screen.onMain([this] { upAnthorNameAndMic(); });
        return;
    }
    m_seats.reloadCarouselOnMain();
}

// The last host left (under g_MicMutex): the output closes and the seat empties.
void AnchorMedia::closeLastHost(int userId) {
    platform::logf("onCompereLeave:: DeleteOutput ,userid:{}.", g_nAnchorUserid);
    if (g_pAVModule != nullptr) g_pAVModule->CloseUser(g_nAnchorUserid);
    g_nAnchorUserid = -1;
    for (int i = 0; i < 3; ++i) {
        if (g_AnchorIDList[i] == userId) {
            g_AnchorIDList[i] = -1;
            m_session.micSpeaking[i] = false;
        }
    }
    --g_nAnchorCount;
}

// Another host stays (under g_MicMutex): the stage turns to the neighbour `move` names from seat
// `shown` (at once when that wraps round) and the leaving host's seat empties.
void AnchorMedia::turnFromLeavingHost(int userId, SeatMove move, int shown) {
    if (move == SeatMove::Previous || move == SeatMove::Next) {
        const bool previous = move == SeatMove::Previous;
        m_screen.onMain([this, previous, direct = shown == (previous ? 0 : 2)] {
            if (direct)
                changAVView();
            else if (previous)
                m_videoArea.leftArrowAction();
            else
                m_videoArea.rightArrowAction();
        });
    }
    for (int i = 0; i < 3; ++i) {
        if (g_AnchorIDList[i] == userId) {
            g_AnchorIDList[i] = -1;
            m_session.micSpeaking[i] = false;
            --g_nAnchorCount;
            break;
        }
    }
}

void AnchorMedia::upAnthorNameAndMic() {
    CORVINA_ASSERT_MAIN_THREAD();
    int user = 0, slot = 0;
    {
        CAutoLock lock(&g_MicMutex);
        user = g_nAnchorUserid;
        slot = g_nCurrentMicIndex;
    }
    std::string name;
    int level = 1;
    if (user > 0) {
        CRoomInfo* room = RoomSocket_GetRoomInfo();
        CUserInfo copy;
        if (room == nullptr || !room->CopyUser(std::to_string(user), copy)) return;
        name = copy.m_sName;
        level = copy.m_nLevel;
    }
    const auto& anthorName = m_layout.anthorName();
    const auto& fansLab = m_layout.fansLab();
    if (!anthorName) return;
    anthorName->setText(slot <= 2 ? fmt::format("公麦{}:{}", slot + 1, name)
                                  : fmt::format("私麦{}:{}", slot - 2, name));
    const bool withFans = slot == 0 && fansLab && !fansLab->text().empty();
    if (withFans) {
        anthorName->setFrame(ui::Rect{30, 25, 80, 20});
        fansLab->setFrame(ui::Rect{110, 25, 80, 20});
    } else {
        anthorName->setFrame(ui::Rect{0, 25, 170, 20});
        if (fansLab) fansLab->setFrame(ui::Rect{0, 0, 0, 0});
    }
    auto& area = m_videoArea;
    if (const auto& badge = area.levelImageview())
        badge->setImage(ui::Image::imageNamed(fmt::format("lv{}.png", level)));
    area.placeLevelBadge();
}
