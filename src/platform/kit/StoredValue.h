// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace kit {

// A value as the rows hold it, for reading many of them without a QVariant or a QString each: a
// text's UTF-8 (fixed text without its padding), a number, or a date-time's wall clock
// (WallClock). Other: read it as a QVariant (the record being edited, a blob).
struct StoredValue {
    enum class Kind : quint8 { Null, Integer, Real, Text, WallClock, Other };
    Kind kind = Kind::Null;
    qint64 integer = 0;  // Integer; WallClock: its milliseconds
    double real = 0;
    QByteArrayView text;

    static StoredValue of(Kind kind) {
        StoredValue value;
        value.kind = kind;
        return value;
    }
};

}  // namespace kit
