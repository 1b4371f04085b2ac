// The demo's clip maker runs its tools without a shell: a folder whose name holds quotes,
// a command substitution and a separator is only a name.
#include "peers/demo/DemoClip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using peers::demo::DemoClip;

namespace {

fs::path freshFolder() {
    std::string pattern = (fs::temp_directory_path() / "corvina-clip-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    return made != nullptr ? fs::path(made) : fs::path();
}

TEST(DemoClipTest, FolderNamesWithShellTextAreOnlyNames) {
    if (!DemoClip::toolsPresent()) GTEST_SKIP() << "ffmpeg or lame is missing";
    const fs::path root = freshFolder();
    ASSERT_FALSE(root.empty());
    // Each name would, in a shell command with single-quoted paths, end the quote and run
    // `touch` on the marker file beside it.
    const fs::path marker = root / "injected";
    for (const std::string& name : {std::string("it's"), "a' ; touch '" + marker.string() + "' ; '",
                                    "$(touch " + marker.string() + ")", std::string("-y")}) {
        SCOPED_TRACE(name);
        DemoClip clip;
        std::string error;
        const fs::path dir = root / name;
        ASSERT_TRUE(clip.make(dir, 1, error)) << error;
        EXPECT_EQ(clip.video.size(), size_t{DemoClip::kFrameRate});
        EXPECT_FALSE(clip.audio.empty());
        EXPECT_TRUE(fs::is_regular_file(dir / "host.mp3"));
        EXPECT_FALSE(fs::exists(marker));
    }
    fs::remove_all(root);
}

TEST(DemoClipTest, RelativeFolderStartingWithADashIsNotAnOption) {
    if (!DemoClip::toolsPresent()) GTEST_SKIP() << "ffmpeg or lame is missing";
    const fs::path root = freshFolder();
    ASSERT_FALSE(root.empty());
    const fs::path before = fs::current_path();
    fs::current_path(root);
    DemoClip clip;
    std::string error;
    const bool made = clip.make("-h", 1, error);
    fs::current_path(before);
    EXPECT_TRUE(made) << error;
    EXPECT_TRUE(fs::is_regular_file(root / "-h" / "host.h264"));
    fs::remove_all(root);
}

}  // namespace
