// Armatures loaded from the binary and XML forms build and play their movements to the end.
#include "PlaybackTestSupport.h"

#include "fixtures/studio/GxbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gx::extension;
using namespace armaturetest;

namespace {

using LoadedFormsPlaybackTest = ArmatureGLTest;

// Builds `name`, plays `movement` once through and expects it to complete.
void playsToTheEnd(const std::string& name, const std::string& movement) {
    // SCOPED_TRACE adds the armature's name to each failure below, since the same checks run for
    // three loaded forms.
    SCOPED_TRACE(name);
    GXArmature* armature = GXArmature::create(name.c_str());
    ASSERT_NE(armature, nullptr);
    ASSERT_NE(armature->boneDictionary(), nullptr);
    // A non-null armature may still be empty, so at least one bone has to come out of the loaded
    // data before playback means anything.
    EXPECT_GT(armature->boneDictionary()->count(), 0u);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    // Hooked up before the play call so that no event is missed.
    Listener listener(animation);
    animation->playByName(movement.c_str());
    EXPECT_TRUE(animation->isPlaying());
    // 120 steps of one frame make two seconds at 60 frames a second. A looping movement would be
    // recorded as "loop:" and fail the search for "complete:", so callers pass one that plays
    // once.
    listener.steps(armature, 120);
    const std::string complete = "complete:" + movement;
    EXPECT_NE(std::find_if(listener.events.begin(), listener.events.end(),
                           [&](const Listener::Event& e) { return e.what == complete; }),
              listener.events.end());
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(LoadedFormsPlaybackTest, BinaryAndXmlArmaturesPlayTheirMovements) {
    for (bool compress : {false, true}) {
        studiofixtures::ArmJsonOptions options;
        // Each pass gets its own name, so the compressed load cannot pass on the data left by the
        // plain one.
        options.name = compress ? "gxbzplay" : "gxbplay";
        options.nestedArmature = false;
        options.particleBone = -1;
        sheet(options.name, studiofixtures::spriteFrameNames(options));
        ArmatureLoadContext context;
        context.filePath = (m_dir / (options.name + ".gxb")).string();
        GXDataReaderHelper::sharedInstance()->loadBinaryText(
            studiofixtures::gxb(studiofixtures::armJson(options), compress), context);
        playsToTheEnd(options.name, "mov1");  // mov1 does not loop
    }

    studiofixtures::ArmatureXmlOptions xml;
    xml.name = "xmlplay";
    sheet(xml.name, {"xmlplay_0.png", "xmlplay_1.png"});
    ArmatureLoadContext context;
    context.filePath = (m_dir / "xmlplay.xml").string();
    GXDataReaderHelper::sharedInstance()->loadXmlText(studiofixtures::armatureXml(xml), context);
    playsToTheEnd(xml.name, "mov0");
}

}  // namespace
