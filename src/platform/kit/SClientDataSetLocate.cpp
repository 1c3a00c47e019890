// The key index and Locate.
#include <algorithm>
#include <cmath>

#include "KitError.h"
#include "SClientDataSet.h"

using namespace Qt::StringLiterals;

namespace kit {

namespace {

constexpr QChar kSeparator = QChar(0x1F);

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

}  // namespace

QList<SField*> SClientDataSet::keyFieldList(const QString& keyFields) const {
    QList<SField*> fields;
    for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
        fields.append(FieldByName(name.trimmed()));
    return fields;
}

const SClientDataSet::KeyIndex& SClientDataSet::indexFor(const QList<SField*>& fields,
                                                         const QString& key) {
    const std::string name = key.toStdString();
    auto found = m_indexes.find(name);
    if (found != m_indexes.end()) return *found->second;
    auto index = std::make_unique<KeyIndex>();
    index->firstRow.reserve(recordCountInternal());
    // Walk backwards so that the first row holding a key is the one kept.
    for (int row = recordCountInternal() - 1; row >= 0; --row) {
        const appserver::Row& values = m_records[static_cast<size_t>(row)].values;
        QString encoded;
        for (const SField* field : fields)
            encoded +=
                canonical(*field, values.at(field->m_index)).value_or(QString()) + kSeparator;
        index->firstRow[encoded] = row;
    }
    return *m_indexes.emplace(name, std::move(index)).first->second;
}

int SClientDataSet::scan(const QList<SField*>& fields, const QVariantList& values,
                         TLocateOptions options) {
    const Qt::CaseSensitivity sensitivity = options.testFlag(TLocateOption::loCaseInsensitive)
                                                ? Qt::CaseInsensitive
                                                : Qt::CaseSensitive;
    const bool partial = options.testFlag(TLocateOption::loPartialKey);
    QList<std::optional<QString>> wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const SField& field = *fields[i];
        if (field.IsText() && !values[i].isNull()) {
            QString text = values[i].toString();
            if (field.DataType() == FieldType::FixedText && !partial)
                text = text.leftJustified(field.Size(), u' ');
            wanted.append(text);
        } else {
            wanted.append(canonical(field, values[i]));
        }
        if (!wanted.last()) return -1;
    }
    for (int row = 0; row < recordCountInternal(); ++row) {
        const appserver::Row& record = m_records[static_cast<size_t>(row)].values;
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const SField& field = *fields[i];
            const QVariant& stored = record.at(field.m_index);
            if (field.IsText() && !values[i].isNull()) {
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
    checkActive();
    CheckBrowseMode();
    const QList<SField*> fields = keyFieldList(keyFields);
    if (fields.size() != keyValues.size())
        throw EDatabaseError(u"%1: La búsqueda espera %2 valores y recibió %3"_s.arg(
            objectName(), QString::number(fields.size()), QString::number(keyValues.size())));
    for (const SField* field : fields)
        if (field->Calculated())
            throw EDatabaseError(u"%1: No se puede buscar por el campo calculado '%2'"_s.arg(
                objectName(), field->FieldName()));
    int row = -1;
    if (options) {
        row = scan(fields, keyValues, options);
    } else {
        QString encoded;
        for (int i = 0; i < fields.size(); ++i) {
            const auto part = canonical(*fields[i], keyValues[i]);
            if (!part) return false;
            encoded += *part + kSeparator;
        }
        row = indexFor(fields, keyFields.toUpper()).firstRow.value(encoded, -1);
    }
    if (row < 0) return false;
    scrollTo(row);
    m_eof = m_bof = false;
    return true;
}

bool SClientDataSet::Locate(const QString& keyField, const QVariant& keyValue,
                            TLocateOptions options) {
    return Locate(keyField, QVariantList{keyValue}, options);
}

QString SClientDataSet::foldedText(const QString& text) {
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) folded += c;
    return folded.simplified().toCaseFolded();
}

const SClientDataSet::KeyIndex& SClientDataSet::textIndexFor(const SField& field) {
    const std::string name = "\x02" + field.FieldName().toUpper().toStdString();
    auto found = m_indexes.find(name);
    if (found != m_indexes.end()) return *found->second;
    auto index = std::make_unique<KeyIndex>();
    index->ordered.reserve(static_cast<size_t>(recordCountInternal()));
    for (int row = 0; row < recordCountInternal(); ++row)
        index->ordered.emplace_back(foldedText(DisplayTextAt(row, field)), row);
    std::sort(index->ordered.begin(), index->ordered.end());
    return *m_indexes.emplace(name, std::move(index)).first->second;
}

bool SClientDataSet::locateText(const QStringList& fieldNames, const QString& text) {
    checkActive();
    const QString wanted = foldedText(text);
    if (wanted.isEmpty()) return false;
    CheckBrowseMode();
    int row = -1;
    for (const QString& name : fieldNames) {
        const KeyIndex& index = textIndexFor(*FieldByName(name));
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
