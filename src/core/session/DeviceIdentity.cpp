#include "core/session/DeviceIdentity.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Uuid.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace {

struct Identities {
    std::mutex mutex;
    std::optional<std::string> advertising;
    std::optional<std::string> persistent;
};

Identities& identities() {
    static Identities* i = new Identities();  // outlives static destruction
    return *i;
}

// The UUID kept in the library file `name`, made and stored on first use.
std::string kept(const char* name) {
    const std::filesystem::path file = platform::paths::library() / name;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() == 36) return text;
    text = platform::makeUuid();
    platform::paths::ensureFolder(file.parent_path());
    if (!platform::writeFileAtomically(file, text)) platform::logf("DeviceIdentity: cannot keep {}", name);
    return text;
}

std::string read(std::optional<std::string> Identities::*member, const char* file) {
    Identities& ids = identities();
    std::lock_guard lock(ids.mutex);
    if (!(ids.*member)) ids.*member = kept(file);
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
