#pragma once
// Visits a tree of engine values: every value and container class calls the operation of
// its own kind from acceptVisitor.

namespace gx {

class GXObject;
class GXBool;
class GXInteger;
class GXFloat;
class GXDouble;
class GXString;
class GXArray;
class GXDictionary;
class GXSet;

class GXDataVisitor {
public:
    virtual ~GXDataVisitor() = default;

    virtual void visitObject(const GXObject* p) = 0;
    virtual void visit(const GXBool* p);
    virtual void visit(const GXInteger* p);
    virtual void visit(const GXFloat* p);
    virtual void visit(const GXDouble* p);
    virtual void visit(const GXString* p);
    virtual void visit(const GXArray* p);
    virtual void visit(const GXDictionary* p);
    virtual void visit(const GXSet* p);
};

}  // namespace gx
