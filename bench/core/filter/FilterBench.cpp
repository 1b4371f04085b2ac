// Filtering chat lines through the sensitive-word list, one line per iteration (about one in a
// hundred holds a listed word), with lists of 20, 1,000 and 10,000 words. The cost should not
// grow with the list. Run with stderr sent to /dev/null (masking logs each masked word).

#include "core/config/SensitiveCharacterXmlParser.h"

#include <benchmark/benchmark.h>

#include "support/BenchRatio.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& chatLines() {
    static const std::vector<std::string> lines = [] {
        const std::vector<std::string> pieces = {
            "大家好", "主播唱得真好听",   "哈哈哈",   "送你一朵花", "今天天气不错", "晚上好啊",   "求关注",
            "666",    "这首歌叫什么名字", "来了来了", "[em_12]",    "支持一下",     "good night", "谢谢大哥的礼物"};
        std::mt19937 rng(7);
        std::vector<std::string> out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            std::string line;
            const int n = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < n; ++k) line += pieces[rng() % pieces.size()];
            if (i % 100 == 50) line += "卖外挂";
            out.push_back(std::move(line));
        }
        return out;
    }();
    return lines;
}

std::vector<std::string> bundleWords() {
    auto parser = SensitiveCharacterXmlParser::make();
    parser->loadSensitiveCharacterConfigXmlFromLocation();
    return parser->strArray().value_or(std::vector<std::string>());
}

std::vector<std::string> thousandWords() {
    std::vector<std::string> words = bundleWords();
    std::mt19937 rng(11);
    const char32_t base = 0x4E00;
    while (words.size() < 1000) {
        std::string w;
        for (int k = 0; k < 2 + static_cast<int>(rng() % 3); ++k) {
            const char32_t c = base + rng() % 0x5000;
            w += static_cast<char>(0xE0 | (c >> 12));
            w += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            w += static_cast<char>(0x80 | (c & 0x3F));
        }
        words.push_back(std::move(w));
    }
    return words;
}

// Any list size: the bundle's list, then random words of two to four CJK characters.
std::vector<std::string> listOf(size_t size) {
    std::vector<std::string> words = thousandWords();
    std::mt19937 rng(13);
    while (words.size() < size) {
        std::string w;
        for (int k = 0; k < 2 + static_cast<int>(rng() % 3); ++k) {
            const char32_t c = 0x4E00 + rng() % 0x5000;
            w += static_cast<char>(0xE0 | (c >> 12));
            w += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            w += static_cast<char>(0x80 | (c & 0x3F));
        }
        words.push_back(std::move(w));
    }
    words.resize(size);
    return words;
}

// The room's path: the list's automaton, built once when the list loads, filters each line.
void BM_FilterLine(benchmark::State& state) {
    const SensitiveWordMatcher matcher(listOf(static_cast<size_t>(state.range(0))));
    const auto& lines = chatLines();
    size_t i = 0;
    for (auto _ : state) {
        auto out = SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(
            lines[i++ % lines.size()], &matcher, 1);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FilterLine)->Arg(20)->Arg(1000)->Arg(10000);

// The anchor: the standard library's search of one word in the same line (and the copy of the
// line that the filter hands back), the least a filter of any list can do.
void BM_AnchorFindOneWord(benchmark::State& state) {
    const auto& lines = chatLines();
    const std::string word = "卖外挂";
    size_t i = 0;
    for (auto _ : state) {
        std::optional<std::string> line = lines[i++ % lines.size()];
        benchmark::DoNotOptimize(line->find(word));
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_AnchorFindOneWord);

const bool kRatios = benchsupport::ratio("BM_FilterLine/1000", "BM_AnchorFindOneWord") &&
                     benchsupport::ratio("BM_FilterLine/10000", "BM_FilterLine/20");

// Building the automaton when a list loads.
void BM_BuildList(benchmark::State& state) {
    const auto words = listOf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        SensitiveWordMatcher matcher(words);
        benchmark::DoNotOptimize(matcher);
    }
}
BENCHMARK(BM_BuildList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
