// The key index and Locate.
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "KitError.h"
#include "SClientDataSet.h"

using namespace Qt::StringLiterals;

namespace kit {

namespace {

// Canonical text of a typed value for exact comparison; nullopt when the value cannot be of
// the field's type (a search for it finds nothing).
std::optional<QString> canonical(const SField& field, const QVariant& value) {
    if (value.isNull()) return u"\x01"_s;
    switch (field.DataType()) {
        case FieldType::SmallInt:
        case FieldType::Integer: {
            bool ok = false;
            if (value.typeId() == QMetaType::Double) {
                const double real = value.toDouble();
                if (real != std::trunc(real)) return std::nullopt;
                return u"i"_s + QString::number(static_cast<qint64>(real));
            }
            const qint64 number = value.toLongLong(&ok);
            if (!ok) return std::nullopt;
            return u"i"_s + QString::number(number);
        }
        case FieldType::Float: {
            bool ok = false;
            double real = value.toDouble(&ok);
            if (!ok) return std::nullopt;
            if (real == 0) real = 0;  // -0 equals 0
            return u"f"_s + QString::number(real, 'g', 17);
        }
        case FieldType::Text:
            return u"t"_s + value.toString();
        case FieldType::FixedText:
            return u"t"_s + value.toString().leftJustified(field.Size(), u' ');
        case FieldType::DateTime: {
            const QVariant typed = field.Typed(value);
            if (!typed.toDateTime().isValid()) return std::nullopt;
            return u"d"_s + QString::number(typed.toDateTime().toMSecsSinceEpoch());
        }
        case FieldType::Blob:
            return u"b"_s + QString::fromLatin1(value.toByteArray().toHex());
    }
    return std::nullopt;
}

// The bytes of a key: per field a tag and the value as a number or as its length and UTF-8
// bytes (fixed text without its padding), so equal keys are equal bytes and no part runs into
// the next.
using KeyBytes = QVarLengthArray<char, 96>;

template <typename T>
void appendRaw(KeyBytes& out, T value) {
    const auto* bytes = reinterpret_cast<const char*>(&value);
    out.append(bytes, sizeof value);
}

void appendUtf8(KeyBytes& out, QByteArrayView utf8, bool fixed) {
    if (fixed)
        while (!utf8.isEmpty() && utf8.back() == ' ') utf8.chop(1);
    out.append('t');
    appendRaw(out, static_cast<qint32>(utf8.size()));
    out.append(utf8.data(), utf8.size());
}

void appendText(KeyBytes& out, const QString& text, bool fixed) {
    qsizetype end = text.size();
    if (fixed)
        while (end > 0 && text.at(end - 1) == u' ') --end;
    const QStringView view = QStringView(text).left(end);
    const bool ascii =
        std::all_of(view.begin(), view.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        out.append('t');
        appendRaw(out, static_cast<qint32>(view.size()));
        for (const QChar c : view) out.append(static_cast<char>(c.unicode()));
        return;
    }
    appendUtf8(out, view.toUtf8(), false);
}

void appendFloat(KeyBytes& out, double real) {
    if (real == 0) real = 0;  // -0 equals 0
    out.append('f');
    appendRaw(out, real);
}

void appendInteger(KeyBytes& out, qint64 number) {
    out.append('i');
    appendRaw(out, number);
}

// A searched value as a whole number or as a real; nullopt when it is not one. The usual
// numeric types are read as they are: QVariant's conversion costs more than the lookup.
std::optional<qint64> wholeNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
            return *static_cast<const int*>(value.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong*>(value.constData());
        case QMetaType::Double: {
            const double real = *static_cast<const double*>(value.constData());
            if (real != std::trunc(real)) return std::nullopt;
            return static_cast<qint64>(real);
        }
        default: {
            bool ok = false;
            const qint64 number = value.toLongLong(&ok);
            if (!ok) return std::nullopt;
            return number;
        }
    }
}

std::optional<double> realNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
            return *static_cast<const double*>(value.constData());
        case QMetaType::Int:
            return *static_cast<const int*>(value.constData());
        default: {
            bool ok = false;
            const double real = value.toDouble(&ok);
            if (!ok) return std::nullopt;
            return real;
        }
    }
}

