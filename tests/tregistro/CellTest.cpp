// SPDX-License-Identifier: Apache-2.0
// Values as the rows hold them, written as the registry takes them: the texts a cell gives
// must be those its QVariant would, whatever the kind the engine stored.
#include <gtest/gtest.h>

#include <QDateTime>

#include "appserver/RowSink.h"
#include "tregistro/Cell.h"
#include "tregistro/Subject.h"

using namespace Qt::StringLiterals;
using tregistro::Cell;

namespace {

qint64 wallClockOf(const QDateTime& time) { return appserver::WallClock::fromDateTime(time); }

struct Written {
    const char* what;
    Cell cell;
    QString plain;     // plainText
    QString code;      // digitsCode to width 4
    QString asString;  // toString, as QVariant::toString of the value
};

TEST(CellTest, TextsAreWrittenAsTheRegistryTakesThem) {
    static const QByteArray padded = "  0042 ";
    static const QByteArray flag = "S";
    static const QByteArray signedNumber = "+5";
    static const QByteArray longCode = "123456";
    static const QByteArray blanksOfUnicode =
        "\xC2\xA0"
        "AB"
        "\xC2\xA0";
    const Written cases[] = {
        {"padded digits", Cell::text(padded), u"0042"_s, u"0042"_s, u"0042"_s},
        {"a flag", Cell::text(flag), u"S"_s, u"S"_s, u"S"_s},
        {"a sign before the digits", Cell::text(signedNumber), u"+5"_s, u"0005"_s, u"+5"_s},
        {"digits wider than the field", Cell::text(longCode), u"123456"_s, u"123456"_s,
         u"123456"_s},
        {"blanks beyond ASCII at both ends", Cell::text(blanksOfUnicode), u"AB"_s, u"AB"_s,
         u"AB"_s},
        {"an integer", Cell::integer(7), u"7"_s, u"0007"_s, u"7"_s},
        {"a negative integer", Cell::integer(-5), u"-5"_s, u"-5"_s, u"-5"_s},
        {"a whole real", Cell::real(12.0), u"12"_s, u"0012"_s, u"12"_s},
        {"a real with decimals", Cell::real(12.5), u"12.50"_s, u"0013"_s, u"12.5"_s},
        {"a day", Cell::wallClock(wallClockOf(QDateTime(QDate(2020, 3, 1), QTime(0, 0)))),
         u"01/03/2020"_s, u"0000"_s, u"2020-03-01"_s},
        {"a moment of a day",
         Cell::wallClock(wallClockOf(QDateTime(QDate(2020, 3, 1), QTime(8, 30)))), u"01/03/2020"_s,
         u"0000"_s, u"2020-03-01T08:30:00.000"_s},
        {"null", Cell(), QString(), QString(), QString()},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tregistro::plainText(c.cell), c.plain);
        EXPECT_EQ(tregistro::digitsCode(c.cell, 4), c.code);
        EXPECT_EQ(c.cell.toString(), c.asString);
        EXPECT_EQ(c.cell.toString(), c.cell.toVariant().toString());
        EXPECT_EQ(c.cell.toInt(), c.cell.toVariant().toInt());
    }
}

TEST(CellTest, FlagsAndCodesAreComparedAsTheirTexts) {
    static const QByteArray yes = "S";
    static const QByteArray no = "N";
    static const QByteArray other = " X ";
    EXPECT_EQ(tregistro::flagText(Cell::text(yes)), u"1"_s);
    EXPECT_EQ(tregistro::flagText(Cell::text(no)), u"0"_s);
    EXPECT_EQ(tregistro::flagText(Cell::text(other)), u"X"_s);
    EXPECT_TRUE(Cell::text(other).equals("X"_L1));
    EXPECT_TRUE(Cell::integer(1).equals("1"_L1));
    EXPECT_TRUE(Cell::text(yes).equals(Cell::of(QVariant(u"S "_s))));
    EXPECT_FALSE(Cell::text(yes).equals(Cell::text(no)));
    EXPECT_TRUE(Cell().isEmpty());
    EXPECT_TRUE(Cell::of(QVariant(u"   "_s)).isEmpty());
    EXPECT_FALSE(Cell::integer(0).isEmpty());
}

TEST(CellTest, AValueMadeFromAVariantKeepsItsOwnText) {
    Cell copy;
    {
        const Cell made = Cell::of(QVariant(u"  ÑANDÚ "_s));
        copy = made;
    }
    EXPECT_EQ(copy.toString(), u"ÑANDÚ"_s);
    EXPECT_EQ(Cell::of(QVariant(QDate(2021, 5, 4))).toDate(), QDate(2021, 5, 4));
    EXPECT_EQ(Cell::of(QVariant(42)).toInt(), 42);
    EXPECT_TRUE(Cell::of(QVariant()).isNull());
}

TEST(CellTest, TheCacheGivesTheTextOfTheBytesWhereTheyAre) {
    const tregistro::TextCache cache;
    static const QByteArray first = "ABC";
    static const QByteArray second = "XYZ";
    EXPECT_EQ(Cell::text(first, &cache).toString(), u"ABC"_s);
    EXPECT_EQ(Cell::text(first, &cache).toString(), u"ABC"_s);
    EXPECT_EQ(Cell::text(second, &cache).toString(), u"XYZ"_s);
    // The same place with fewer bytes is another text.
    EXPECT_EQ(Cell::text(QByteArrayView(first).first(2), &cache).toString(), u"AB"_s);
    EXPECT_EQ(Cell::text(first, &cache).toString(), u"ABC"_s);
}

}  // namespace
