#pragma once
// The debate hall's topic list of one tab, page by page: GET v2/Room/getTalkRoomList.aspx.
// One request at a time; in review mode no page is asked for and only the review room stays.
// Main thread only; own it through a shared_ptr.

#include "debate/models/BKRoomListDelegates.h"
#include "debate/models/BKTopicListLoader.h"

#include <cstdint>
#include <string>
#include <string_view>

class BKRoomListPage : public BKTopicListLoaderOf<BKRoomListPage, BKRoomListPageDelegate> {
public:
    static constexpr const char* kPath = "v2/Room/getTalkRoomList.aspx";
    // The one room a list keeps in review mode.
    static constexpr int64_t kReviewRoomId = 100105;

    BKRoomListPage() = default;

    // Page `page` (from 1) of the tab.
    void loadBKRoomListRadioType(int page, std::string_view radioType);
    // The first `pages` pages at once.
    void loadTotalBKRoomListRadioType(int pages, std::string_view radioType);
    void initWithJsonData(const platform::Value& data) override;

    int32_t totalPage() const { return m_totalPage; }
    // The reply's "radioTypeID", as it came.
    const platform::Value& radiosTypeID() const { return m_radiosTypeID; }

private:
    void load(const char* pageKey, int value, std::string_view radioType);

    int32_t m_totalPage = 0;
    platform::Value m_radiosTypeID;
};
