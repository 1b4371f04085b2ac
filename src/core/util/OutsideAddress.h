#pragma once
// Addresses that leave the program: a web address for the browser, "tel:" for the dialler,
// any other scheme for the application that takes it. The platform hands the address on and
// answers whether something opened it; where nothing did, the person is told so in an alert
// instead of being left with a click that did nothing. Main thread only.

#include <string>

class OutsideAddress {
public:
    // Opens `address` outside the program; false, after an alert saying why, when nothing did.
    static bool open(const std::string& address);

    // What that alert says for `address`: which kind of application is missing, and the
    // number or the address (its secret parameters masked).
    static std::string notOpenedMessage(const std::string& address);
};
