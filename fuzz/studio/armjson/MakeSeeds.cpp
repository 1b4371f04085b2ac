// Writes the ArmJson fuzz target's seeds into the folder given: fixture documents of each
// version, with and without nesting, content scale and sheets, and a few hand-made edge cases.
#include "../SeedFolder.h"
#include "fixtures/studio/ArmatureFixtures.h"

#include <string>

int main(int argc, char** argv) {
    if (!folderArguments(argc, argv, 1, "CORPUS_DIR")) return 2;
    SeedFolder seeds(argv[1]);
    auto seed = [&](const std::string& text) { seeds.write(text, ".json"); };
    for (float version : {0.2f, 0.5f, 1.0f, 1.1f}) {
        studiofixtures::ArmJsonOptions options;
        options.version = version;
        options.bones = 4;
        options.movements = 1;
        seed(studiofixtures::armJson(options));
        options.nestedArmature = false;
        options.contentScale = 0.5f;
        options.configFilePaths = {"hero0.png", "noext"};
        seed(studiofixtures::armJson(options));
    }
    seed(R"({"armature_data": [{"bone_data": [{"display_data": [{"displayType": 2}, {"displayType": 9}]}]}]})");
    seed(
        R"({"animation_data": [{"mov_data": [{"sc": 2, "mov_bone_data": [{"frame_data": [[{"r": 1}], {"twEP": [null, 1e400]}]}]}]}]})");
    seed(
        R"({"texture_data": [{"contour_data": [{"vertex": [{"x": -1e-333}, 5, null]}]}], "config_file_path": ["a.b.c", null, "x"]})");
    seed(R"({"content_scale": 1.0000000000000000001e-333, "armature_data": [{"version": 232e-327}]})");
    return 0;
}
