#include "core/session/DeviceIdentity.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Uuid.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace {

struct Identities {
    std::mutex mutex;
    std::optional<std::string> advertising;
    std::optional<std::string> persistent;
    // Identifiers made and not on the disk yet, by their file: a read meanwhile answers the same one.
    std::map<std::filesystem::path, std::string> unwritten;
};

Identities& identities() {
    static Identities* i = new Identities();  // outlives static destruction
    return *i;
}

// The UUID kept in the library file `name`, made on first use. Its file is written by a worker:
// the write waits for the disk to have it, which on the main thread would hold the screen up
// for as long as the disk takes. Called with the identities' lock held.
std::string kept(Identities& ids, const char* name) {
    const std::filesystem::path file = platform::paths::library() / name;
    if (const auto it = ids.unwritten.find(file); it != ids.unwritten.end()) return it->second;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() == 36) return text;
    text = platform::makeUuid();
    // The folder is made here: a worker never makes again a data root that went meanwhile.
    platform::paths::ensureFolder(file.parent_path());
    ids.unwritten[file] = text;
    namespace dispatch = platform::dispatch;
    dispatch::async(dispatch::globalQueue(dispatch::Priority::Low), [&ids, file, text, name] {
        if (!platform::writeFileAtomically(file, text)) platform::logf("DeviceIdentity: cannot keep {}", name);
        {
            std::lock_guard lock(ids.mutex);
            ids.unwritten.erase(file);
        }
        platform::RunLoop::main().wakeUp();  // for whoever waits on the loop for the file
    });
    return text;
}

std::string read(std::optional<std::string> Identities::*member, const char* file) {
    Identities& ids = identities();
    std::lock_guard lock(ids.mutex);
    if (!(ids.*member)) ids.*member = kept(ids, file);
    return *(ids.*member);
}

}  // namespace

std::string DeviceIdentity::advertisingIdentifier() { return read(&Identities::advertising, "AdvertisingIdentifier"); }

std::string DeviceIdentity::persistentIdentifier() { return read(&Identities::persistent, "DeviceIdentifier"); }

void DeviceIdentity::setAdvertisingIdentifier(std::optional<std::string> id) {
    std::lock_guard lock(identities().mutex);
    identities().advertising = std::move(id);
}

void DeviceIdentity::setPersistentIdentifier(std::optional<std::string> id) {
    std::lock_guard lock(identities().mutex);
    identities().persistent = std::move(id);
}
