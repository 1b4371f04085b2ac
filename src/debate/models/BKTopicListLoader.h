#pragma once
// What the two debate topic loaders share: one GET under the web root at a time and the
// reading of the reply envelope (those of every web list), the topics of a reply's "results",
// and the delegate's three reports. Main thread only.

#include "core/models/WebListLoader.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Room;

class BKTopicListLoader : public WebListLoader {
public:
    const std::vector<std::shared_ptr<Room>>& rooms() const { return m_rooms; }
    // Never set or read by the screens.
    int64_t roomClassId() const { return m_roomClassId; }

    // Appends to `out` a copy of each loaded topic (its listing and topic fields; no delegate,
    // no request): the live ones first, then those not begun, then those that are over, in
    // reply order within a group; a topic in any other state is left out.
    void appendCopiesByState(std::vector<std::shared_ptr<Room>>& out) const;

protected:
    BKTopicListLoader() : WebListLoader("BKRoomList") {}

    // GET <web root><path> with `query`; the loader must be owned by a shared_ptr.
    void send(std::string_view path, platform::Value query,
              platform::TextEncoding encoding = platform::TextEncoding::Utf8);
    // The rooms of a reply's "results", when it has them.
    void readTotalAndRooms(const platform::Value& data);

    std::vector<std::shared_ptr<Room>> m_rooms;
    int64_t m_roomClassId = 0;
};

// A topic loader that reports to its own kind of delegate (not owned).
template <typename Self, typename Delegate>
using BKTopicListLoaderOf = WebListLoaderOf<Self, Delegate, &Delegate::loadBKRoomListDidReceiveJsonData,
                                            &Delegate::loadBKRoomListDidFinishLoadingWithResult,
                                            &Delegate::loadBKRoomListDidFailWithError, BKTopicListLoader>;
