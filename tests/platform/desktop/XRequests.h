#pragma once
// The default display's X requests, by their numbers (Xlib's own, apart from the tests' names that clash with
// Xlib's).
namespace xrequests {

// The number the next request will have.
unsigned long next();
// The atom named `name`, through GDK (which keeps the names it has looked up).
unsigned long atom(const char* name);

}  // namespace xrequests
