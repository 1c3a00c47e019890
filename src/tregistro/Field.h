// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <functional>

#include "Subject.h"

namespace tregistro {

// How the registry's validator reads a field.
enum class FieldKind {
    Text,    // free text
    Digits,  // only digits
    Code,    // a code of a table (table or tableFor)
    Date,    // dd/mm/aaaa
    Ruc,     // 11 digits with SUNAT's check digit
    Email,
};

// One field of a structure's record: where it stands, what it is written from, how wide it
// may be, which code table it takes and when it applies. A field that does not apply to a
// record is written empty and not checked.
struct Field {
    using Source = std::function<QString(const Subject&)>;
    using Condition = std::function<bool(const Subject&)>;
    // An explanation when the value breaks a rule of its own, else empty.
    using Rule = std::function<QString(const Subject&, const QString& value)>;

    int number = 0;
    QString name;
    Source source;
    int width = 0;
    FieldKind kind = FieldKind::Text;
    QString table;
    Condition applies;   // none: always
    Condition required;  // none: optional
    Rule rule;
    Rule warning;  // plausibility, not law: reported as "aviso", the line is still written
    std::function<QString(const Subject&)> tableFor;  // a table that depends on the record
    QString missing;  // why a required value is missing, when more can be said than that
    // The field's place among all the registry's fields, for what a check keeps per field;
    // -1 for a field outside the registry.
    int ordinal = -1;
};

}  // namespace tregistro
