#pragma once

// The common base of everything a data object can own through a property: nested data
// objects and the schema wrappers for date-time and decimal values. It exists so that one
// owning slot can hold any of them and free it through its own destructor.

namespace kestu::soap {

class SchemaObject {
public:
    SchemaObject() = default;
    SchemaObject(const SchemaObject&) = delete;
    SchemaObject& operator=(const SchemaObject&) = delete;
    virtual ~SchemaObject() = default;
};

} // namespace kestu::soap
