/*
 * Fills the colour bar list with ten built-in entries by pairing three parallel tables, so row i
 * of each table must describe the same bar. Row 0, for instance, gives id 1, "colourbar_nice.png"
 * for the picker and "colourbar_nice_2.png" for the chat line.
 */
#include "core/config/ColourBarData.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>

void ColourBarData::initWithColourBarDefaultData() {
    static constexpr std::array<int, 10> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static constexpr std::array<const char*, 10> titles = {"赞",   "非常棒", "啪啪啪", "笑脸", "加油",
                                                           "红心", "感动",   "强悍",   "掌声", "真好听"};
    static constexpr std::array<const char*, 10> names = {"nice", "great", "papapa", "smile",    "cheer",
                                                          "good", "moved", "qiang",  "applause", "best"};
    std::vector<std::shared_ptr<ColourBar>> bars;
    bars.reserve(10);
    // The shortest table sets the count, so no index runs past the end of another table.
    const size_t n = std::min({ids.size(), titles.size(), names.size()});
    for (size_t i = 0; i < n; ++i) {
        auto bar = std::make_shared<ColourBar>();
        bar->colourBarId = ids[i];
        bar->title = titles[i];
        bar->imageName = std::string("colourbar_") + names[i] + ".png";
        bar->imageName2 = std::string("colourbar_") + names[i] + "_2.png";
        bars.push_back(std::move(bar));
    }
    // The list is swapped in whole once complete, so calling this again replaces the bars rather
    // than adding ten more.
    m_colourBars = std::move(bars);
    platform::log("4. initWithColourBarDefaultData [colour bar data] finished...");
}
