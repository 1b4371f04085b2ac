// Writes the GUI reader fuzz target's seeds into the folder given: writer-made documents of
// both versions with every container, leaf widgets, resource references, textures lists and
// animation sections, plus a few malformed ones.
#include "../SeedFolder.h"
#include "fixtures/studio/GuiFixtures.h"

#include <string>

// Makes 13 seeds, numbered in call order. The guigxb seed writer takes a folder of such files and
// sorts it by path, which puts seed-10 before seed-2.
int main(int argc, char** argv) {
    using namespace studiofixtures;
    if (!folderArguments(argc, argv, 1, "CORPUS_DIR")) return 2;
    SeedFolder seeds(argv[1]);
    auto seed = [&](const std::string& text) { seeds.write(text, ".json"); };

    // This document is written once with its default version, then serves as the template for the
    // version loop below.
    GuiDocument tree;
    tree.root = widgetTree(30);
    tree.textures = {"a.plist", "missing.plist"};
    tree.animation =
        animationSection({timelineAction("a", 0.1f, {timelineNode(2, {moveFrame(0, 1, 2), moveFrame(5, 3, 4, 21)})}),
                          timelineAction("b", 0.2f, {timelineNode(3, {moveFrame(0, 0, 0, -1)})}, true)});
    seed(tree.text());

    for (const char* version : {"0.2.4.9", "1.2.300", ""}) {
        // A copy, so the version set here does not carry over to the template or the next round.
        GuiDocument doc = tree;
        doc.version = version;
        seed(doc.text());
    }

    GuiDocument old;
    old.version = "0.2.4.9";
    old.root = widgetTree(30, true, true);
    seed(old.text());
    // The first old-format document is already written, so the object can be reused with a new
    // version and root.
    old.version = "";
    old.root = widget0250("Panel", "root");
    // The keys are removed altogether, so a reader has to cope with a root that states no size.
    old.root.options.erase("width").erase("height");
    GuiWidget merged = widget0250("Button", "merged");
    merged.options.set("useMergedTexture", true)
        .set("scale9Enable", true)
        .set("scale9Width", 10)
        .set("scale9Height", 5);
    // Options are set before add(), here and below, so the tree gets the finished widget whether
    // or not add() copies it.
    old.root.add(merged);
    GuiWidget atlas = widget0250("LabelAtlas", "atlas");
    // A cell count worked out by dividing by these sizes would meet a zero and a negative divisor.
    atlas.options.set("itemWidth", 0).set("itemHeight", -3);
    old.root.add(atlas);
    GuiWidget slider = widget0250("Slider", "slider");
    slider.options.set("barTextureScale9Enable", true).set("length", -40.0);
    old.root.add(slider);
    seed(old.text());

    GuiDocument leaves;
    leaves.root = widget("Panel", "root", 0, 0, 320, 480);
    // All ten kinds get the same options, whether or not they suit the kind: a Button also carries
    // a percent of 300 and a maximum length of -1. The kind doubles as the widget's name.
    for (const char* kind : {"Button", "CheckBox", "ImageView", "Label", "LabelAtlas", "LabelBMFont", "LoadingBar",
                             "Slider", "TextField", "TextArea"}) {
        GuiWidget leaf = widget(kind, kind);
        leaf.options.set("scale9Enable", true).set("fontName", "x.TTF").set("hAlignment", 7);
        leaf.options.set("charMapFileData", resource("digits.png", 0)).set("itemWidth", 0).set("percent", 300);
        leaf.options.set("maxLengthEnable", true).set("maxLength", -1).set("passwordEnable", true);
        leaves.root.add(leaf);
    }
    seed(leaves.text());

    GuiDocument relative;
    relative.root = widget("Panel", "root", 0, 0, 200, 200);
    relative.root.options.set("layoutType", 3).set("clipAble", true).set("backGroundScale9Enable", true);
    relative.root.options.set("backGroundImageData", resource("bg.png", 0));
    GuiWidget child = widget("Button", "b", 0, 0, 20, 20);
    // No widget built for this document is given the name "x", so the relative layout refers to a
    // missing sibling.
    child.options.set("layoutParameter", Json::object().set("type", 2).set("align", 5).set("relativeToName", "x"));
    relative.root.add(child);
    GuiWidget linear = widget("ListView", "l", 0, 0, 50, 50);
    linear.options.set("direction", 2).set("gravity", 7);
    linear.add(widget("Label", "label"));
    linear.add(widget("Panel", "p"));
    relative.root.add(linear);
    // A scale computed from the design height would divide by zero.
    relative.designHeight = 0;
    seed(relative.text());

    GuiDocument deep;
    // Depth is the point here: a reader that recurses per child goes down through the 40 nested
    // panels.
    deep.root = nestedPanels(40);
    seed(deep.text());

    GuiDocument pages;
    pages.root = widget("PageView", "pages", 0, 0, 100, 100);
    pages.root.add(widget("Panel", "p0"));
    // A Button directly under the page view, beside a proper Panel page.
    pages.root.add(widget("Button", "not a page"));
    pages.root.options.set("customProperty", "{}");
    seed(pages.text());

    // The height of 1e39 fits a double but not a float, and the direction of 1e30 fits no int.
    seed(
        R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel", "options": {"width": -5, "height": 1e39, "opacity": -1, "colorType": 77, "layoutType": -3}, "children": [{"classname": "ScrollView", "options": {"direction": 1e30, "innerWidth": -1}}]}})");
    // The two frame numbers are the int limits in falling order; the distance between them,
    // 4294967295, does not fit an int either.
    seed(
        R"({"version": "1.2.0.0", "textures": [5, null, "x.plist"], "designWidth": "480", "widgetTree": {"classname": null}, "animation": {"actionlist": [{"actionnodelist": [{"ActionTag": 0, "actionframelist": [{"frameid": 2147483647, "opacity": 99999, "colorr": -1}, {"frameid": -2147483648, "rotation": 1e300}]}]}]}})");
    // An array stands where the widget tree should be an object.
    seed(R"({"version": "9", "widgetTree": []})");
    return 0;
}
