#pragma once
// Prints a tree of engine values as indented text with tag-like markers, for diagnostics.

#include "engine/GXDataVisitor.h"

#include <string>

namespace gx {

class GXPrettyPrinter : public GXDataVisitor {
public:
    explicit GXPrettyPrinter(int indentLevel = 0);

    void visitObject(const GXObject* p) override;
    void visit(const GXBool* p) override;
    void visit(const GXInteger* p) override;
    void visit(const GXFloat* p) override;
    void visit(const GXDouble* p) override;
    void visit(const GXString* p) override;
    void visit(const GXArray* p) override;
    void visit(const GXDictionary* p) override;
    void visit(const GXSet* p) override;

    virtual void clear();
    virtual std::string getResult();

    // The level and its indent of that many tabs.
    void setIndentLevel(int indentLevel);

private:
    // The text of one nested value, printed one level deeper.
    std::string nested(const GXObject* object) const;

    int m_nIndentLevel = 0;
    std::string m_strIndentStr;
    std::string m_strResult;
};

}  // namespace gx
