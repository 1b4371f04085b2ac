/*
 * Fills the session with its configuration by starting a series of loaders and storing what they
 * report back. One run sets up the word list and colour bars, then loads emoticons, special
 * emoticons and the base configuration, with this object as delegate of the last three. The gift
 * catalogue is not started by the run itself: a parsed base configuration triggers it, first from
 * the local copy, then after a version check from the web or the local copy again. Finished
 * catalogues are sorted, filtered and stored before the session's delegate is told.
 */
#include "core/session/UserStatusConfigLoader.h"

#include "core/config/BaseConfig.h"
#include "core/config/BaseConfigUtil.h"
#include "core/config/ColourBarData.h"
#include "core/config/FaceConfigUtil.h"
#include "core/config/FaceSpecialConfig.h"
#include "core/config/Gift.h"
#include "core/config/GiftHead.h"
#include "core/config/ItemConfigUtil.h"
#include "core/config/ItemXmlVersion.h"
#include "core/config/PFace.h"
#include "core/config/SensitiveCharacterXmlParser.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/ui/views/Image.h"

#include <algorithm>
#include <array>
#include <string_view>

void UserStatus::loadConfigXmlData() {
    // Created once and reused by later runs. It has to be owned by a shared_ptr, because the
    // loader hands out shared_from_this() as delegate.
    if (!m_configLoader) m_configLoader = std::make_shared<UserStatusConfigLoader>(*this);
    m_configLoader->loadConfigXmlData();
}

namespace {

// Items the session never offers, and those it offers under another number.
constexpr std::array<std::string_view, 5> kLeftOutBeforeMapping = {"822", "833", "560", "570", "580"};
// Compared with the number a gift has after 550 has become 502, so an entry here also applies to
// renumbered gifts.
constexpr std::array<std::string_view, 6> kLeftOutAfterMapping = {"53", "5", "46", "55", "72", "700"};
// Inclusive: a gift of type 100 is kept, one of type 101 is left out.
constexpr int kHighestSessionGiftType = 100;

template <size_t N>
bool among(const std::optional<std::string>& text, const std::array<std::string_view, N>& list) {
    // A missing text is in no list, so a gift without an index passes both list checks and is
    // caught by its own test later.
    return text && std::find(list.begin(), list.end(), *text) != list.end();
}

// A missing type or sort text counts as 0 and so sorts ahead of positive numbers.
int64_t sortKey(const std::optional<std::string>& text) { return text ? platform::leadingInteger(*text) : 0; }

}  // namespace

void UserStatusConfigLoader::loadConfigXmlData() {
    auto self = shared_from_this();

    // The word list: from the web when reachable (arrives later), else the bundle's now.
    auto words = SensitiveCharacterXmlParser::make();
    // Stored before the load starts, so the session already refers to this parser when its words
    // arrive.
    m_status.setSensitiveXmlParser(words);
    words->loadSensitiveCharacterConfigXmlFromUrl(ServiceRoots::configHost() + kFilterPath);

    // The built-in colour bars.
    {
        ColourBarData bars;
        bars.initWithColourBarDefaultData();
        m_status.setColourBars(bars.colourBars());
    }

    // Emoticons, reported before the call returns.
    m_gFaceConfigUtil = FaceConfigUtil::make();
    // The delegate has to be set before the load, since the report comes during the call and would
    // otherwise be missed.
    m_gFaceConfigUtil->setDelegate(self);
    m_gFaceConfigUtil->loadFaceConfigXml();

    // Special emoticons start empty for this run.
    m_status.setFacesname({});
    // The finish handler adds to the list and map already in the session. Without this reset, a
    // second run would pile its faces on top of those of the first.
    m_status.setDicFaceSpecialMap(platform::Value(platform::Value::Dictionary()));

    // Special emoticons: the local copy, then the web copy (synchronous; refreshes the
    // cache, or reports the local copy again without network or data).
    m_faceNameXml = FaceSpecialConfig::make();
    m_faceNameXml->setDelegate(self);
    m_faceNameXml->loadFacenameXml();
    m_faceNameXml->loadFaceSpecialConfigXmlFromNet(ServiceRoots::pictureHost() + kFaceSpecialPath);

    // Base configuration: the local copy (whose report loads the catalogue), then the web
    // copy, queued on the main run loop.
    m_gBaseConfigUtil = BaseConfigUtil::make();
    m_gBaseConfigUtil->setDelegate(self);
    m_gBaseConfigUtil->loadBaseConfigXmlFromLocation();
    m_gBaseConfigUtil->loadBaseConfigXmlFromNet(ServiceRoots::webRoot() + kBaseConfigPath);
}

