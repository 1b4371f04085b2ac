/*
 * Turns a tree of engine values into text by visiting it: a simple value appends its text to the
 * result, while a container writes its tags and has each child printed by a separate printer one
 * level deeper. The result grows until clear(), so visiting two values with one printer joins
 * their texts.
 */
#include "engine/GXPrettyPrinter.h"

#include "engine/GXArray.h"
#include "engine/GXBool.h"
#include "engine/GXDictionary.h"
#include "engine/GXDouble.h"
#include "engine/GXFloat.h"
#include "engine/GXInteger.h"
#include "engine/GXSet.h"
#include "engine/GXString.h"

#include <fmt/format.h>
#include <fmt/printf.h>

namespace gx {

GXPrettyPrinter::GXPrettyPrinter(int indentLevel) { setIndentLevel(indentLevel); }

void GXPrettyPrinter::clear() { m_strResult.clear(); }

std::string GXPrettyPrinter::getResult() { return m_strResult; }

void GXPrettyPrinter::setIndentLevel(int indentLevel) {
    m_nIndentLevel = indentLevel;
    // Zero or less gives an empty indent; a negative level cast straight to size_t would ask for a
    // huge string.
    m_strIndentStr.assign(indentLevel > 0 ? static_cast<size_t>(indentLevel) : 0, '\t');
}

std::string GXPrettyPrinter::nested(const GXObject* object) const {
    // The child starts with an empty result at the level its container has just raised; a null
    // object yields an empty text.
    GXPrettyPrinter printer(m_nIndentLevel);
    if (object != nullptr) const_cast<GXObject*>(object)->acceptVisitor(printer);
    return printer.getResult();
}

void GXPrettyPrinter::visitObject(const GXObject* p) { m_strResult += fmt::sprintf("%p", static_cast<const void*>(p)); }

void GXPrettyPrinter::visit(const GXBool* p) { m_strResult += p->getValue() ? "true" : "false"; }

void GXPrettyPrinter::visit(const GXInteger* p) { m_strResult += fmt::sprintf("%d", p->getValue()); }

void GXPrettyPrinter::visit(const GXFloat* p) { m_strResult += fmt::sprintf("%f", static_cast<double>(p->getValue())); }

void GXPrettyPrinter::visit(const GXDouble* p) { m_strResult += fmt::sprintf("%f", p->getValue()); }

void GXPrettyPrinter::visit(const GXString* p) { m_strResult += p->getString(); }

void GXPrettyPrinter::visit(const GXArray* p) {
    // At level 0, an array of the single integer 7 gives an empty first line, the opening tag, a
    // tab with 00: 7, and the closing tag. The leading newline puts a nested array's tag on its
    // own line.
    m_strResult += "\n" + m_strIndentStr + "<array>\n";
    const int level = m_nIndentLevel;
    setIndentLevel(level + 1);
    unsigned int i = 0;
    for (GXObject* object : *p) {
        if (i > 0) m_strResult += "\n";
        m_strResult += fmt::sprintf("%s%02d: ", m_strIndentStr, i);
        m_strResult += nested(object);
        ++i;
    }
    setIndentLevel(level);
    m_strResult += "\n" + m_strIndentStr + "</array>";
}

void GXPrettyPrinter::visit(const GXDictionary* p) {
    m_strResult += "\n" + m_strIndentStr + "<dict>\n";
    const int level = m_nIndentLevel;
    setIndentLevel(level + 1);
    bool first = true;
    GXDICT_FOREACH(p, element) {
        if (!first) m_strResult += "\n";
        first = false;
        m_strResult += m_strIndentStr;
        m_strResult += element->getStrKey();
        m_strResult += ": ";
        m_strResult += nested(element->getObject());
    }
    // The old level comes back before the closing tag, so that it lines up with the opening one.
    setIndentLevel(level);
    m_strResult += "\n" + m_strIndentStr + "</dict>";
}

void GXPrettyPrinter::visit(const GXSet* p) {
    m_strResult += "\n" + m_strIndentStr + "<set>\n";
    const int level = m_nIndentLevel;
    setIndentLevel(level + 1);
    bool first = true;
    for (GXObject* object : *p) {
        if (!first) m_strResult += "\n";
        first = false;
        m_strResult += m_strIndentStr;
        m_strResult += nested(object);
    }
    setIndentLevel(level);
    // Unlike the array and the dictionary, a set ends with a newline, so a sibling printed after
    // it follows an empty line.
    m_strResult += "\n" + m_strIndentStr + "</set>\n";
}

}  // namespace gx
