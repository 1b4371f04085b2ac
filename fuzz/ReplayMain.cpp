// Replays a fuzz target over its seed corpus: every file named on the command line,
// or every file below a named folder. Used in the regular build, where libFuzzer is absent.
//
// The target works in a folder of its own below the current one (the test's folder in the
// build): temporary files and Mesa's shader cache go there, and it is removed at the end.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void replay(const std::filesystem::path& file, int& count) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::current_path() / "replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("replay: cannot make a work folder");
        return 2;
    }
    const fs::path work(pattern);
    ::setenv("TMPDIR", work.c_str(), 1);
    // No shader cache on disk, and no cache-writer thread left running at exit.
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // Mesa's software renderer draws on the calling thread, as in the test programs: no
    // renderer threads, whose work inside the uninstrumented driver ThreadSanitizer cannot follow.
    ::setenv("LP_NUM_THREADS", "0", 0);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) replay(e.path(), count);
        } else if (fs::is_regular_file(p)) {
            replay(p, count);
        }
    }
    // An empty input always runs too, so a target with no corpus still executes once.
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("replayed %d inputs\n", count);
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
