/*
 * Sends the search words, encoded as GB 18030, through the shared topic loader.
 */
#include "debate/models/BKRoomList.h"

void BKRoomList::loadDataFromNetBySearchBriskoTitle(std::string_view text) {
    send(kPath, platform::Value::dictionary({{"type", "2"}, {"keywords", platform::Value(text)}}),
         platform::TextEncoding::Gb18030);
}
