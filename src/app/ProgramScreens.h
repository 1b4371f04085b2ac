#pragma once
// Every real screen and view of the program's modules, made known to the screen registry in
// one place, with the overlay hooks of the world props and the game platform's library.
// Called once at start, before any screen is made.

#include <string>
#include <vector>

void registerProgramScreens();

// The names the modules make through the registry: screens, then views.
std::vector<std::string> programScreenNames();
std::vector<std::string> programViewNames();

// The names the modules make through the registry that no registered class answers yet, in
// the order of the list below (empty when every one is there).
std::vector<std::string> screenNamesWithoutClass();