// A searched value in the field's terms; false when it cannot be of the field's type.
bool appendWanted(KeyBytes& out, const SField& field, const QVariant& value) {
    if (value.isNull()) {
        out.append('\0');
        return true;
    }
    switch (field.DataType()) {
        case FieldType::SmallInt:
        case FieldType::Integer: {
            const auto number = wholeNumber(value);
            if (number) appendInteger(out, *number);
            return number.has_value();
        }
        case FieldType::Float: {
            const auto real = realNumber(value);
            if (real) appendFloat(out, *real);
            return real.has_value();
        }
        case FieldType::Text:
        case FieldType::FixedText:
            appendText(out, value.toString(), field.DataType() == FieldType::FixedText);
            return true;
        case FieldType::DateTime: {
            const QDateTime moment = field.Typed(value).toDateTime();
            if (!moment.isValid()) return false;
            out.append('d');
            appendRaw(out, appserver::WallClock::fromDateTime(moment));
            return true;
        }
        case FieldType::Blob: {
            const QByteArray bytes = value.toByteArray();
            out.append('b');
            appendRaw(out, static_cast<qint32>(bytes.size()));
            out.append(bytes.constData(), bytes.size());
            return true;
        }
    }
    return false;
}

// A stored value, read as it is when its column has the field's type.
void appendStored(KeyBytes& out, const SField& field, int column, const RecordStore& store,
                  int row) {
    if (store.isNull(row, column)) {
        out.append('\0');
        return;
    }
    const FieldType type = store.type(column);
    const bool integers = type == FieldType::SmallInt || type == FieldType::Integer;
    const bool textual = type == FieldType::Text || type == FieldType::FixedText;
    switch (field.DataType()) {
        case FieldType::SmallInt:
        case FieldType::Integer:
            if (integers) return appendInteger(out, store.integer(row, column));
            break;
        case FieldType::Float:
            if (type == FieldType::Float) return appendFloat(out, store.real(row, column));
            break;
        case FieldType::Text:
        case FieldType::FixedText:
            if (textual)
                return appendUtf8(out, store.text(row, column),
                                  field.DataType() == FieldType::FixedText);
            break;
        case FieldType::DateTime:
            if (type == FieldType::DateTime) {
                out.append('d');
                return appendRaw(out, store.wallClock(row, column));
            }
            break;
        case FieldType::Blob:
            break;
    }
    // A field declared unlike its column: its value converted, or one that matches nothing.
    if (!appendWanted(out, field, field.Typed(store.value(row, column)))) out.append('x');
}

bool isNumber(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Float;
}

// A searched value as the number a single numeric key is indexed by; nullopt when it cannot be
// of the field's type.
std::optional<double> wantedNumber(const SField& field, const QVariant& value) {
    std::optional<double> number;
    if (field.DataType() == FieldType::Float) {
        number = realNumber(value);
    } else if (const auto whole = wholeNumber(value)) {
        number = double(*whole);
    }
    if (number && *number == 0) number = 0;  // -0 equals 0
    return number;
}

}  // namespace

QList<SField*> SClientDataSet::keyFieldList(const QString& keyFields) const {
    QList<SField*> fields;
    for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
        fields.append(FieldByName(name.trimmed()));
    return fields;
}

SClientDataSet::KeySet& SClientDataSet::keySet(const QString& keyFields) {
    // A dataset is searched by few key texts: comparing them costs less than hashing one.
    for (const auto& keys : m_keySets)
        if (keys->text == keyFields) return *keys;
    auto keys = std::make_unique<KeySet>();
    keys->text = keyFields;
    keys->fields = keyFieldList(keyFields);
    const SField& first = *keys->fields.constFirst();
    keys->byNumber = keys->fields.size() == 1 && isNumber(first.DataType()) &&
                     isNumber(m_store->type(first.m_index)) &&
                     (first.DataType() == FieldType::Float) ==
                         (m_store->type(first.m_index) == FieldType::Float);
    for (const SField* field : std::as_const(keys->fields))
        if (field->Calculated())
            throw EDatabaseError(u"%1: No se puede buscar por el campo calculado '%2'"_s.arg(
                objectName(), field->FieldName()));
    return *m_keySets.emplace_back(std::move(keys));
}

