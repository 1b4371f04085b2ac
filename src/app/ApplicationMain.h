#pragma once
// `corvina` without --demo: the application against the service's web address, printing each
// screen as it appears, until SIGINT or SIGTERM ends it through the application's terminate.

#include <memory>
#include <string>
#include <vector>

struct Options;
class Interrupts;

namespace platform::ui {
class View;
}

// Runs the application; the exit status (0 when a signal ended it).
int runApplication(const Options& options, const Interrupts& interrupts);

// `root`'s visible subtree as readable lines: each view's class and its texts, indented two
// blanks per level; a run of identical sibling lines is written once with its count.
std::vector<std::string> condensedViewTree(const std::shared_ptr<platform::ui::View>& root);
