/*
 * Maps scalar kinds to XML schema names and answers questions that span a class and its bases by
 * following the base pointers.
 */
#include "platform/soap/RemotableType.h"

namespace kestu::soap {

QString TypeRef::schemaName(TypeKind k) {
    switch (k) {
    case TypeKind::None:
        return QString();
    case TypeKind::String:
        return QStringLiteral("string");
    case TypeKind::Integer:
        return QStringLiteral("int");
    case TypeKind::Byte:
        return QStringLiteral("unsignedByte");
    case TypeKind::SmallInt:
        return QStringLiteral("short");
    case TypeKind::Boolean:
        return QStringLiteral("boolean");
    case TypeKind::Variant:
        return QStringLiteral("anyType");
    case TypeKind::DateTime:
        return QStringLiteral("dateTime");
    case TypeKind::Decimal:
        return QStringLiteral("decimal");
    case TypeKind::XmlDocument:
        return QStringLiteral("schema");
    // These kinds take their name from the RemotableType they point to, so there is no schema name
    // to give and the result is empty.
    case TypeKind::Class:
    case TypeKind::Enumeration:
    case TypeKind::Array:
    case TypeKind::StringType:
        break;
    }
    return QString();
}

QString TypeRef::displayName() const {
    return type ? type->name : schemaName(kind);
}

QList<PropertyInfo> RemotableType::allProperties() const {
    QList<PropertyInfo> all = base ? base->allProperties() : QList<PropertyInfo>();
    all += properties;
    return all;
}

// The walk starts at this type, so a type derives from itself; a null argument gives false, since
// the loop ends before null is compared.
bool RemotableType::derivesFrom(const RemotableType* other) const {
    for (const RemotableType* t = this; t; t = t->base) {
        if (t == other)
            return true;
    }
    return false;
}

} // namespace kestu::soap