void SClientDataSet::dropIndexes() {
    for (const auto& keys : m_keySets) keys->index.reset();
    m_textIndexes.clear();
}

const SClientDataSet::KeyIndex& SClientDataSet::indexFor(KeySet& keys) {
    if (keys.index) return *keys.index;
    auto index = std::make_unique<KeyIndex>();
    const int rows = recordCountInternal();
    if (keys.byNumber) {
        const int column = keys.fields.constFirst()->m_index;
        const bool real = m_store->type(column) == FieldType::Float;
        index->firstRowByNumber.reserve(rows);
        // Walk backwards so that the first row holding a key is the one kept.
        for (int row = rows - 1; row >= 0; --row) {
            const int stored = m_records[static_cast<size_t>(row)].row;
            if (m_store->isNull(stored, column)) {
                index->firstNullRow = row;
                continue;
            }
            const double number =
                real ? m_store->real(stored, column) : double(m_store->integer(stored, column));
            index->firstRowByNumber.insert(number == 0 ? 0 : number, row);
        }
        keys.index = std::move(index);
        return *keys.index;
    }
    std::vector<qsizetype> ends(static_cast<size_t>(rows));
    KeyBytes key;
    for (int row = 0; row < rows; ++row) {
        key.clear();
        for (const SField* field : std::as_const(keys.fields))
            appendStored(key, *field, field->m_index, *m_store,
                         m_records[static_cast<size_t>(row)].row);
        index->keys.append(key.constData(), key.size());
        ends[static_cast<size_t>(row)] = index->keys.size();
    }
    index->firstRow.reserve(rows);
    // Walk backwards so that the first row holding a key is the one kept.
    for (int row = rows - 1; row >= 0; --row) {
        const qsizetype begin = row == 0 ? 0 : ends[static_cast<size_t>(row - 1)];
        index->firstRow.insert({QByteArrayView(index->keys.constData() + begin,
                                               ends[static_cast<size_t>(row)] - begin)},
                               row);
    }
    keys.index = std::move(index);
    return *keys.index;
}

void SClientDataSet::checkKeyCount(const KeySet& keys, std::span<const QVariant> values) const {
    if (size_t(keys.fields.size()) != values.size())
        throw EDatabaseError(u"%1: La búsqueda espera %2 valores y recibió %3"_s.arg(
            objectName(), QString::number(keys.fields.size()), QString::number(values.size())));
}

int SClientDataSet::findRow(KeySet& keys, std::span<const QVariant> values) {
    checkKeyCount(keys, values);
    if (keys.byNumber) {
        const QVariant& value = values.front();
        if (value.isNull()) return indexFor(keys).firstNullRow;
        const auto number = wantedNumber(*keys.fields.constFirst(), value);
        return number ? indexFor(keys).firstRowByNumber.value(*number, -1) : -1;
    }
    KeyBytes key;
    for (int i = 0; i < keys.fields.size(); ++i)
        if (!appendWanted(key, *keys.fields[i], values[size_t(i)])) return -1;
    return indexFor(keys).firstRow.value({QByteArrayView(key.constData(), key.size())}, -1);
}

int SClientDataSet::FindKey(const QString& keyFields, const QVariantList& keyValues) {
    checkActive();
    return findRow(keySet(keyFields), {keyValues.constData(), size_t(keyValues.size())});
}

int SClientDataSet::FindKey(const QString& keyField, const QVariant& keyValue) {
    checkActive();
    return findRow(keySet(keyField), {&keyValue, 1});
}

