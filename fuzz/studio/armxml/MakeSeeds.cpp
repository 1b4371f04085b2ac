// Writes the XML armature fuzz target's seeds into the folder given: fixture documents of each
// tool version and shape, and a few hand-made edge cases.
#include "../SeedFolder.h"
#include "fixtures/studio/ArmatureFixtures.h"

#include <string>

// Makes eight seeds: two for each of the three tool versions, then the two hand-written documents.
// The call order fixes the file names, so a seed put in earlier renumbers those after it.
int main(int argc, char** argv) {
    if (!folderArguments(argc, argv, 1, "CORPUS_DIR")) return 2;
    SeedFolder seeds(argv[1]);
    auto seed = [&](const std::string& text) { seeds.write(text, ".xml"); };
    for (float version : {-1.0f, 1.5f, 2.0f}) {
        studiofixtures::ArmatureXmlOptions options;
        options.toolVersion = version;
        seed(studiofixtures::armatureXml(options));
        // The same options object goes on, so the second document keeps the version just set and
        // differs in the fields below.
        options.bones = 1;
        options.durations = {3};
        options.textures = 1;
        options.loop = true;
        seed(studiofixtures::armatureXml(options));
    }
    // Two frames of duration 2147483647 in one track add up past the int range.
    seed(R"(<skeleton version="NaN"><animations><animation name="orphan"><mov name="m" twE="NaN" lp="x">
        <b name="c" dl="1.5"><f dr="2147483647" bd="3"/><f dr="2147483647" twE="2"/></b><b name="c"/><b/>
        </mov></animation></animations></skeleton>)");
    // The skew of 1e39 is beyond the largest float, about 3.4e38, and a frame lasts -5.
    seed(
        R"(<skeleton><armatures><armature><b name="p"/><b name="c" parent="p"><d isArmature="1"/></b></armature></armatures>
        <animations><animation><mov><b name="c"><f x="1"><colorTransform aM="2147483647" a="2147483647"/></f></b>
        <b name="p"><f dr="0"/><f dr="-5" kX="1e39"/></b></mov></animation></animations>
        <TextureAtlas><SubTexture width="0" height="-0" pX="1" pY="1"><con><con_vt/></con></SubTexture></TextureAtlas></skeleton>)");
    return 0;
}
