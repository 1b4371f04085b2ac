#include "engine/GXDataVisitor.h"

#include "engine/GXArray.h"
#include "engine/GXBool.h"
#include "engine/GXDictionary.h"
#include "engine/GXDouble.h"
#include "engine/GXFloat.h"
#include "engine/GXInteger.h"
#include "engine/GXSet.h"
#include "engine/GXString.h"

namespace gx {

// A visitor that does not care for a kind treats it as a plain object.
void GXDataVisitor::visit(const GXBool* p) { visitObject(p); }
void GXDataVisitor::visit(const GXInteger* p) { visitObject(p); }
void GXDataVisitor::visit(const GXFloat* p) { visitObject(p); }
void GXDataVisitor::visit(const GXDouble* p) { visitObject(p); }
void GXDataVisitor::visit(const GXString* p) { visitObject(p); }
void GXDataVisitor::visit(const GXArray* p) { visitObject(p); }
void GXDataVisitor::visit(const GXDictionary* p) { visitObject(p); }
void GXDataVisitor::visit(const GXSet* p) { visitObject(p); }

}  // namespace gx
