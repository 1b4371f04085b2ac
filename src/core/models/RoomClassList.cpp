/*
 * Loads the hall's room categories. Each load builds a query and hands it to send(), and the
 * reply's data comes back through initWithJsonData(), which swaps in a new set; a failed read is
 * logged and not passed on.
 */
#include "core/models/RoomClassList.h"

#include "platform/foundation/Log.h"

#include <exception>
#include <string_view>

using platform::log;
using platform::logf;
using platform::Value;

namespace {
constexpr std::string_view kClassesPath = "RoomList/getRoomClasses.aspx";
}  // namespace

void RoomClassList::initWithJsonData(const Value& data) {
    try {
        m_totalNumber = data.get("totalNumber").intValue();
        if (data.contains("results")) {
            const Value& results = data.get("results");
            // Built aside and moved in at the end, so an exception midway keeps the old
            // categories. RoomClass catches its own read errors, so one bad item still takes its
            // place.
            std::vector<RoomClass> classes;
            classes.reserve(results.size());
            for (const Value& item : results.arrayValue()) classes.emplace_back(item);
            logf("results size = {}", classes.size());
            m_roomClasses = std::move(classes);
        }
    } catch (const std::exception&) {
        log("create RoomClassList by json data failed...please check!");
    }
}

void RoomClassList::loadDataFromNetKType(int64_t uid, int32_t type) {
    log("RoomClassList loadDataFromNet by uid...");
    Value params = Value::dictionary({{"uid", std::to_string(uid)}});
    // Type 0 or below sends the uid alone; type 3 adds "3".
    if (type >= 1) params.set("type", std::to_string(type));
    send(kClassesPath, "GET", std::move(params));
}

void RoomClassList::loadDataFromNetSetPageSetCount(int64_t uid, int32_t page, int32_t count) {
    log("RoomClassList loadDataFromNet by uid...");
    send(kClassesPath, "GET",
         Value::dictionary(
             {{"uid", std::to_string(uid)}, {"page", std::to_string(page)}, {"count", std::to_string(count)}}));
}
