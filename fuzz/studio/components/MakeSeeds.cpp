// Writes the component fuzz target's seeds: descriptions of every component class and file
// kind, each as JSON and as its gxb twin (plain and compressed), plus cut ones.
#include "../SeedFolder.h"
#include "fixtures/studio/GuiFixtures.h"
#include "fixtures/studio/GxbWriter.h"

#include <string>

int main(int argc, char** argv) {
    using namespace studiofixtures;
    if (!folderArguments(argc, argv, 1, "CORPUS_DIR")) return 2;
    SeedFolder seeds(argv[1]);
    // Each call writes three files, so the entry at index k of the table below gets numbers 3k to
    // 3k+2: index 2, the jpg sprite, becomes seed-6.json, seed-7.gxb (plain) and seed-8.gxb
    // (compressed). With 14 entries and the extra call at the end, the run makes 45 files.
    auto seed = [&](const Json& json, const Json& nodes) {
        seeds.write(json.dump(), ".json");
        seeds.write(gxb(nodes.dump()), ".gxb");
        seeds.write(gxb(nodes.dump(), true), ".gxb");
    };
    struct Kind {
        const char* className;
        const char* path;
        const char* plist;
        int type;
    };
    // Only the sprite with a plist has resource type 1; the last entry pairs an unlisted class
    // name with type 2.
    const Kind kinds[] = {
        {"GXSprite", "a.png", "", 0},
        {"GXSprite", "f.png", "a.plist", 1},
        {"GXSprite", "a.jpg", "", 0},
        {"GXTMXTiledMap", "m.tmx", "", 0},
        {"GXParticleSystemQuad", "p.plist", "", 0},
        {"GXArmature", "h.ArmJson", "", 0},
        {"GXArmature", "h.gxb", "", 0},
        {"GUIComponent", "s.json", "", 0},
        {"GUIComponent", "s.gxb", "", 0},
        {"GXBackgroundAudio", "m.wav", "", 0},
        {"GXComAudio", "e.mp3", "", 0},
        {"GXComAudio", "", "", 0},
        {"GXComAttribute", "a.json", "", 0},
        {"GXOther", "x", "", 2},
    };
    for (const Kind& k : kinds) {
        Json fileData = Json::object().set("path", k.path).set("plistFile", k.plist).set("resourceType", k.type);
        Json json = Json::object().set("classname", k.className).set("name", "c").set("fileData", fileData);
        json.set("loop", 1).set("selectedactionname", "mov0");
        // The gxb form uses other keys than the JSON one: the action stands under "action" instead
        // of "selectedactionname", and the same file data is given twice, as "attributeData" and
        // "fileData".
        Json nodes = Json::object().set("m", "").set("classname", k.className).set("name", "c");
        nodes.set("attributeData", fileData).set("fileData", fileData).set("loop", 1).set("action", "mov0");
        seed(json, nodes);
    }
    // The JSON has a number for the class name and an array for the file data; its gxb twin leaves
    // name and file data out.
    seed(Json::object().set("classname", 5).set("fileData", Json::array()),
         Json::object().set("m", "").set("classname", "GXSprite"));
    return 0;
}
