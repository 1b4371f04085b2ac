// Every picture the program names by a literal is in the bundle the build makes: drawn from
// resources/pictures.tsv or shipped in resources/. A literal counts where it is handed to
// Image::imageNamed("...") and where it is handed to a helper of the same file that passes its
// argument on to imageNamed (`stretched("supportBlueVoteBgs")`, `item("bkMenuShare", …)`), a
// choice of two literals (`on ? "a.png" : "b.png"`) counting both. A name missing there shows
// a crossed box where a person expects a button or a frame.
#include "build/SourceScan.h"
#include "platform/ui/views/Image.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// The top-level parts of a parameter list or an argument, split at `separator`.
std::vector<std::string> splitTop(const std::string& text, char separator) {
    std::vector<std::string> parts;
    int depth = 0;
    bool quoted = false;
    std::string part;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
        if (!quoted && (c == '(' || c == '<' || c == '[' || c == '{')) ++depth;
        if (!quoted && (c == ')' || c == '>' || c == ']' || c == '}')) --depth;
        if (!quoted && depth == 0 && c == separator) {
            parts.push_back(trimmed(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(trimmed(part));
    return parts;
}

// The parameter's name: the last word before any default value, or a function pointer's name.
std::string parameterName(std::string parameter) {
    static const std::regex kPointerName(R"re(\(\s*[\w:]*\*\s*(\w+)\s*\))re");
    if (std::smatch m; std::regex_search(parameter, m, kPointerName)) return m[1];
    if (const size_t equals = parameter.find('='); equals != std::string::npos) parameter.resize(equals);
    parameter = trimmed(parameter);
    size_t end = parameter.size();
    size_t start = end;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(parameter[start - 1])) || parameter[start - 1] == '_'))
        --start;
    return parameter.substr(start, end - start);
}

// The body of the block whose opening brace is at `open`.
std::string blockAt(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '{') ++depth;
        if (code[i] == '}' && --depth == 0) return code.substr(open, i - open + 1);
    }
    return code.substr(open);
}

// The helpers a file defines (functions and lambdas) that hand one of their parameters to
// imageNamed, by name, with the index of that parameter.
std::map<std::string, int> pictureHelpers(const std::string& code) {
    // A name, then for a lambda "= [captures]", then the parameters (brackets one deep inside:
    // a member-function pointer's), then the body.
    static const std::regex kHead(
        R"re(\b([A-Za-z_]\w*)\s*(?:=\s*\[[^\]]*\]\s*)?\(((?:[^()]|\([^()]*\))*)\)\s*(?:const\s*)?(?:->\s*[\w:<>\s]+)?\{)re");
    std::map<std::string, int> helpers;
    for (std::sregex_iterator it(code.begin(), code.end(), kHead), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "imageNamed") continue;
        const std::string body = blockAt(code, static_cast<size_t>(it->position(0) + it->length(0) - 1));
        const auto parameters = splitTop((*it)[2], ',');
        for (size_t i = 0; i < parameters.size(); ++i) {
            const std::string parameter = parameterName(parameters[i]);
            if (parameter.empty()) continue;
            const std::regex handed("imageNamed\\(\\s*\\*?" + parameter + "\\s*\\)");
            if (std::regex_search(body, handed)) helpers.emplace(name, static_cast<int>(i));
        }
    }
    return helpers;
}

// The picture names an argument gives: a literal, or both literals of a choice between two.
std::vector<std::string> literalsOf(const std::string& argument) {
    std::vector<std::string> names;
    auto take = [&](const std::string& part) {
        const std::string t = trimmed(part);
        if (sourcescan::isStringLiteral(t) && t.find('"', 1) == t.size() - 1)
            names.push_back(t.substr(1, t.size() - 2));
    };
    const size_t question = argument.find('?');
    const size_t colon = argument.rfind(':');
    if (question != std::string::npos && colon != std::string::npos && colon > question &&
        argument.compare(colon - 1, 2, "::") != 0) {
        take(argument.substr(question + 1, colon - question - 1));
        take(argument.substr(colon + 1));
    } else {
        take(argument);
    }
    return names;
}

}  // namespace

TEST(PictureNames, EveryNamedPictureIsInTheBundle) {
    std::string missing;
    size_t named = 0, throughHelpers = 0;
    std::set<std::string> helpersSeen;
    for (const auto& entry : fs::recursive_directory_iterator(CORVINA_SOURCES)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string code = sourcescan::withoutComments(sourcescan::readFile(entry.path()));
        std::vector<sourcescan::CallArgument> calls = sourcescan::callArguments(code, {"imageNamed"}, 1);
        const auto helpers = pictureHelpers(code);
        for (const auto& [helper, index] : helpers) {
            helpersSeen.insert(helper);
            for (auto& call : sourcescan::callArguments(code, {helper}, index + 1))
                if (call.index == index) calls.push_back(std::move(call));
        }
        for (const auto& call : calls) {
            for (const std::string& name : literalsOf(call.argument)) {
                ++named;
                if (call.function != "imageNamed") ++throughHelpers;
                const auto image = platform::ui::Image::imageNamed(name);
                if (!image || image->size().width <= 0)
                    missing += fs::relative(entry.path(), CORVINA_SOURCES).string() + ":" + std::to_string(call.line) +
                               " \"" + name + "\"\n";
            }
        }
    }
    EXPECT_GT(named, 100u) << "the scan found too few picture names to be reading the sources";
    // The helpers of the sources are found: the debate's support bar's and its menu's among them.
    EXPECT_GT(throughHelpers, 20u);
    for (const char* helper : {"stretched", "item", "imageButton"}) EXPECT_EQ(helpersSeen.count(helper), 1u) << helper;
    EXPECT_EQ(missing, "") << "pictures named but not in the bundle:\n" << missing;
}

// The scan finds a helper's names, in each way the sources write one.
TEST(PictureNames, TheScanFindsTheNamesHandedToAHelper) {
    const std::string code = R"(
std::shared_ptr<Image> stretched(const char* name) {
    auto image = Image::imageNamed(name);
    return image;
}
void build(bool on) {
    auto item = [&](const char* picture, void (Menu::*action)()) {
        button->setImageForState(Image::imageNamed(picture), Normal);
    };
    m_left->setImage(stretched("leftBar"));
    item("menuShare", &Menu::share);
    m_flag->setImage(stretched(on ? "flagOn.png" : "flagOff.png"));
    m_other->setImage(stretched(kConstant));
}
)";
    const auto helpers = pictureHelpers(code);
    ASSERT_EQ(helpers.size(), 2u);
    EXPECT_EQ(helpers.at("stretched"), 0);
    EXPECT_EQ(helpers.at("item"), 0);
    std::vector<std::string> names;
    for (const auto& [helper, index] : helpers)
        for (const auto& call : sourcescan::callArguments(code, {helper}, index + 1))
            for (const std::string& name : literalsOf(call.argument)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"menuShare", "leftBar", "flagOn.png", "flagOff.png"}));
}
