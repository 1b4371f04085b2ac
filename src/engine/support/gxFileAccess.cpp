/*
 * Loads whole files into memory through readers that can be swapped while the program runs. A call
 * picks up the installed function pointer and hands its arguments over. With none installed, file
 * data comes from the stdio reader at the end, and a property list gives null.
 */
#include "engine/support/gxFileAccess.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <new>

namespace gx {

namespace {
// Atomic, so one thread may install a reader while another starts a read.
std::atomic<FileDataReader> s_fileDataReader{nullptr};
std::atomic<PlistDictionaryReader> s_plistReader{nullptr};
}  // namespace

void setFileDataReader(FileDataReader reader) { s_fileDataReader = reader; }

void setPlistDictionaryReader(PlistDictionaryReader reader) { s_plistReader = reader; }

unsigned char* readFileData(const char* fileName, const char* mode, unsigned long* size) {
    // Loaded once, so the test and the call use the same pointer even if it is swapped in between.
    FileDataReader reader = s_fileDataReader.load();
    return reader ? reader(fileName, mode, size) : readRegularFile(fileName, mode, size);
}

GXDictionary* readPlistDictionary(const char* path) {
    PlistDictionaryReader reader = s_plistReader.load();
    return reader && path ? reader(path) : nullptr;
}

unsigned char* readRegularFile(const char* path, const char* mode, unsigned long* size) {
    if (size != nullptr) *size = 0;
    if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr) return nullptr;
    unsigned char* buffer = nullptr;
    struct stat st {};
    // A directory opens on Linux; only regular files are read.
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            // An empty file still gets one byte, which keeps it apart from a failure: non-null
            // with size 0.
            buffer = new (std::nothrow) unsigned char[length > 0 ? length : 1];
            if (buffer != nullptr) {
                const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
                // A short read without a stream error is kept, and the size is then the bytes
                // really read.
                if (got != static_cast<size_t>(length) && std::ferror(file)) {
                    delete[] buffer;
                    buffer = nullptr;
                } else if (size != nullptr) {
                    *size = got;
                }
            }
        }
    }
    std::fclose(file);
    return buffer;
}

}  // namespace gx
