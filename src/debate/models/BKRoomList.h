#pragma once
// The debate topic search by title words or room number: GET v2/Room/searchGtRoom.aspx with
// the words in GB 18030. A new search stops the one in flight, so an older reply can never
// overwrite a newer one. Main thread only; own it through a shared_ptr.

#include "debate/models/BKRoomListDelegates.h"
#include "debate/models/BKTopicListLoader.h"

#include <string_view>

class BKRoomList : public BKTopicListLoaderOf<BKRoomList, BKRoomListDelegate> {
public:
    static constexpr const char* kPath = "v2/Room/searchGtRoom.aspx";

    BKRoomList() = default;

    void loadDataFromNetBySearchBriskoTitle(std::string_view text);
    void initWithJsonData(const platform::Value& data) override { readTotalAndRooms(data); }
};
