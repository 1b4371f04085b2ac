/*
 * Fills a category from one list item; a field that throws is logged, leaving it and the fields
 * after it at their defaults.
 */
#include "core/models/RoomClass.h"

#include "platform/foundation/Log.h"

#include <exception>

RoomClass::RoomClass(const platform::Value& json) {
    try {
        roomClassId = json.get("cid").longLongValue();
        title = json.get("title").stringValue();
        iconUrl = json.get("icon").stringValue();
        classNumber = json.get("number").intValue();
    } catch (const std::exception&) {
        platform::log("create RoomClass by json data failed...please check!");
    }
}
