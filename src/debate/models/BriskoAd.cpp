/*
 * Reads an ad from one JSON object, as a room and for its own keys; the item comes last because it
 * copies from that room.
 */
#include "debate/models/BriskoAd.h"

#include "core/models/Room.h"

std::shared_ptr<BriskoAd> BriskoAd::initWithJsonData(const platform::Value& json) {
    auto ad = std::make_shared<BriskoAd>();
    ad->room = Room::initBKRoomWithJsonData(json);
    ad->message = json.get("message").stringValue();
    ad->imageUrlStr = json.get("imgurl").stringValue();
    ad->pos = json.get("Pos").intValue();
    ad->bkItem = Brisko::itemWithRoom(ad->room);
    return ad;
}
