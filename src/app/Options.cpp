/*
 * Turns the program's arguments into an Options value, or into a reason they cannot be used.
 * parse() walks them once from left to right and stops at the first bad one, passing options with
 * a value to storeValue() and the rest to noteFlag(). Flags that pick an action are gathered in
 * Requests, and chooseAction() settles them after the walk, so their order on the command line
 * does not matter. The help and version texts are built here too.
 */
#include "app/Options.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kVersion = "0.1.0";

// An absolute http or https address with a host ("http://127.0.0.1:8080/", "https://h/x").
bool webAddress(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.substr(0, scheme.size()) != scheme) continue;
        const std::string_view rest = url.substr(scheme.size());
        const size_t end = rest.find_first_of("/?#");
        const std::string_view host = rest.substr(0, end);
        return !host.empty() && host.front() != ':' && host.find_first_of(" \t") == std::string_view::npos;
    }
    return false;
}

// "host" or "host:port" with a port of 1 to 65535; false for anything else.
bool serverAddress(std::string_view text, std::string& host, int& port) {
    // The split is at the last colon, so a text with several leaves one in the host and the final
    // check refuses it: "::1" gives host ":" and port 1. Both outputs are written even when the
    // result is false.
    const size_t colon = text.rfind(':');
    host = std::string(text.substr(0, colon));
    port = 0;
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars stops at the first character that is no digit, so the end test refuses "80x".
        // An empty port or one too big for an int comes back as an error, while "-1" parses and
        // falls to the range check.
        if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) return false;
    }
    return !host.empty() && host.find_first_of(" \t/:") == std::string::npos;
}

// The options that only say what to do.
struct Requests {
    // Several of these can be set at once, which the single action in Options could not hold;
    // chooseAction() needs them all to see a conflict.
    bool demo = false;
    bool tryOut = false;
    bool help = false;
    bool version = false;
};

// Decides whether parse() uses up a value for the option. A name added here needs its own branch
// in storeValue() as well, where any name not tested for is stored as the --out folder.
bool takesValue(const std::string& name) {
    return name == "--home" || name == "--out" || name == "--web" || name == "--offmsg";
}

// Stores `value` of the option `name` (one that takes a value); false (with the reason) when
// it is empty or not an address the option needs.
bool storeValue(const std::string& name, const std::string& value, Options& options, std::string& error) {
    const char* what = name == "--web" || name == "--offmsg" ? "an address" : "a folder";
    // Catches both "--web=" and a "--web" that ends the line. chooseAction() reads an empty
    // address as one not given, so an empty value must not get through.
    if (value.empty()) {
        error = "option " + name + " needs " + what;
        return false;
    }
    if (name == "--web") {
        if (!webAddress(value)) {
            error = "option --web needs an http:// or https:// address with a host, not " + value;
            return false;
        }
        options.web = value;
    } else if (name == "--offmsg") {
        if (!serverAddress(value, options.offmsgHost, options.offmsgPort)) {
            error = "option --offmsg needs a host name or IPv4 address with an optional :port, not " + value;
            return false;
        }
    } else {
        (name == "--home" ? options.home : options.out) = value;
    }
    return true;
}

// Notes the option `name` (one without a value); false (with the reason) for an unknown one or
// a stray argument.
bool noteFlag(const std::string& name, Options& options, Requests& requests, std::string& error) {
    if (name == "--demo") {
        requests.demo = true;
    } else if (name == "--try") {
        requests.tryOut = true;
    } else if (name == "--verbose") {
        // Goes straight into the options, as --headless does, because it combines with every
        // action.
        options.verbose = true;
    } else if (name == "--headless") {
        options.headless = true;
    } else if (name == "--help" || name == "-h") {
        requests.help = true;
    } else if (name == "--version") {
        requests.version = true;
    } else {
        // rfind() from position 0 only asks whether the name starts with a dash: "--foo" is an
        // unknown option, "foo" an unexpected argument.
        error = (name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + name;
        return false;
    }
    return true;
}

// What to do: help before the version before the demo or the try-out (which serve their own web
// root and offline messages) before a plain run; false (with the reason) for both of those, or
// for either given addresses.
bool chooseAction(const Requests& requests, Options& options, std::string& error) {
    // Help and version are taken before the conflicts are looked at, so "--demo --try --help"
    // still shows the help.
    if (requests.help) {
        options.action = Options::Action::Help;
    } else if (requests.version) {
        options.action = Options::Action::Version;
    } else if (requests.demo || requests.tryOut) {
        const char* mode = requests.demo ? "--demo" : "--try";
        if (requests.demo && requests.tryOut) {
            error = "options --demo and --try do not go together";
            return false;
        }
        if (!options.web.empty()) {
            error = fmt::format("option --web does not go with {}: it serves its own web root", mode);
            return false;
        }
        if (!options.offmsgHost.empty()) {
            error = fmt::format("option --offmsg does not go with {}: it serves its own offline messages", mode);
            return false;
        }
        options.action = requests.demo ? Options::Action::Demo : Options::Action::Try;
    } else {
        options.action = Options::Action::Run;
    }
    return true;
}

}  // namespace

