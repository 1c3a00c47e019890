// SPDX-License-Identifier: Apache-2.0
#include "RecordStore.h"

#include <QStringEncoder>
#include <QVarLengthArray>
#include <cstring>

#include "appserver/ValueCodec.h"

using appserver::FieldType;

namespace kit {

namespace {

constexpr qsizetype kBlockBytes = 256 * 1024;
// The texts a column has kept once while loading when it is judged: if nearly all of those it
// read differed (numbers of documents), it stops looking for equal ones. Past the processor's
// caches each look-up would cost more than the engine's read of the value, for no memory saved.
constexpr qsizetype kJudgedAt = 32768;

bool isText(FieldType type) { return type == FieldType::Text || type == FieldType::FixedText; }

// A text's UTF-8 without a heap block for the usual short one.
using Utf8 = QVarLengthArray<char, 256>;

void toUtf8(QStringView text, Utf8& out) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    out.resize(encoder.requiredSpace(text.size()));
    out.resize(encoder.appendToBuffer(out.data(), text) - out.data());
}

}  // namespace

RecordStore::RecordStore(Texts texts) : m_texts(texts) {}

RecordStore::~RecordStore() = default;

void RecordStore::begin(const appserver::FieldDefs& fields) {
    m_fields = fields;
    m_columns.clear();
    m_columns.resize(static_cast<size_t>(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        Column& column = m_columns[size_t(i)];
        column.type = fields.at(i).type;
        if (isText(column.type)) column.entries.emplace_back();
    }
    m_rows = 0;
    m_loading = true;
}

QByteArrayView RecordStore::keep(QByteArrayView utf8) {
    if (utf8.isEmpty()) return QByteArrayView("", 0);
    if (utf8.size() > kBlockBytes / 4) {
        // A long text gets a block of its own; the current block keeps its free room.
        m_blocks.push_back(std::make_unique<char[]>(size_t(utf8.size())));
        std::memcpy(m_blocks.back().get(), utf8.data(), size_t(utf8.size()));
        return {m_blocks.back().get(), utf8.size()};
    }
    if (utf8.size() > m_freeBytes) {
        m_blocks.push_back(std::make_unique<char[]>(size_t(kBlockBytes)));
        m_free = m_blocks.back().get();
        m_freeBytes = kBlockBytes;
    }
    std::memcpy(m_free, utf8.data(), size_t(utf8.size()));
    const QByteArrayView kept(m_free, utf8.size());
    m_free += utf8.size();
    m_freeBytes -= utf8.size();
    return kept;
}

quint32 RecordStore::storeText(Column& column, QByteArrayView utf8) {
    const bool shared = !column.distinct && (m_loading || m_texts == Texts::AlwaysShared);
    const bool isShort = utf8.size() <= ShortKey::maxBytes;
    const ShortKey key = isShort ? ShortKey::of(utf8) : ShortKey{};
    if (shared) {
        ++column.looked;
        // Rows read in key order often repeat the previous row's code: no hash to compute.
        if (isShort) {
            if (key == column.lastShort) return column.lastShared;
            const auto found = column.sharedShort.constFind(key);
            if (found != column.sharedShort.cend()) {
                column.lastShort = key;
                return column.lastShared = found.value();
            }
        } else {
            if (column.lastShared != 0 &&
                ByteKey{column.entries[column.lastShared]} == ByteKey{utf8})
                return column.lastShared;
            const auto found = column.shared.constFind({utf8});
            if (found != column.shared.cend()) {
                column.lastShort = {};
                return column.lastShared = found.value();
            }
        }
    }
    const QByteArrayView kept = keep(utf8);
    const auto id = static_cast<quint32>(column.entries.size());
    column.entries.push_back(kept);
    if (!shared) return id;
    if (isShort)
        column.sharedShort.insert(key, id);
    else
        column.shared.insert({kept}, id);
    column.lastShared = id;
    column.lastShort = key;
    if (m_texts == Texts::SharedWhileLoading &&
        column.shared.size() + column.sharedShort.size() == kJudgedAt &&
        column.looked - kJudgedAt < column.looked / 20) {
        column.distinct = true;
        column.shared = {};
        column.sharedShort = {};
    }
    return id;
}

void RecordStore::addNull(int column) {
    Column& c = m_columns[size_t(column)];
    switch (c.type) {
        case FieldType::Text:
        case FieldType::FixedText:
            c.ids.push_back(0);
            return;
        case FieldType::SmallInt:
        case FieldType::Integer:
            c.integers.push_back(0);
            break;
        case FieldType::Float:
            c.reals.push_back(0);
            break;
        case FieldType::DateTime:
            c.wallClocks.push_back(0);
            break;
        case FieldType::Blob:
            c.blobs.emplace_back();
            break;
    }
    c.nulls.push_back(true);
}

void RecordStore::addInteger(int column, qint64 value) {
    Column& c = m_columns[size_t(column)];
    c.integers.push_back(static_cast<qint32>(value));
    c.nulls.push_back(false);
}

void RecordStore::addFloat(int column, double value) {
    Column& c = m_columns[size_t(column)];
    c.reals.push_back(value);
    c.nulls.push_back(false);
}

void RecordStore::addText(int column, QByteArrayView utf8) {
    Column& c = m_columns[size_t(column)];
    c.ids.push_back(storeText(c, utf8));
}

void RecordStore::addDateTime(int column, qint64 wallMsecs) {
    Column& c = m_columns[size_t(column)];
    c.wallClocks.push_back(wallMsecs);
    c.nulls.push_back(false);
}

void RecordStore::addBytes(int column, const QByteArray& bytes) {
    Column& c = m_columns[size_t(column)];
    c.blobs.push_back(bytes);
    c.nulls.push_back(false);
}

void RecordStore::endRow() { ++m_rows; }

void RecordStore::finishLoading() {
    m_loading = false;
    if (m_texts == Texts::AlwaysShared) return;
    for (Column& column : m_columns) {
        column.shared = {};
        column.sharedShort = {};
    }
}

bool RecordStore::isNull(int row, int column) const {
    const Column& c = m_columns[size_t(column)];
    return isText(c.type) ? c.ids[size_t(row)] == 0 : bool(c.nulls[size_t(row)]);
}

StoredValue RecordStore::stored(int row, int column) const {
    using Kind = StoredValue::Kind;
    if (isNull(row, column)) return {};
    StoredValue value;
    switch (type(column)) {
        case FieldType::FixedText:
        case FieldType::Text:
            value.kind = Kind::Text;
            value.text = text(row, column);
            break;
        case FieldType::SmallInt:
        case FieldType::Integer:
            value.kind = Kind::Integer;
            value.integer = integer(row, column);
            break;
        case FieldType::Float:
            value.kind = Kind::Real;
            value.real = real(row, column);
            break;
        case FieldType::DateTime:
            value.kind = Kind::WallClock;
            value.integer = wallClock(row, column);
            break;
        case FieldType::Blob:
            value.kind = Kind::Other;
            break;
    }
    return value;
}

QVariant RecordStore::value(int row, int column) const {
    if (isNull(row, column)) return {};
    const Column& c = m_columns[size_t(column)];
    switch (c.type) {
        case FieldType::Text:
        case FieldType::FixedText:
            return QString::fromUtf8(c.entries[c.ids[size_t(row)]]);
        case FieldType::SmallInt:
        case FieldType::Integer:
            return c.integers[size_t(row)];
        case FieldType::Float:
            return c.reals[size_t(row)];
        case FieldType::DateTime:
            return appserver::WallClock::toDateTime(c.wallClocks[size_t(row)]);
        case FieldType::Blob:
            return c.blobs[size_t(row)];
    }
    return {};
}

appserver::Row RecordStore::values(int row) const {
    appserver::Row result(columnCount());
    for (int column = 0; column < columnCount(); ++column) result[column] = value(row, column);
    return result;
}

int RecordStore::appendRow() {
    for (int column = 0; column < columnCount(); ++column) addNull(column);
    return m_rows++;
}

void RecordStore::appendRows(int count) {
    const size_t rows = size_t(m_rows + count);
    for (Column& c : m_columns) {
        if (isText(c.type)) {
            c.ids.resize(rows);
            continue;
        }
        c.nulls.resize(rows, true);
        c.integers.resize(c.type == FieldType::SmallInt || c.type == FieldType::Integer ? rows : 0);
        c.reals.resize(c.type == FieldType::Float ? rows : 0);
        c.wallClocks.resize(c.type == FieldType::DateTime ? rows : 0);
        c.blobs.resize(c.type == FieldType::Blob ? rows : 0);
    }
    m_rows += count;
}

void RecordStore::setValues(int row, const appserver::Row& values) {
    for (int column = 0; column < columnCount(); ++column)
        setValue(row, column, column < values.size() ? values.at(column) : QVariant());
}

void RecordStore::clearRow(int row) {
    for (Column& c : m_columns) {
        if (isText(c.type))
            c.ids.set(size_t(row), 0);
        else
            c.nulls[size_t(row)] = true;
    }
}

void RecordStore::setValue(int row, int column, const QVariant& value) {
    Column& c = m_columns[size_t(column)];
    const auto at = size_t(row);
    if (isText(c.type)) {
        if (value.isNull()) {
            c.ids.set(at, 0);
            return;
        }
        Utf8 utf8;
        toUtf8(value.toString(), utf8);
        setText(row, column, QByteArrayView(utf8.constData(), utf8.size()));
        return;
    }
    c.nulls[at] = value.isNull();
    if (value.isNull()) return;
    switch (c.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
            c.integers[at] = value.toInt();
            break;
        case FieldType::Float:
            c.reals[at] = value.toDouble();
            break;
        case FieldType::DateTime: {
            const QDateTime moment = value.typeId() == QMetaType::QDateTime
                                         ? value.toDateTime()
                                         : appserver::ValueCodec::parseDateTime(value.toString());
            if (moment.isValid())
                c.wallClocks[at] = appserver::WallClock::fromDateTime(moment);
            else
                c.nulls[at] = true;
            break;
        }
        case FieldType::Blob:
            c.blobs[at] = value.toByteArray();
            break;
        case FieldType::Text:
        case FieldType::FixedText:
            break;
    }
}

void RecordStore::setText(int row, int column, QByteArrayView utf8, quint32* entry) {
    Column& c = m_columns[size_t(column)];
    const auto at = size_t(row);
    if (utf8.isNull()) {
        c.ids.set(at, 0);
        return;
    }
    // Entries are never changed or dropped: one that holds the same bytes is the text.
    const auto holds = [&](quint32 id) {
        return id != 0 && id < c.entries.size() && ByteKey{c.entries[id]} == ByteKey{utf8};
    };
    quint32 id = c.ids[at];
    if (!holds(id)) {
        id = entry && holds(*entry) ? *entry : storeText(c, utf8);
        c.ids.set(at, id);
    }
    if (entry) *entry = id;
}

qint64 RecordStore::integer(int row, int column) const {
    return m_columns[size_t(column)].integers[size_t(row)];
}

double RecordStore::real(int row, int column) const {
    return m_columns[size_t(column)].reals[size_t(row)];
}

qint64 RecordStore::wallClock(int row, int column) const {
    return m_columns[size_t(column)].wallClocks[size_t(row)];
}

quint32 RecordStore::textId(int row, int column) const {
    return m_columns[size_t(column)].ids[size_t(row)];
}

quint32 RecordStore::textEntries(int column) const {
    return static_cast<quint32>(m_columns[size_t(column)].entries.size());
}

QByteArrayView RecordStore::textEntry(int column, quint32 id) const {
    return m_columns[size_t(column)].entries[id];
}

}  // namespace kit
