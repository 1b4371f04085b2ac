// Every picture the program names by a literal (Image::imageNamed("...")) is in the bundle the
// build makes: drawn from resources/pictures.tsv or shipped in resources/. A name missing there
// shows nothing where a person expects a button or a frame.
#include "build/SourceScan.h"
#include "platform/ui/views/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(PictureNames, EveryNamedPictureIsInTheBundle) {
    std::string missing;
    size_t named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CORVINA_SOURCES)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string code = sourcescan::withoutComments(sourcescan::readFile(entry.path()));
        for (const auto& call : sourcescan::callArguments(code, {"imageNamed"}, 1)) {
            const std::string& argument = call.argument;
            if (!sourcescan::isStringLiteral(argument) || argument.find('"', 1) != argument.size() - 1) continue;
            const std::string name = argument.substr(1, argument.size() - 2);
            ++named;
            const auto image = platform::ui::Image::imageNamed(name);
            if (!image || image->size().width <= 0)
                missing += fs::relative(entry.path(), CORVINA_SOURCES).string() + ":" + std::to_string(call.line) +
                           " \"" + name + "\"\n";
        }
    }
    EXPECT_GT(named, 100u) << "the scan found too few picture names to be reading the sources";
    EXPECT_EQ(missing, "") << "pictures named but not in the bundle:\n" << missing;
}