// On failure the options read so far are dropped; on success `error` is left untouched.
std::optional<Options> Options::parse(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    Requests requests;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // The value is copied out before the name is cut down to what stands before the '='.
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // noteFlag() sees only the name, so without this check the value in "--verbose=1" would be
        // dropped silently.
        if (inlineValue && !takesValue(name)) {
            error = "option " + name + " takes no value";
            return std::nullopt;
        }
        if (takesValue(name)) {
            // The next argument is taken whatever it looks like: "--home --demo" names a folder
            // "--demo". Advancing i keeps the loop from reading it again as an option. With
            // nothing left the value is empty, which storeValue() reports.
            const std::string value = inlineValue ? *inlineValue : i + 1 < arguments.size() ? arguments[++i] : "";
            if (!storeValue(name, value, options, error)) return std::nullopt;
        } else if (!noteFlag(name, options, requests, error)) {
            return std::nullopt;
        }
    }
    if (!chooseAction(requests, options, error)) return std::nullopt;
    return options;
}

std::string usageText() {
    // Written by hand, so a change to the options or their defaults, such as the "corvina-demo"
    // folder in Options, has to be repeated here.
    return "Usage: corvina [--home DIR] [--web URL] [--offmsg HOST[:PORT]] [--headless] [--verbose]\n"
           "       corvina --try [--home DIR] [--headless] [--verbose]\n"
           "       corvina --demo [--home DIR] [--out DIR] [--headless] [--verbose]\n"
           "       corvina --help | --version\n"
           "\n"
           "The client of a live video and voice chat-room service. Without --demo or --try\n"
           "the application runs against the service, printing each screen as it appears,\n"
           "until SIGINT or SIGTERM (or closing its window) ends it. With a display the\n"
           "screens are shown in a window that takes the mouse and the keyboard (Escape\n"
           "goes back); the demo's visit is shown there too.\n"
           "\n"
           "  --home DIR    data root (configuration, store, log); kept afterwards.\n"
           "                Default: $CORVINA_HOME, else ~/.local/share/corvina; the demo's\n"
           "                and the try-out's default is a temporary folder removed at exit\n"
           "  --web URL     the web root and configuration host (http://host:port/) in place\n"
           "                of the service's own\n"
           "  --offmsg HOST[:PORT]  the offline-message server (host name or IPv4 address;\n"
           "                port 6000 unless given) in place of the service's own\n"
           "  --try         use the program yourself, for as long as you like, against a\n"
           "                live loopback service it starts itself (the demo's returning\n"
           "                user; rooms with a host on video, visitors who chat and give\n"
           "                gifts, a debate to vote in, 小红 answering your messages).\n"
           "                Without a display it runs the service alone and prints the\n"
           "                --web and --offmsg arguments that point another corvina at it\n"
           "  --demo        a visit of about 40 s through the screens as a user makes it:\n"
           "                sign in, a room with its host seen and heard, gifts, debates,\n"
           "                the tabs and menus, all against loopback servers the program\n"
           "                starts itself\n"
           "  --out DIR     where the demo writes what it saw (default: corvina-demo): a\n"
           "                picture of each screen it passes (screen-NN-<screen>.png, its\n"
           "                view tree beside it), the gallery of every screen (index.html\n"
           "                over screens/, findings in red), the host's frames and sound,\n"
           "                the world props' frames, transcript.txt and corvina.log\n"
           "  --headless    no window even when a display is present\n"
           "  --verbose     show the log on the console too (it always goes to corvina.log\n"
           "                in the data root), with each main-loop turn over 16 ms and what\n"
           "                took longest in it (CORVINA_SLOW_TURNS=1 logs those alone)\n"
           "  --help        show this text\n"
           "  --version     show the version\n"
           "\n"
           "Exit status: 0 done (the application and the try-out: ended by SIGINT or\n"
           "SIGTERM, or by closing the window), 1 it failed,\n"
           "2 bad command line; the demo: 130/143 stopped by SIGINT/SIGTERM.\n";
}

std::string versionText() { return "corvina " + std::string(kVersion) + "\n"; }
