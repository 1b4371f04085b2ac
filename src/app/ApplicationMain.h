#pragma once
// `corvina` without --demo: the application against the service's web address, printing each
// screen as it appears, until SIGINT or SIGTERM ends it through the application's terminate.

#include <memory>
#include <string>
#include <vector>

struct Options;
class Console;
class Interrupts;

namespace platform::ui {
class View;
}  // namespace platform::ui

// Runs the application; the exit status (0 when a signal ended it).
int runApplication(const Options& options, const Interrupts& interrupts);

// The application launched (its window shown unless `options` keep it headless) and run until
// a signal asks it to end, each new front screen told on the console; then it ends while the
// services its screens use still run, and the program's worker threads end. With a window and
// CORVINA_VIEW_DUMP naming a file, SIGUSR2 writes what the window shows there (ViewDump). The
// exit status. (The data root, the log and the service's addresses are the caller's.)
int runLaunchedApplication(const Options& options, const Interrupts& interrupts, Console& console);

// `root`'s visible subtree as readable lines: each view's class and its texts, indented two
// blanks per level; a run of identical sibling lines is written once with its count.
std::vector<std::string> condensedViewTree(const std::shared_ptr<platform::ui::View>& root);