// Base configuration ----------------------------------------------------------------------

void UserStatusConfigLoader::loadBaseConfigXmlDidParserFinishWithResult(BaseConfigUtil&,
                                                                        const std::shared_ptr<BaseConfig>& config) {
    // Stored before the version check starts, because isNeedUpdateItemXmlVersion reads the
    // catalogue address back from the session.
    m_status.setBaseConfig(config);
    platform::log("1. loadBaseConfigXml finished...begin loading gift data");
    // Each parsed base configuration, local or web, replaces the catalogue loader and version
    // checker with new ones and starts the catalogue load again.
    m_gItemConfigUtil = ItemConfigUtil::make();
    m_gItemConfigUtil->setDelegate(shared_from_this());
    // Loading the local copy first means the gifts need not wait for the version check or depend
    // on its success.
    m_gItemConfigUtil->loadItemConfigXmlFromLocation();
    m_gItemXmlVersion = ItemXmlVersion::make();
    m_gItemXmlVersion->setDelegate(shared_from_this());
    m_gItemXmlVersion->checkItemXmlVersion();
}

void UserStatusConfigLoader::loadBaseConfigXmlDidParserFailWithError(BaseConfigUtil&, const std::string& error) {
    if (auto d = m_status.delegate())
        d->loadBaseDataFromConfigXmlError(error);
    else
        platform::log("load BaseConfig xml failed...please check");
}

// Catalogue version -----------------------------------------------------------------------

void UserStatusConfigLoader::isNeedUpdateItemXmlVersion(bool need) {
    // The answer is only useful once a base configuration has created the catalogue loader.
    if (!m_gItemConfigUtil) return;
    const auto& config = m_status.baseConfig();
    // The web copy needs both a newer version and an address from the base configuration. If
    // either is missing, the local copy is loaded again, which still ends in a finish report.
    if (need && config && config->itemConfigUrl) {
        platform::logf("从配置文件获取更新地址。。。{}", *config->itemConfigUrl);
        m_gItemConfigUtil->loadItemConfigXmlFromNet(*config->itemConfigUrl);
    } else {
        if (need) platform::log("no catalogue address in the base configuration");
        platform::log("不更新，读取本地历史文件。。。");
        m_gItemConfigUtil->loadItemConfigXmlFromLocation();
    }
}

// Only reports the failure and starts no load, so gifts already stored from the local copy stay in
// use.
void UserStatusConfigLoader::loadItemXmlVersionDidFailWithError(ItemXmlVersion&, const std::optional<std::string>&) {
    constexpr const char* kText = "loadItemXmlVersion didFailWithError...";
    if (auto d = m_status.delegate())
        d->loadItemXmlVersionError(kText);
    else
        platform::log(kText);
}

void UserStatusConfigLoader::loadItemXmlVersionDidReceiveJsonData(ItemXmlVersion&, const std::string&) {
    platform::log("loadItemXmlVersion:didReceiveJsonData:");
}

void UserStatusConfigLoader::loadItemXmlVersionDidFinishLoadingWithResult(ItemXmlVersion&,
                                                                          const std::optional<std::string>&) {
    platform::log("loadItemXmlVersion:didFinishLoadingWithResult:");
}

// Gift catalogue --------------------------------------------------------------------------

void UserStatusConfigLoader::loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil&,
                                                                      const std::optional<std::string>& error) {
    constexpr const char* kText = "loadItemConfigXmlFromNet didFailWithError...";
    // Holding the delegate in one strong pointer keeps it alive across both calls below.
    auto d = m_status.delegate();
    if (!d) {
        platform::log(kText);
        return;
    }
    // The delegate hears of a failed download twice: as a catalogue error with the fixed text,
    // then as a failure of the base data with the loader's own error.
    d->loadItemConfigXmlError(kText);
    d->loadBaseDataFromConfigXmlError(error);
}

void UserStatusConfigLoader::loadItemConfigXmlFromNetDidReceiveXmlData(ItemConfigUtil&,
                                                                       const std::optional<std::string>& text) {
    platform::logf("loadItemConfigXmlFromNet didReceiveXmlData... ({} bytes of text)", text ? text->size() : 0);
}

