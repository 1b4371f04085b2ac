#include "platform/media/LameLibrary.h"

namespace platform::media {

std::mutex& LameLibrary::decoderLock() {
    static auto* lock = new std::mutex();  // never destroyed: decoders may close during exit
    return *lock;
}

}  // namespace platform::media
