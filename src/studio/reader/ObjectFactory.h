#pragma once
// Makes the studio's widgets, per-class readers and node components by the class names the
// editor's files use ("Button", "ButtonReader", "GXComAudio", ...).
//
// The shared factory fills itself on first use from the one table of built-in types in
// ObjectFactory.cpp. Registering from each class's own file at start-up would not do: the
// studio is a static library and the linker drops an object file that nothing references,
// its registration with it. The table references every creator, so every class it names is
// linked in wherever the factory is. A class joins by adding its line to that table.
//
// The first entry of a name stays. Lookups by `instantiate` insert an empty entry for an
// unknown name, which then keeps answering null even if the name is registered later.
// Main thread only.

#include <map>
#include <string>
#include <vector>

namespace gx {
class GXObject;
}

namespace gx::extension {

class ObjectFactory {
public:
    // Widget and component creators return a new autoreleased object (null when its
    // initialisation fails); reader creators return the reader's one shared instance.
    using Instance = gx::GXObject* (*)();

    struct TypeEntry {
        std::string className;
        Instance creator = nullptr;

        TypeEntry() = default;
        // Stores both and registers a copy in the shared factory.
        TypeEntry(const std::string& name, Instance fn);
        TypeEntry(const TypeEntry& other) = default;
        TypeEntry& operator=(const TypeEntry& other) = default;
        // Clears this record; the factory keeps its own copy.
        ~TypeEntry();
    };

    // Created on first use, filled with the built-in types, never destroyed.
    static ObjectFactory* sharedInstance();

    // The names of the built-in table, in its order.
    static std::vector<std::string> builtInTypeNames();

    ObjectFactory() = default;
    virtual ~ObjectFactory() = default;
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // Inserts a copy under its name; a name already present keeps its first entry.
    void addType(const TypeEntry& entry);
    // What the name's creator returns; null for a name without one (an unknown name gets an
    // empty entry).
    gx::GXObject* instantiate(const std::string& name);
    // Renames the old editor classes in the caller's string ("Panel" → "Layout", "TextArea" →
    // "Label", "TextButton" → "Button"), then instantiates.
    gx::GXObject* instantiateWidget(std::string& name);

    // The entry of a name without inserting one; null when absent.
    const TypeEntry* findType(const std::string& name) const;
    size_t typeCount() const { return m_typeMap.size(); }

private:
    std::map<std::string, TypeEntry> m_typeMap;
};

}  // namespace gx::extension
