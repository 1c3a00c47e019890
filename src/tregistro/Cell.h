// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <QVariant>
#include <vector>

namespace tregistro {

// The texts made from a table's stored bytes, kept by where the bytes are: most of a table's
// texts are codes that repeat from row to row, and bytes that stay put are the same text.
class TextCache {
public:
    TextCache();
    ~TextCache();
    QString text(QByteArrayView utf8) const;

private:
    struct Slot {
        const char* data = nullptr;
        qsizetype size = -1;
        QString text;
    };
    mutable std::vector<Slot> m_slots;
};

// One value as the rows hold it: numbers and date-times unboxed, texts as the table's UTF-8
// without the blanks that pad fixed-width columns. Made for every value the export reads, so
// nothing is converted until it is asked for; the conversions give what QVariant's give.
class Cell {
public:
    enum class Kind : quint8 { Null, Integer, Real, Text, WallClock };

    Cell() = default;
    static Cell integer(qint64 value);
    static Cell real(double value);
    // The bytes must outlive the cell (a table's texts do); when they never move or change
    // while the cache lives, their text may be kept there.
    static Cell text(QByteArrayView utf8, const TextCache* cache = nullptr);
    static Cell wallClock(qint64 reading);
    // A value the rows give only as a QVariant, such as a record being edited.
    static Cell of(const QVariant& value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    // Null or an empty text.
    bool isEmpty() const;
    // The stored number of an integer column, or the milliseconds of a wall-clock reading.
    qint64 number() const { return m_integer; }
    // A text's digits as stored, when it is nothing else (no sign, no blanks): empty otherwise.
    QByteArrayView digits() const;

    QString toString() const;
    int toInt() const;
    double toDouble() const;
    QDate toDate() const;
    // The value as a QVariant: a date-time at midnight as its date.
    QVariant toVariant() const;
    // Whether the value's text is this code, or the other value's text, without making texts.
    bool equals(QLatin1StringView code) const;
    bool equals(const Cell& other) const;

private:
    explicit Cell(Kind kind, qint64 integer = 0, double real = 0)
        : m_kind(kind), m_integer(integer), m_real(real) {}
    static bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    double m_real = 0;
    QByteArrayView m_utf8;
    const TextCache* m_cache = nullptr;
    QByteArray m_own;  // the text of a value made from a QVariant
};

// Made for every text value read: inline.
inline Cell Cell::text(QByteArrayView utf8, const TextCache* cache) {
    while (!utf8.isEmpty() && isAsciiSpace(utf8.front())) utf8 = utf8.sliced(1);
    while (!utf8.isEmpty() && isAsciiSpace(utf8.back())) utf8.chop(1);
    Cell cell(Kind::Text);
    cell.m_utf8 = utf8;
    cell.m_cache = cache;
    return cell;
}

}  // namespace tregistro
