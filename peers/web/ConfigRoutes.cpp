/*
 * Serves two XML documents, held as ready strings, and has static builders that make such
 * documents from lists of entries. The constructor builds a default for each and installs its
 * route; a setter later swaps the whole string. Handlers and setters share the state under one
 * mutex, so a request gets either the old document or the new one, never a mixture. The builders
 * touch no state and insert values as given, so text with XML special characters must arrive
 * already escaped.
 */
#include "peers/web/ConfigRoutes.h"

#include "platform/foundation/Charset.h"

#include <mutex>

namespace peers {

struct ConfigRoutes::State {
    std::mutex mutex;
    std::string itemConfig;
    std::string faceSpecial;
};

ConfigRoutes::ConfigRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    // Set before the routes are installed, so no lock is needed yet. The entry fields go index,
    // itemname, type, sort, itemvalue, platid: item 10 has type 2, sort 1 and value 10000, while
    // the other two keep the default 100.
    m_state->itemConfig = itemConfigXml(
        {{"1", "鲜花", "1", "1"}, {"2", "掌声", "1", "2"}, {"10", "钻戒", "2", "1", "10000"}}, "20140302");
    m_state->faceSpecial =
        faceSpecialConfigXml({{"s_gz.png", "/{gz", "鼓掌", "1"}, {"s_zan.png", "/{zan", "赞", "1"}}, "4");
    peer.route(kItemConfigPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        // No charset is given here, as the document names its own encoding.
        return WebReply::text(state->itemConfig, "text/xml");
    });
    peer.route(kFaceSpecialPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        return WebReply::text(state->faceSpecial, "text/xml; charset=utf-8");
    });
}

void ConfigRoutes::setItemConfig(std::string bytes) {
    std::lock_guard lock(m_state->mutex);
    m_state->itemConfig = std::move(bytes);
}

void ConfigRoutes::setFaceSpecialConfig(std::string xml) {
    std::lock_guard lock(m_state->mutex);
    m_state->faceSpecial = std::move(xml);
}

std::string ConfigRoutes::itemConfigXml(const std::vector<ItemEntry>& items, std::string_view newVer,
                                        const std::vector<HeadEntry>& heads, bool gb2312) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<items>\n  <NewVer>" + std::string(newVer) + "</NewVer>\n";
    // giftType is written twice, so it also decides the sort value: head "2" gets giftsort 2.
    for (const auto& h : heads)
        xml += "  <gifthead><gifttype>" + h.giftType + "</gifttype><giftname>" + h.giftName + "</giftname><giftsort>" +
               h.giftType + "</giftsort></gifthead>\n";
    for (const auto& i : items) {
        // One picture a gift, named alike for the picker and for the lines that tell of it.
        xml += "  <item>\n    <index>" + i.index + "</index>\n    <picname>" + i.index + ".png</picname>\n";
        xml += "    <bigpicname>" + i.index + ".png</bigpicname>\n";
        xml += "    <itemname>" + i.itemname + "</itemname>\n    <itemvalue>" + i.itemvalue + "</itemvalue>\n";
        // The unit and the luxurious flag are the same for each item; no entry field sets them.
        xml += "    <unitname>个</unitname>\n    <luxurious>0</luxurious>\n    <sort>" + i.sort + "</sort>\n";
        xml += "    <platid>" + i.platid + "</platid>\n    <type>" + i.type + "</type>\n  </item>\n";
    }
    xml += "</items>\n";
    // The declaration above says GB2312 whatever is returned. The text stays UTF-8 when gb2312 is
    // false, and also when the conversion gives no result.
    if (!gb2312) return xml;
    auto bytes = platform::utf8ToGb2312(xml);
    return bytes ? *bytes : xml;
}

std::string ConfigRoutes::faceConfigXml(const std::vector<FaceEntry>& faces) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FS>\n";
    for (const auto& f : faces) xml += "  <FC><FP>" + f.fp + "</FP><FN>" + f.fn + "</FN><HK>" + f.hk + "</HK></FC>\n";
    return xml + "</FS>\n";
}

std::string ConfigRoutes::faceSpecialConfigXml(const std::vector<FaceSpecialEntry>& faces, std::string_view newVer) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<items>\n  <NewVer>" + std::string(newVer) + "</NewVer>\n";
    for (const auto& f : faces)
        xml += "  <FC><pic>" + f.pic + "</pic><HK>" + f.hk + "</HK><CN>" + f.cn + "</CN><nType>" + f.ntype +
               "</nType></FC>\n";
    return xml + "</items>\n";
}

}  // namespace peers
