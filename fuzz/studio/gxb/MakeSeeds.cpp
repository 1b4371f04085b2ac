// Writes the gxb fuzz target's seeds into the folder given: gxb twins, plain and compressed, of
// the ArmJson fixtures of each version, of a GUI-like document and of a few edge cases.
#include "../SeedFolder.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GxbWriter.h"

#include <string>

// Makes 12 seeds from six documents: four ArmJson fixtures and the two literals below.
int main(int argc, char** argv) {
    if (!folderArguments(argc, argv, 1, "CORPUS_DIR")) return 2;
    SeedFolder seeds(argv[1]);
    // Each document takes two numbers, the plain form first: the first gives seed-0 and seed-1.
    // Nothing is caught here, unlike in the guigxb seed writer, so a document gxb() throws on ends
    // the program.
    auto seed = [&](const std::string& json) {
        for (bool compress : {false, true}) {
            seeds.write(studiofixtures::gxb(json, compress), ".gxb");
        }
    };
    for (float version : {0.2f, 0.5f, 1.0f, 1.1f}) {
        // Made afresh each round, so the four fixtures differ in version alone.
        studiofixtures::ArmJsonOptions options;
        options.version = version;
        options.bones = 3;
        options.movements = 1;
        options.framesPerTrack = 2;
        options.textures = 1;
        options.contentScale = 0.5f;
        options.configFilePaths = {"hero0.png", "noext"};
        seed(studiofixtures::armJson(options));
    }
    // The last object holds the key "vertex" twice, first with two entries and then empty, and
    // "lp" and "tweenFrame" are strings.
    seed(R"({"armature_data": [{"__type": "A", "version": 1.0, "name": "c", "bone_data": [
        {"first": {"a": 1, "r": 2, "g": 3, "b": 4}, "name": "b", "display_data": [
            {"name": "x.png", "displayType": 0, "skin_data": []}, {"displayType": 1}, {"plist": "p", "displayType": 2},
            {"name": "n", "displayType": 9}]}]}],
        "content_scale": 2, "animation_data": [{"name": "c", "mov_data": [{"sc": 2, "lp": "true", "mov_bone_data": [
            {"name": "b", "frame_data": [{"tweenFrame": "1", "twEP": [1, null, "x"], "color": {"a": 1}}]}]}]}],
        "texture_data": [{"contour_data": [{"vertex": [{"x": 1}, {}], "vertex": []}]}]})");
    // "note" holds the text "null" beside a real null in "none". In "nested", 1 and 2 lie three
    // arrays deep and 3 lies four deep.
    seed(R"({"name": "panel", "visible": true, "hidden": false, "note": "null", "none": null,
        "widgetTree": {"classname": "Panel", "children": [{"classname": "Button", "options": {"x": 1.5}}]},
        "textures": ["a.plist", "b.plist"], "nested": [[[1], [2, [3]]]]})");
    return 0;
}
