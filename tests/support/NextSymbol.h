#pragma once
// For a test program that stands in for a library's entry point (to count its calls): the
// library's own definition of the same name, found past this program with RTLD_NEXT.

#include <dlfcn.h>

namespace testsupport {

// The next definition of `name` after the caller's, as a function pointer of type F.
template <typename F>
F nextSymbol(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace testsupport
