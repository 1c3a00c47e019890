// SPDX-License-Identifier: Apache-2.0
#include "Cell.h"

#include <QDateTime>
#include <string_view>

#include "appserver/RowSink.h"

namespace tregistro {
namespace {

using appserver::WallClock;

// Characters other than ASCII at an end may be blanks too, which only the text can tell.
bool endsPlain(QByteArrayView utf8) {
    return utf8.isEmpty() || (quint8(utf8.front()) < 0x80 && quint8(utf8.back()) < 0x80);
}

// A power of two: the slot is the top bits of a multiplicative hash.
constexpr int kCacheBits = 10;

}  // namespace

TextCache::TextCache() : m_slots(std::size_t(1) << kCacheBits) {}
TextCache::~TextCache() = default;

QString TextCache::text(QByteArrayView utf8) const {
    const quint64 key = quint64(quintptr(utf8.data())) ^ (quint64(utf8.size()) << 48);
    Slot& slot = m_slots[std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits))];
    if (slot.data != utf8.data() || slot.size != utf8.size()) {
        slot.text = QString::fromUtf8(utf8);
        slot.data = utf8.data();
        slot.size = utf8.size();
    }
    return slot.text;
}

Cell Cell::integer(qint64 value) { return Cell(Kind::Integer, value); }

Cell Cell::real(double value) { return Cell(Kind::Real, 0, value); }

Cell Cell::wallClock(qint64 reading) { return Cell(Kind::WallClock, reading); }

Cell Cell::of(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong:
            return integer(value.toLongLong());
        case QMetaType::Double:
            return real(value.toDouble());
        case QMetaType::QDate:
            return wallClock(value.toDate().toJulianDay() * WallClock::msecsPerDay);
        case QMetaType::QDateTime:
            return wallClock(WallClock::fromDateTime(value.toDateTime()));
        default: {
            QByteArray own = value.toString().toUtf8();
            Cell cell = text(own);
            cell.m_own = std::move(own);  // the view stays on the same bytes
            return cell;
        }
    }
}

bool Cell::isEmpty() const {
    if (m_kind == Kind::Text && endsPlain(m_utf8)) return m_utf8.isEmpty();
    return m_kind == Kind::Null || toString().isEmpty();
}

QByteArrayView Cell::digits() const {
    if (m_kind != Kind::Text) return {};
    for (char c : m_utf8)
        if (c < '0' || c > '9') return {};
    return m_utf8;
}

QString Cell::toString() const {
    switch (m_kind) {
        case Kind::Null:
            return {};
        case Kind::Integer:
            return QString::number(m_integer);
        case Kind::Text:
            if (!endsPlain(m_utf8)) return QString::fromUtf8(m_utf8).trimmed();
            return m_cache ? m_cache->text(m_utf8) : QString::fromUtf8(m_utf8);
        default:
            return toVariant().toString();
    }
}

int Cell::toInt() const { return m_kind == Kind::Integer ? int(m_integer) : toVariant().toInt(); }

double Cell::toDouble() const {
    switch (m_kind) {
        case Kind::Integer:
            return double(m_integer);
        case Kind::Real:
            return m_real;
        default:
            return toVariant().toDouble();
    }
}

QDate Cell::toDate() const {
    switch (m_kind) {
        case Kind::Null:
            return {};
        case Kind::WallClock:
            return QDate::fromJulianDay(m_integer / WallClock::msecsPerDay);
        default:
            return toVariant().toDate();
    }
}

QVariant Cell::toVariant() const {
    switch (m_kind) {
        case Kind::Null:
            return {};
        case Kind::Integer:
            return int(m_integer);
        case Kind::Real:
            return m_real;
        case Kind::Text:
            return toString();
        case Kind::WallClock:
            if (m_integer % WallClock::msecsPerDay == 0) return toDate();
            return WallClock::toDateTime(m_integer);
    }
    return {};
}

bool Cell::equals(QLatin1StringView code) const {
    if (m_kind == Kind::Text && endsPlain(m_utf8))
        return std::string_view(m_utf8.data(), size_t(m_utf8.size())) ==
               std::string_view(code.data(), size_t(code.size()));
    return toString() == code;
}

bool Cell::equals(const Cell& other) const {
    if (m_kind == Kind::Text && other.m_kind == Kind::Text && endsPlain(m_utf8) &&
        endsPlain(other.m_utf8))
        return m_utf8 == other.m_utf8;
    return toString() == other.toString();
}

}  // namespace tregistro
