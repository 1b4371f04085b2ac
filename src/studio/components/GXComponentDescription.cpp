/*
 * Reads a component description through one set of calls, whichever of its two forms it has. from
 * must accept the record first, because the accessors use its pointers without testing them. After
 * that each accessor branches on isGxb: gxb values are found by position and JSON values by key.
 * The reader keeps a reference to the record, so the record must outlive it.
 */
#include "studio/components/GXComponentDescription.h"

#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/WidgetReader.h"

namespace gx::extension {

namespace {

const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* key) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    return json->hasMember(object, key) ? &json->getMember(object, key) : nullptr;
}

const char* jsonText(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = jsonMember(object, key);
    return value != nullptr && value->IsString() ? value->GetString() : nullptr;
}

}  // namespace

const GXComponentDescription* ComponentDescriptionReader::from(void* data) {
    const auto* description = static_cast<const GXComponentDescription*>(data);
    if (description == nullptr) return nullptr;
    const bool json = description->json != nullptr && description->json->IsObject();
    const bool gxb = description->loader != nullptr && description->nodes != nullptr;
    // The inequality acts as an exclusive or. JSON alone gives true != false and is accepted,
    // while both forms or neither compare equal and give null. A loader without nodes does not
    // count as the gxb form.
    return json != gxb ? description : nullptr;
}

const char* ComponentDescriptionReader::nodeText(int index) const {
    const GxbNode* node = m_d.nodes->child(*m_d.loader, index);
    return node != nullptr ? node->getValue(*m_d.loader) : nullptr;
}

const char* ComponentDescriptionReader::className() const {
    return isGxb() ? nodeText(1) : jsonText(*m_d.json, "classname");
}

const char* ComponentDescriptionReader::name() const { return isGxb() ? nodeText(2) : jsonText(*m_d.json, "name"); }

bool ComponentDescriptionReader::hasFileData() const {
    // For gxb it is enough that the node exists; the JSON form also needs "fileData" to be an
    // object.
    if (isGxb()) return m_d.nodes->child(*m_d.loader, m_fileDataNode) != nullptr;
    const rapidjson::Value* data = jsonMember(*m_d.json, "fileData");
    return data != nullptr && data->IsObject();
}

// The key serves the JSON form and the index the gxb form, so a caller passes both ways of finding
// the same value.
const char* ComponentDescriptionReader::fileDataText(const char* key, int index) const {
    if (isGxb()) {
        const GxbNode* data = m_d.nodes->child(*m_d.loader, m_fileDataNode);
        const GxbNode* node = data != nullptr ? data->child(*m_d.loader, index) : nullptr;
        return node != nullptr ? node->getValue(*m_d.loader) : nullptr;
    }
    const rapidjson::Value* data = jsonMember(*m_d.json, "fileData");
    return data != nullptr && data->IsObject() ? jsonText(*data, key) : nullptr;
}

const char* ComponentDescriptionReader::path() const { return fileDataText("path", 0); }

const char* ComponentDescriptionReader::plistFile() const { return fileDataText("plistFile", 1); }

int ComponentDescriptionReader::resourceType() const {
    if (isGxb()) {
        const char* text = fileDataText(nullptr, 2);
        // A missing node gives -1, which GXComRender::serialize refuses as neither 0 nor 1.
        return text != nullptr ? WidgetReader::valueToInt(text) : -1;
    }
    const rapidjson::Value* data = jsonMember(*m_d.json, "fileData");
    if (data == nullptr || !data->IsObject()) return -1;
    return JsonFieldHelper::sharedInstance()->getIntValue(*data, "resourceType", -1);
}

int ComponentDescriptionReader::loop() const {
    if (isGxb()) {
        const char* text = nodeText(5);
        // An absent loop reads as 0, so callers cannot tell it from a stored 0.
        return text != nullptr ? WidgetReader::valueToInt(text) : 0;
    }
    return JsonFieldHelper::sharedInstance()->getIntValue(*m_d.json, "loop", 0);
}

const char* ComponentDescriptionReader::selectedActionName() const {
    return isGxb() ? nodeText(6) : jsonText(*m_d.json, "selectedactionname");
}

}  // namespace gx::extension
