#pragma once
// What the screen registry holds, for the program's own checks (the crawl over every screen).

#include <string>
#include <vector>

// Every name registered, screens first, then views, each in name order.
std::vector<std::string> registeredScreenNames();
