#pragma once
// Fontconfig's loader state is given back at exit (FcFini, so that leak checkers see nothing of
// it), unless something that keeps fontconfig's caches to the very end was started in the
// process: the browser engine of the desktop window does, and FcFini with caches still held
// aborts. Main thread or exit.

namespace platform::ui::fontconfigexit {

// Fontconfig stays as it is at exit from now on.
void keepToTheEnd();
// FcFini, unless keepToTheEnd() was called.
void finish();

}  // namespace platform::ui::fontconfigexit
