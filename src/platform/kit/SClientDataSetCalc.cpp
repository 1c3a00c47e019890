// SPDX-License-Identifier: Apache-2.0
// Calculated fields: the calculating state, and records read without moving the cursor.
#include <QScopedValueRollback>
#include <QVarLengthArray>
#include <algorithm>

#include "SClientDataSet.h"

namespace kit {

// Calculated fields hold nothing of their own between calculations: each starts empty.
void SClientDataSet::runCalcFields(int peekRow) {
    if (peekRow < 0 && Editing())
        m_editCalc = appserver::Row(m_calcFields.size());
    else
        m_calcStore->clearRow(
            m_records[static_cast<size_t>(peekRow < 0 ? m_current : peekRow)].row);
    const bool lookups = std::any_of(m_calcFields.cbegin(), m_calcFields.cend(),
                                     [](const SField* field) { return field->Lookup(); });
    if (!OnCalcFields && !lookups) return;
    const QScopedValueRollback peek(m_peek, peekRow);
    const QScopedValueRollback calculating(m_calculating, true);
    for (SField* field : std::as_const(m_calcFields))
        if (field->Lookup()) fillLookup(*field);
    if (OnCalcFields) OnCalcFields(*this);
}

void SClientDataSet::fillLookup(SField& field) {
    SClientDataSet& other = *field.m_lookupDataSet;
    if (!other.Active() || fillLookupByNumber(field)) return;
    QVariantList key;
    for (const SField* keyField : keyFieldList(field.m_keyFields)) {
        if (keyField->IsNull()) return;
        key.append(keyField->IsText() ? QVariant(keyField->AsString()) : keyField->Value());
    }
    const int row = other.FindKey(field.m_lookupKeyFields, key);
    if (row < 0) return;
    const SField& result = *other.FieldByName(field.m_lookupResultField);
    field.SetValue(result.IsText() ? QVariant(other.AsStringAt(row, result))
                                   : other.ValueAt(row, result));
}

bool SClientDataSet::fillLookupByNumber(SField& field) {
    SClientDataSet& other = *field.m_lookupDataSet;
    SField::ResolvedLookup& resolved = field.m_resolved;
    if (resolved.version != other.m_recordsVersion) {
        const QList<SField*> keys = keyFieldList(field.m_keyFields);
        KeyIndex& index = other.keySet(field.m_lookupKeyFields);
        resolved = {other.m_recordsVersion, keys.front(), numberKeyColumn(keys, index), &index,
                    other.FieldByName(field.m_lookupResultField)};
    }
    if (resolved.keyColumn < 0 || !resolved.result->IsText() || resolved.key->m_validating)
        return false;
    const int row = valueRow(*resolved.key);
    if (row < 0) return false;  // the edit buffers
    const int column = resolved.keyColumn;
    if (m_store->isNull(row, column)) return true;  // a null key shows nothing
    const double number = m_store->type(column) == FieldType::Float
                              ? m_store->real(row, column)
                              : double(m_store->integer(row, column));
    const int found = resolved.index->findNumber(number, *other.m_store, other.m_records);
    if (found < 0) return true;
    const StoredValue result = other.StoredAt(found, *resolved.result);
    // A null result is shown as the empty text its QString gives.
    if (result.kind == StoredValue::Kind::Null)
        field.SetAsUtf8(QByteArrayView("", 0));
    else if (result.kind == StoredValue::Kind::Text)
        field.SetAsUtf8(result.text);
    else
        return false;
    return true;
}

void SClientDataSet::calculateCurrent() {
    if (m_calcFields.isEmpty() || m_current < 0) return;
    if (Editing()) {
        runCalcFields(-1);
        return;
    }
    runCalcFields(-1);
    m_records[static_cast<size_t>(m_current)].calcValid = true;
}

void SClientDataSet::calculateRow(int row) {
    if (m_records[static_cast<size_t>(row)].calcValid) return;
    // The handler writes through the peeked row, straight into its own store row.
    runCalcFields(row);
    m_records[static_cast<size_t>(row)].calcValid = true;
}

bool SClientDataSet::prepareRead(int row, const SField& field) {
    checkActive();
    if (row < 0 || row >= recordCountInternal()) return false;
    if (row != m_current && field.Calculated()) calculateRow(row);
    return true;
}

QVariant SClientDataSet::ValueAt(int row, const SField& field) {
    if (!prepareRead(row, field)) return {};
    const QScopedValueRollback peek(m_peek, row == m_current ? m_peek : row);
    return field.Value();
}

QString SClientDataSet::AsStringAt(int row, const SField& field) {
    if (!prepareRead(row, field)) return {};
    const QScopedValueRollback peek(m_peek, row == m_current ? m_peek : row);
    return field.AsString();
}

QString SClientDataSet::DisplayTextAt(int row, const SField& field) {
    if (!prepareRead(row, field)) return {};
    const QScopedValueRollback peek(m_peek, row == m_current ? m_peek : row);
    return field.DisplayText();
}

TextSearch::TextOf SClientDataSet::storedSearchText(const SField& field) const {
    // An edited record is read from its edit buffers.
    if (field.Calculated() || field.OnGetText || field.m_index < 0 || Editing()) return {};
    const int column = field.m_index;
    const FieldType stored = m_store->type(column);
    const bool textual = stored == FieldType::Text || stored == FieldType::FixedText;
    if (field.IsText() && textual)
        return [this, column](int position, TextSearch::Folder& out) {
            out.addUtf8(m_store->text(m_records[size_t(position)].row, column));
        };
    const bool real = stored == FieldType::Float;
    if (field.DataType() == FieldType::Float && field.DisplayFormat().isEmpty() &&
        (real || stored == FieldType::Integer || stored == FieldType::SmallInt))
        return [this, column, real](int position, TextSearch::Folder& out) {
            const int row = m_records[size_t(position)].row;
            if (m_store->isNull(row, column)) return;
            const double value =
                real ? m_store->real(row, column) : double(m_store->integer(row, column));
            out.addUtf8(NumberText(value).view());
        };
    return {};
}

int SClientDataSet::numberKeyColumn(const QList<SField*>& keys, const KeyIndex& index) const {
    if (keys.size() != 1 || !index.byNumber() || keys.front()->Calculated()) return -1;
    const SField& key = *keys.front();
    const FieldType stored = m_store->type(key.m_index);
    const bool numeric =
        stored == FieldType::Float || stored == FieldType::Integer || stored == FieldType::SmallInt;
    const bool sameKind = key.DataType() == index.numberField().DataType() &&
                          (stored == FieldType::Float) == (key.DataType() == FieldType::Float);
    return numeric && sameKind ? key.m_index : -1;
}

TextSearch::TextOf SClientDataSet::searchedText(const SField& field) {
    if (TextSearch::TextOf stored = storedSearchText(field)) return stored;
    if (!field.Lookup() || field.OnGetText)
        return [this, &field](int position, TextSearch::Folder& out) {
            out.add(DisplayTextAt(position, field));
        };
    SClientDataSet& other = *field.m_lookupDataSet;
    if (!other.Active()) return [](int, TextSearch::Folder&) {};
    // Resolved once for every record: the key fields, the lookup's index and its result.
    const QList<SField*> keys = keyFieldList(field.m_keyFields);
    KeyIndex& index = other.keySet(field.m_lookupKeyFields);
    const SField& result = *other.FieldByName(field.m_lookupResultField);
    TextSearch::TextOf resultText = other.storedSearchText(result);
    if (!resultText)
        resultText = [&other, &result](int row, TextSearch::Folder& out) {
            out.add(other.DisplayTextAt(row, result));
        };
    if (const int column = numberKeyColumn(keys, index); column >= 0)
        return [this, column, real = m_store->type(column) == FieldType::Float, &other, &index,
                resultText](int position, TextSearch::Folder& out) {
            const int row = m_records[size_t(position)].row;
            if (m_store->isNull(row, column)) return;
            const double number =
                real ? m_store->real(row, column) : double(m_store->integer(row, column));
            const int found = index.findNumber(number, *other.m_store, other.m_records);
            if (found >= 0) resultText(found, out);
        };
    return [this, keys, &other, &index, resultText](int position, TextSearch::Folder& out) {
        QVarLengthArray<QVariant, 4> values;
        {
            const QScopedValueRollback peek(m_peek, position);
            for (const SField* keyField : keys) {
                if (keyField->IsNull()) return;
                values.append(keyField->IsText() ? QVariant(keyField->AsString())
                                                 : keyField->Value());
            }
        }
        const int row = other.findRow(index, {values.constData(), size_t(values.size())});
        if (row >= 0) resultText(row, out);
    };
}

void SClientDataSet::RefreshCalcFields() {
    checkActive();
    m_textSearch.drop();  // the text search holds calculated values
    for (Record& record : m_records) record.calcValid = false;
    calculateCurrent();
    notifyDataChange(nullptr);
}

SClientDataSet::StoredValue SClientDataSet::StoredAt(int row, const SField& field) {
    if (!prepareRead(row, field) || field.m_index < 0) return {};
    if (row == m_current && Editing()) return StoredValue::of(StoredValue::Kind::Other);
    return storedValue(field.Calculated() ? *m_calcStore : *m_store,
                       m_records[static_cast<size_t>(row)].row, field);
}

StoredValue SClientDataSet::stored(const SField& field) const {
    const int row = valueRow(field);
    if (row == -2) return {};
    if (row < 0) return StoredValue::of(StoredValue::Kind::Other);
    return storedValue(field.Calculated() ? *m_calcStore : *m_store, row, field);
}

StoredValue SClientDataSet::storedValue(const RecordStore& store, int storeRow,
                                        const SField& field) const {
    const int column = field.m_index;
    const FieldType type = store.type(column);
    const bool sameKind =
        type == field.DataType() ||
        (field.IsText() && (type == FieldType::Text || type == FieldType::FixedText));
    if (!sameKind) return StoredValue::of(StoredValue::Kind::Other);
    StoredValue value = store.stored(storeRow, column);
    // A blank is one byte in UTF-8, never part of another character.
    if (value.kind == StoredValue::Kind::Text && field.DataType() == FieldType::FixedText)
        while (!value.text.isEmpty() && value.text.back() == ' ') value.text.chop(1);
    return value;
}

}  // namespace kit