int SClientDataSet::scan(const KeySet& keys, std::span<const QVariant> values,
                         TLocateOptions options) {
    checkKeyCount(keys, values);
    const QList<SField*>& fields = keys.fields;
    const Qt::CaseSensitivity sensitivity = options.testFlag(TLocateOption::loCaseInsensitive)
                                                ? Qt::CaseInsensitive
                                                : Qt::CaseSensitive;
    const bool partial = options.testFlag(TLocateOption::loPartialKey);
    QList<std::optional<QString>> wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const SField& field = *fields[i];
        const QVariant& value = values[size_t(i)];
        if (field.IsText() && !value.isNull()) {
            QString text = value.toString();
            if (field.DataType() == FieldType::FixedText && !partial)
                text = text.leftJustified(field.Size(), u' ');
            wanted.append(text);
        } else {
            wanted.append(canonical(field, value));
        }
        if (!wanted.last()) return -1;
    }
    for (int row = 0; row < recordCountInternal(); ++row) {
        const int storeRow = m_records[static_cast<size_t>(row)].row;
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const SField& field = *fields[i];
            const QVariant stored = m_store->value(storeRow, field.m_index);
            if (field.IsText() && !values[size_t(i)].isNull()) {
                if (stored.isNull()) {
                    match = false;
                    continue;
                }
                QString text = field.Typed(stored).toString();
                match = partial ? text.startsWith(*wanted[i], sensitivity)
                                : text.compare(*wanted[i], sensitivity) == 0;
            } else {
                match = canonical(field, stored) == wanted[i];
            }
        }
        if (match) return row;
    }
    return -1;
}

bool SClientDataSet::Locate(const QString& keyFields, const QVariantList& keyValues,
                            TLocateOptions options) {
    return locate(keyFields, {keyValues.constData(), size_t(keyValues.size())}, options);
}

bool SClientDataSet::Locate(const QString& keyField, const QVariant& keyValue,
                            TLocateOptions options) {
    return locate(keyField, {&keyValue, 1}, options);
}

bool SClientDataSet::locate(const QString& keyFields, std::span<const QVariant> keyValues,
                            TLocateOptions options) {
    checkActive();
    CheckBrowseMode();
    KeySet& keys = keySet(keyFields);
    const int row = options ? scan(keys, keyValues, options) : findRow(keys, keyValues);
    if (row < 0) return false;
    scrollTo(row);
    m_eof = m_bof = false;
    return true;
}

QString SClientDataSet::foldedText(const QString& text) {
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) folded += c;
    return folded.simplified().toCaseFolded();
}

const SClientDataSet::TextIndex& SClientDataSet::textIndexFor(const SField& field) {
    const QString name = field.FieldName().toUpper();
    const auto found = m_textIndexes.constFind(name);
    if (found != m_textIndexes.cend()) return *found.value();
    auto index = std::make_shared<TextIndex>();
    index->ordered.reserve(static_cast<size_t>(recordCountInternal()));
    for (int row = 0; row < recordCountInternal(); ++row)
        index->ordered.emplace_back(foldedText(DisplayTextAt(row, field)), row);
    std::sort(index->ordered.begin(), index->ordered.end());
    return *m_textIndexes.insert(name, index).value();
}

bool SClientDataSet::locateText(const QStringList& fieldNames, const QString& text) {
    checkActive();
    const QString wanted = foldedText(text);
    if (wanted.isEmpty()) return false;
    CheckBrowseMode();
    int row = -1;
    for (const QString& name : fieldNames) {
        const TextIndex& index = textIndexFor(*FieldByName(name));
        auto entry = std::lower_bound(
            index.ordered.begin(), index.ordered.end(), wanted,
            [](const std::pair<QString, int>& e, const QString& value) { return e.first < value; });
        for (; entry != index.ordered.end() && entry->first.startsWith(wanted); ++entry)
            if (row < 0 || entry->second < row) row = entry->second;
    }
    if (row < 0) return false;
    scrollTo(row);
    m_eof = m_bof = false;
    return true;
}

}  // namespace kit
