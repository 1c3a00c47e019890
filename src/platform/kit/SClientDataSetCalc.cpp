// Calculated fields: the calculating state, and records read without moving the cursor.
#include <QScopedValueRollback>

#include "SClientDataSet.h"

namespace kit {

void SClientDataSet::runCalcFields(appserver::Row& calcBuffer, int peekRow) {
    calcBuffer = appserver::Row(m_calcFields.size());
    if (!OnCalcFields) return;
    const QScopedValueRollback peek(m_peek, peekRow);
    const QScopedValueRollback calculating(m_calculating, true);
    OnCalcFields(*this);
}

void SClientDataSet::calculateCurrent() {
    if (m_calcFields.isEmpty() || m_current < 0) return;
    if (Editing()) {
        runCalcFields(m_editCalc, -1);
        return;
    }
    Record& record = m_records[static_cast<size_t>(m_current)];
    runCalcFields(record.calc, -1);
    record.calcValid = true;
}

void SClientDataSet::calculateRow(int row) {
    Record& record = m_records[static_cast<size_t>(row)];
    if (record.calcValid) return;
    // The handler writes through the peeked row, straight into its own buffer.
    runCalcFields(record.calc, row);
    record.calcValid = true;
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

QString SClientDataSet::DisplayTextAt(int row, const SField& field) {
    if (!prepareRead(row, field)) return {};
    const QScopedValueRollback peek(m_peek, row == m_current ? m_peek : row);
    return field.DisplayText();
}

void SClientDataSet::RefreshCalcFields() {
    checkActive();
    m_indexes.clear();  // text indexes hold calculated values
    for (Record& record : m_records) record.calcValid = false;
    calculateCurrent();
    notifyDataChange(nullptr);
}

}  // namespace kit
