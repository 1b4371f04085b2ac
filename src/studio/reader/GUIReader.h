#pragma once
// Reads the UI editor's GUI files (JSON) into widget trees. One shared reader; it chooses the
// widget-properties reader by the file's version, keeps the directory of the file being read
// for the per-class readers, and records every file's design size. Main thread only.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"

#include <rapidjson/document.h>

#include <map>
#include <string>

namespace gx {
class GXDictionary;
}
namespace gx::ui {
class Widget;
}

namespace gx::extension {

class WidgetPropertiesReader;

// A custom widget's parser: (class name, widget, parsed custom properties).
using SEL_ParseEvent = void (gx::GXObject::*)(const std::string&, gx::GXObject*, const rapidjson::Value&);

class GUIReader : public gx::GXObject {
public:
    // Created on first use, never destroyed.
    static GUIReader* sharedInstance();

    // The root widget of the file (autoreleased), or null. The read error line names the file
    // as passed.
    gx::ui::Widget* loadWidgetFromJson(const char* fileName);

    // The same from a gxb file: null for a file that cannot be read or that the loader
    // refuses, a root that is neither object nor array, and a "version" absent or at most
    // 249 (old files are only read from JSON).
    gx::ui::Widget* loadWidgetFromBinary(const char* fileName);

    // "a.b.c.d" → a·1000 + b·100 + c·10 + d; texts shorter than 7 characters give 0.
    int versionToInteger(const char* version) const;
    // The widget-properties reader for a file's "version" (null: none given); the caller
    // deletes it.
    WidgetPropertiesReader* createReaderForVersion(const char* version) const;

    // Stores "{width,height}" under the file name as given.
    void recordFileDesignSize(const char* fileName, const gx::GXSize& size);
    gx::GXDictionary* getFileDesignSizes() const { return m_fileDesignSizes; }

    // The directory of the file read last, with its trailing "/".
    const std::string& fileDirectory() const { return m_fileDirectory; }

    const std::map<std::string, gx::GXObject*>& customWidgetTargets() const { return m_customWidgetTargets; }
    const std::map<std::string, SEL_ParseEvent>& customWidgetParsers() const { return m_customWidgetParsers; }

private:
    GUIReader();
    ~GUIReader() override;

    std::string m_fileDirectory;
    gx::GXDictionary* m_fileDesignSizes = nullptr;
    std::map<std::string, gx::GXObject*> m_customWidgetTargets;
    std::map<std::string, SEL_ParseEvent> m_customWidgetParsers;
};

}  // namespace gx::extension
