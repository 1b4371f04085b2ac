// Filtering chat lines through the sensitive-word list: 10,000 lines per iteration, about
// one in a hundred holding a listed word, through the bundle's list and through a list of
// 1,000 words. Run with stderr sent to /dev/null (masking logs each masked word).

#include "core/config/SensitiveCharacterXmlParser.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& chatLines() {
    static const std::vector<std::string> lines = [] {
        const std::vector<std::string> pieces = {"大家好", "主播唱得真好听", "哈哈哈", "送你一朵花", "今天天气不错",
                                                 "晚上好啊", "求关注", "666", "这首歌叫什么名字", "来了来了",
                                                 "[em_12]", "支持一下", "good night", "谢谢大哥的礼物"};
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

void filterLines(benchmark::State& state, const std::vector<std::string>& words, int level) {
    const auto& lines = chatLines();
    for (auto _ : state) {
        size_t kept = 0;
        for (const auto& line : lines) {
            auto out = SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(line, words, level);
            kept += out.has_value();
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

void BM_Filter10kLinesBundleList(benchmark::State& state) {
    static const auto words = bundleWords();
    filterLines(state, words, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Filter10kLinesBundleList)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_Filter10kLines1000Words(benchmark::State& state) {
    static const auto words = thousandWords();
    filterLines(state, words, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Filter10kLines1000Words)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