void UserStatusConfigLoader::loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil& loader, int64_t version) {
    m_status.setGiftVersion(version);
    m_status.setGiftHeads(loader.giftHeads());
    platform::log("gift sort...");

    // A copy of the list, so sorting leaves the loader's order alone. The Gift objects themselves
    // are shared, so the renumbering below also shows in the loader's gifts.
    auto sorted = loader.gifts();
    // Orders by type, then by sort, comparing numbers and not text: type 2 comes before type 10,
    // although "10" is the smaller string. Gifts equal in both keep their catalogue order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const int64_t ta = sortKey(a->type), tb = sortKey(b->type);
        if (ta != tb) return ta < tb;
        return sortKey(a->sort) < sortKey(b->sort);
    });

    std::vector<std::shared_ptr<Gift>> gifts;
    gifts.reserve(sorted.size());
    platform::Value::Dictionary map;
    for (const auto& gift : sorted) {
        if (among(gift->index, kLeftOutBeforeMapping)) continue;
        // Gift 550 goes on as 502, while 510 is only logged and keeps its number. This must come
        // before the second list check, which looks at the final number.
        if (gift->index == "550" || gift->index == "510") {
            platform::log("send index = 502 or 510...");
            if (gift->index == "550") gift->index = "502";
        }
        if (among(gift->index, kLeftOutAfterMapping)) continue;
        if (platform::Value(gift->type.value_or("")).intValue() > kHighestSessionGiftType) continue;
        if (!gift->index) {
            // Without a number it can be neither looked up nor sent.
            platform::log("gift without index left out");
            continue;
        }
        gifts.push_back(gift);
        // The key is the number after renumbering, so the gift listed as 550 is found under "502"
        // and not under "550".
        map.set(*gift->index, platform::Value::object(gift));
    }
    // Taken before the move below, after which the vector can no longer be relied on for its size.
    const size_t count = gifts.size();
    m_status.setGifts(std::move(gifts));
    m_status.setSpecialGiftList({});
    m_status.setDicGiftsMap(platform::Value(std::move(map)));
    platform::log("2. loadItemConfigXml [gift] finished...");
    platform::logf("[gifts count]={}", count);
    // Told last, so the delegate finds the new gifts in the session. Every finished catalogue load
    // ends here, so one run can report success more than once.
    if (auto d = m_status.delegate()) d->loadBaseDataFromConfigXmlFinish(true);
}

// Emoticons -------------------------------------------------------------------------------

void UserStatusConfigLoader::loadFaceConfigXmlDidParserFailWithError(FaceConfigUtil&, const std::string&) {
    constexpr const char* kText = "loadFaceConfigXml didParserFailWithError...";
    if (auto d = m_status.delegate())
        d->loadFaceConfigXmlError(kText);
    else
        platform::log(kText);
}

// Sorts the faces into two groups by whether their picture ships with the app. The results are
// built in locals and then stored whole, so a thread reading a map sees either the old one or the
// complete new one.
void UserStatusConfigLoader::loadFaceConfigXmlDidFinishLoadingWithVersion(FaceConfigUtil& loader, int64_t version) {
    m_status.setFaceVersion(version);
    std::vector<std::shared_ptr<PFace>> faces;
    platform::Value::Dictionary pictures;
    platform::Value::Dictionary names;
    for (const auto& face : loader.faces()) {
        if (!face->hk) continue;  // no code: nothing to look up
        // A face with a bundled picture enters the face list and the picture map. One without it
        // only has its name recorded under its code, and one with neither picture nor name is
        // dropped.
        if (face->fp && platform::ui::Image::isInBundle(*face->fp)) {
            pictures.set(*face->hk, *face->fp);
            faces.push_back(face);
        } else if (face->fn) {
            names.set(*face->hk, *face->fn);
        }
    }
    m_status.setFaces(std::move(faces));
    m_status.setDicFacesMap(platform::Value(std::move(pictures)));
    m_status.setDicNoImageFacesMap(platform::Value(std::move(names)));
    platform::log("3. loadFaceConfigXml [face] finished...");
}

// Runs for the local copy and again for the web copy, each time adding to what the session already
// holds.
void UserStatusConfigLoader::loadFaceSpecialConfigDidFinishLoadingWithVersion(FaceSpecialConfig& loader, int64_t) {
    auto list = m_status.facesname();
    platform::Value map = m_status.dicFaceSpecialMap();
    for (const auto& face : loader.faces()) {
        if (!face->hk) continue;  // no code: nothing to look up
        list.push_back(face);
        // The first name for a code wins: if the local copy named it, a different name in the web
        // copy does not replace it. A face without a name is still listed but gets no map entry.
        if (face->cn && !map.contains(*face->hk)) map.set(*face->hk, *face->cn);
    }
    m_status.setFacesname(std::move(list));
    m_status.setDicFaceSpecialMap(std::move(map));
}
