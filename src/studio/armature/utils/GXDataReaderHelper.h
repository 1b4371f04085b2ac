#pragma once
// Reads an armature export file into the records of GXDatas.h and hands them to the armature
// data manager. The form is chosen by the file's extension: ".json" or ".ArmJson" (JSON),
// ".xml" (the older exporter's XML) or ".gxb" (binary). Each path is read once per process
// (until forgotten), on the calling thread; failures load nothing and report nothing.
// Main thread only.

#include "engine/GXObject.h"

#include <string>
#include <string_view>
#include <vector>

namespace gx::extension {

// The state of one file load.
struct ArmatureLoadContext {
    // The path given to loadFile: every record of the file is registered under it.
    std::string filePath;
    // filePath up to and including its last "/", or empty.
    std::string baseDirectory;
    // Applied to every position the document gives.
    float contentScale = 1.0f;
    // The "version" of the armature read last; before any armature is read, the armature
    // default 0.1.
    float documentVersion = 0.1f;
    // The root "version" attribute of an XML document.
    float toolVersion = 0.0f;
};

class GXDataReaderHelper : public GXObject {
public:
    static GXDataReaderHelper* sharedInstance();

    // Loads one file unless its path was loaded before (the path counts as loaded whatever
    // the outcome of the read).
    void loadFile(const std::string& path);
    // Removes the last entry equal to path, so that the next loadFile reads it again.
    void forgetFile(const std::string& path);
    // The JSON form: parses `text` and registers what it defines.
    void loadJsonText(std::string_view text, ArmatureLoadContext& context);
    // The XML form of the older exporter: parses `text` and registers what it defines.
    void loadXmlText(std::string_view text, ArmatureLoadContext& context);
    // The binary form: opens `bytes` as a gxb file and registers what it defines. A file the
    // container refuses, or whose root is not an object, loads nothing.
    void loadBinaryText(std::string_view bytes, ArmatureLoadContext& context);

    // The paths loaded so far, as they were given.
    static const std::vector<std::string>& loadedArmatureFiles();

private:
    GXDataReaderHelper() = default;
};

}  // namespace gx::extension
