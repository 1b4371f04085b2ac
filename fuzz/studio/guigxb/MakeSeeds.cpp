// Writes the gxb GUI reader fuzz target's seeds: the gxb twin of every JSON GUI seed, stored
// plain and zlib-compressed (documents the writer cannot store are passed over), plus a
// document whose tree comes before its design size.
#include "../SeedFolder.h"
#include "fixtures/studio/GuiFixtures.h"
#include "fixtures/studio/GxbWriter.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace studiofixtures;
    if (!folderArguments(argc, argv, 2, "JSON_SEED_DIR CORPUS_DIR")) return 2;
    const std::filesystem::path from(argv[1]);
    SeedFolder corpus(argv[2]);
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(from)) seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    auto seed = [&](const std::string& json) {
        for (bool compress : {false, true}) {
            try {
                corpus.write(gxb(json, compress), ".gxb");
            } catch (const std::exception& error) {
                std::fprintf(stderr, "passed over: %s\n", error.what());
            }
        }
    };
    for (const auto& path : seeds) {
        std::ifstream in(path, std::ios::binary);
        seed(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    GuiDocument late;
    late.designWidth = -1;
    late.designHeight = -1;
    late.root = widgetTree(20);
    late.extra = Json::object().set("designWidth", 320.0).set("designHeight", 480.0);
    seed(late.text());
    return 0;
}
