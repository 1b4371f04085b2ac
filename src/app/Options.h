#pragma once
// The command line of the corvina program.

#include <optional>
#include <string>
#include <vector>

struct Options {
    enum class Action { Help, Version, Demo, Try, Run };

    Action action = Action::Run;
    bool verbose = false;
    bool headless = false;             // --headless: no window even with a display
    std::string home;                  // --home DIR: the data root, kept afterwards
    std::string web;                   // --web URL: the web root and configuration host ("http://…/")
    std::string offmsgHost;            // --offmsg HOST[:PORT]: the offline-message server
    int offmsgPort = 0;                // 0: the server's usual port
    std::string out = "corvina-demo";  // --out DIR: where the demo puts its files

    // Reads the arguments after the program name. nullopt with the reason in `error` for an
    // unknown option, a missing, empty or unusable value. Without --demo, --try, --help or
    // --version the action is Run: the application against the web address.
    static std::optional<Options> parse(const std::vector<std::string>& arguments, std::string& error);
};

// The text of --help.
std::string usageText();
// The text of --version.
std::string versionText();

// Exit statuses of the program.
namespace exitcode {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
}  // namespace exitcode
