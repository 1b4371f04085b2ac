// Random byte streams through the game connection's packet reader. The first byte picks the
// sizes of the pieces the stream arrives in, the second the head rule (none, or one to
// seven names with "contentlength" at some place). Whatever the split, the packets handed
// over must be the same as for the whole stream at once, their texts JSON objects, and
// nothing may come after the reader gave up.
#include "game/GamePacketReader.h"
#include "platform/foundation/Value.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + data[0] % 64;
    const unsigned ruleByte = data[1];
    data += 2;
    size -= 2;
    GamePacketReader::NamesPtr names;
    if (ruleByte % 9 != 0) {
        auto list = std::make_shared<GamePacketReader::Names>();
        const size_t count = ruleByte % 9 - (ruleByte % 9 == 8 ? 1 : 0);
        for (size_t i = 0; i < count; ++i) list->push_back("f" + std::to_string(i));
        if (ruleByte / 9 % 2 == 0 && count > 0) (*list)[ruleByte / 18 % count] = "contentlength";
        names = list;
    }
    const std::string stream(reinterpret_cast<const char*>(data), size);

    auto collect = [&](size_t step, bool& ok) {
        GamePacketReader reader([names] { return names; });
        std::vector<std::string> calls;
        bool failed = false;
        for (size_t at = 0; at < stream.size(); at += step) {
            const size_t before = calls.size();
            const bool fed =
                reader.feed(std::string_view(stream).substr(at, step), [&](std::string head, std::string result) {
                    const auto h = platform::Value::fromJson(head);
                    const auto r = platform::Value::fromJson(result);
                    if (!h || !h->isDictionary() || !r || !r->isDictionary()) std::abort();
                    if (head.find(' ') != std::string::npos || head.find('\n') != std::string::npos) std::abort();
                    calls.push_back(head + "," + result);
                });
            if (failed && calls.size() != before) std::abort();
            if (!fed) failed = true;
        }
        ok = !failed;
        return calls;
    };
    bool wholeOk = true;
    bool piecesOk = true;
    const auto whole = collect(stream.size() == 0 ? 1 : stream.size(), wholeOk);
    const auto pieces = collect(piece, piecesOk);
    if (wholeOk != piecesOk || whole != pieces) std::abort();
    return 0;
}
