/*
 * Turns a GUI file, JSON or binary, into a widget tree. Both load methods read the bytes through
 * readGuiFile, pick a properties reader from the file's "version" and let it build the tree. The
 * file's directory is stored before building starts, because LayoutReader prefixes it to relative
 * image paths. Each load overwrites that directory, and the properties reader lives only for the
 * one call.
 */
#include "studio/reader/GUIReader.h"

#include "engine/GXDictionary.h"
#include "engine/GXString.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXFileUtils.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ObjectFactory.h"
#include "studio/reader/WidgetPropertiesReader.h"

#include <cctype>
#include <climits>
#include <memory>

namespace gx::extension {

namespace {

// The classes the reader registers once more; the factory keeps each name's first entry, so
// this changes nothing.
const char* const kReRegisteredNames[] = {
    "ButtonReader",
    "CheckBoxReader",
    "SliderReader",
    "ImageViewReader",
    "LoadingBarReader",
    "LabelAtlasReader",
    "LabelReader",
    "LabelBMFontReader",
    "TextFieldReader",
    "LayoutReader",
    "PageViewReader",
    "ScrollViewReader",
    "ListViewReader",
    "Button",
    "CheckBox",
    "ImageView",
    "Label",
    "LabelAtlas",
    "LabelBMFont",
    "LoadingBar",
    "Slider",
    "TextField",
    "Layout",
    "ListView",
    "PageView",
    "ScrollView",
};

// atoi's reading: white space, a sign, the leading digits; saturates instead of overflowing.
long long leadingInteger(const std::string& text) {
    // For example " -12x" gives -12, and text without leading digits gives 0.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after every digit keeps the next multiplication by ten well within long long,
        // however long the digit run is.
        if (value > INT_MAX) value = INT_MAX;
    }
    return negative ? -value : value;
}

// The bytes of the named file opened with `mode` (null when it cannot be read) into *size, and
// its folder with the trailing slash (empty for a bare name) into *directory.
std::unique_ptr<unsigned char[]> readGuiFile(const char* name, const char* mode, unsigned long* size,
                                             std::string* directory) {
    gx::GXFileUtils* files = gx::GXFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(name);
    // The folder comes from the resolved path, not from the name as passed, and it is stored even
    // if reading the file then fails.
    const size_t slash = fullPath.rfind('/');
    *directory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    // The unique_ptr takes ownership of the buffer and frees it with delete[].
    return std::unique_ptr<unsigned char[]>(files->getFileData(fullPath.c_str(), mode, size));
}

}  // namespace

GUIReader* GUIReader::sharedInstance() {
    static GUIReader* const reader = new GUIReader();
    return reader;
}

GUIReader::GUIReader() {
    m_fileDesignSizes = gx::GXDictionary::create();
    // Holds the dictionary for the reader's lifetime; the destructor's release is the counterpart.
    m_fileDesignSizes->retain();
    ObjectFactory* factory = ObjectFactory::sharedInstance();
    for (const char* name : kReRegisteredNames) {
        const ObjectFactory::TypeEntry* known = factory->findType(name);
        // Names the factory does not know, or knows without a creator, are skipped.
        if (known == nullptr || known->creator == nullptr) continue;
        const ObjectFactory::TypeEntry entry(name, known->creator);
        factory->addType(entry);
    }
}

GUIReader::~GUIReader() {
    m_fileDesignSizes->removeAllObjects();
    m_fileDesignSizes->release();
    m_customWidgetTargets.clear();
    m_customWidgetParsers.clear();
}

int GUIReader::versionToInteger(const char* version) const {
    const std::string text = version != nullptr ? version : "";
    if (text.size() < 7) return 0;
    std::string rest = text;
    std::string parts[4];
    for (int i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            parts[i] = rest;
            if (!rest.empty()) rest.pop_back();
        } else {
            parts[i] = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        }
    }
    parts[3] = rest.substr(0, rest.find('.'));
    const long long value = leadingInteger(parts[0]) * 1000 + leadingInteger(parts[1]) * 100 +
                            leadingInteger(parts[2]) * 10 + leadingInteger(parts[3]);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

WidgetPropertiesReader* GUIReader::createReaderForVersion(const char* version) const {
    if (version != nullptr && versionToInteger(version) > 249) return new WidgetPropertiesReader0300();
    return new WidgetPropertiesReader0250();
}

void GUIReader::recordFileDesignSize(const char* fileName, const gx::GXSize& size) {
    // %f prints six decimals, so 960 by 640 is stored as "{960.000000,640.000000}". Anything that
    // parses these texts depends on this form.
    gx::GXString* text =
        gx::GXString::createWithFormat("{%f,%f}", static_cast<double>(size.width), static_cast<double>(size.height));
    m_fileDesignSizes->setObject(text, fileName != nullptr ? fileName : "");
}

gx::ui::Widget* GUIReader::loadWidgetFromJson(const char* fileName) {
    const char* name = fileName != nullptr ? fileName : "";
    unsigned long size = 0;
    const std::unique_ptr<unsigned char[]> bytes = readGuiFile(name, "r", &size, &m_fileDirectory);
    // A file whose first byte is zero is treated like an empty one.
    if (bytes == nullptr || size == 0 || bytes[0] == 0) {
        gx::printLog("read json file[%s] error!", name);
        return nullptr;
    }
    rapidjson::Document document;
    JsonFieldHelper::parseDocument(document, reinterpret_cast<const char*>(bytes.get()), size);

    const char* version = JsonFieldHelper::sharedInstance()->getStringValue(document, "version");
    std::unique_ptr<WidgetPropertiesReader> reader(createReaderForVersion(version));
    return reader->buildFromJson(document, m_fileDirectory.c_str(), name);
}

gx::ui::Widget* GUIReader::loadWidgetFromBinary(const char* fileName) {
    const char* name = fileName != nullptr ? fileName : "";
    unsigned long size = 0;
    const std::unique_ptr<unsigned char[]> bytes = readGuiFile(name, "rb", &size, &m_fileDirectory);
    if (bytes == nullptr || size == 0) return nullptr;
    // Nodes look up their names, values and children through the loader, so it must stay alive
    // until the tree is built. Being declared after `bytes`, it is also destroyed before them.
    auto loader = std::make_unique<GxbLoader>();
    if (!loader->load(bytes.get(), size)) return nullptr;
    auto* root = const_cast<GxbNode*>(loader->getRoot());
    if (root == nullptr) return nullptr;
    const int rootType = root->getType(*loader);
    if (rootType != GxbNode::kObject && rootType != GxbNode::kArray) return nullptr;

    // Stays null if the root has no "version" child, which selects the older reader. The first
    // match wins.
    const char* version = nullptr;
    const int count = root->childCount(*loader);
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = root->child(*loader, i);
        // The std::string makes this a comparison of text rather than of pointers.
        if (std::string(child->getName(*loader)) == "version") {
            version = child->getValue(*loader);
            break;
        }
    }
    std::unique_ptr<WidgetPropertiesReader> reader(createReaderForVersion(version));
    return reader->buildFromBinary(loader.get(), root, name);
}

}  // namespace gx::extension
