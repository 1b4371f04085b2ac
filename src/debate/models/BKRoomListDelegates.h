#pragma once
// The receivers of the two debate topic loaders. Each report does nothing unless overridden.

#include <optional>
#include <string>

class BKRoomList;
class BKRoomListPage;

template <typename Loader>
class BKTopicListReports {
public:
    virtual ~BKTopicListReports() = default;
    // The raw reply, before it is read.
    virtual void loadBKRoomListDidReceiveJsonData(Loader& /*loader*/, const std::string& /*text*/) {}
    // The reply was read: none means success, a text is the error to show.
    virtual void loadBKRoomListDidFinishLoadingWithResult(Loader& /*loader*/,
                                                          const std::optional<std::string>& /*error*/) {}
    // The request failed (its error), the reply was no JSON (the parse error) or not an
    // object (none).
    virtual void loadBKRoomListDidFailWithError(Loader& /*loader*/, const std::optional<std::string>& /*error*/) {}
};

class BKRoomListDelegate : public BKTopicListReports<BKRoomList> {};
class BKRoomListPageDelegate : public BKTopicListReports<BKRoomListPage> {};
