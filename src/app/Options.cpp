#include "app/Options.h"

#include <string_view>

namespace {

constexpr std::string_view kVersion = "0.1.0";

}  // namespace

std::optional<Options> Options::parse(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    bool demo = false;
    bool help = false;
    bool version = false;
    bool other = false;  // an option that only makes sense with --demo
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const bool takesValue = name == "--home" || name == "--out";
        if (inlineValue && !takesValue) {
            error = "option " + name + " takes no value";
            return std::nullopt;
        }
        if (takesValue) {
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                error = "option " + name + " needs a folder";
                return std::nullopt;
            }
            if (value.empty()) {
                error = "option " + name + " needs a folder";
                return std::nullopt;
            }
            (name == "--home" ? options.home : options.out) = value;
            other = true;
        } else if (name == "--demo") {
            demo = true;
        } else if (name == "--verbose") {
            options.verbose = true;
            other = true;
        } else if (name == "--help" || name == "-h") {
            help = true;
        } else if (name == "--version") {
            version = true;
        } else {
            error = (name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + name;
            return std::nullopt;
        }
    }
    if (help) {
        options.action = Action::Help;
    } else if (version) {
        options.action = Action::Version;
    } else if (demo) {
        options.action = Action::Demo;
    } else if (other) {
        error = "nothing to run: add --demo";
        return std::nullopt;
    }
    return options;
}

std::string usageText() {
    return "Usage: corvina --demo [--home DIR] [--out DIR] [--verbose]\n"
           "       corvina --help | --version\n"
           "\n"
           "The client of a live video and voice chat-room service.\n"
           "\n"
           "  --demo        sign in, enter a room and see and hear its host, all against\n"
           "                loopback servers started by the program itself\n"
           "  --home DIR    data root (configuration, store, log); kept afterwards.\n"
           "                Default: $CORVINA_HOME, else a temporary folder removed at exit\n"
           "  --out DIR     where the demo writes the host's frames (host-N.png) and what was\n"
           "                heard (host-audio.wav); default: corvina-demo\n"
           "  --verbose     show the log on the console too (it always goes to corvina.log\n"
           "                in the data root)\n"
           "  --help        show this text\n"
           "  --version     show the version\n"
           "\n"
           "Exit status: 0 done, 1 the demo failed, 2 bad command line, 130/143 stopped by\n"
           "SIGINT/SIGTERM.\n";
}

std::string versionText() { return "corvina " + std::string(kVersion) + "\n"; }
