#pragma once
// A class id computed from the run-time type name, for classes that report their type.

#include <typeinfo>

namespace gx {

class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual long getClassTypeInfo() = 0;

    // FNV-style hash of the type name: multiply by 16777619, exclusive-or the upper-cased byte.
    static long hashTypeName(const std::type_info& type) {
        unsigned long id = 0;
        for (const char* p = type.name(); *p != '\0'; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
            id = id * 16777619UL;
            id ^= c;
        }
        return static_cast<long>(id);
    }
};

}  // namespace gx
