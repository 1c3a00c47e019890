#include "FieldDataLink.h"

namespace kit {

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent) {}

void FieldDataLink::SetDataSource(SDataSource* dataSource) {
    if (m_dataSource == dataSource) return;
    disconnect(m_dataChange);
    disconnect(m_stateChange);
    disconnect(m_updateData);
    m_dataSource = dataSource;
    if (dataSource) {
        m_dataChange =
            connect(dataSource, &SDataSource::DataChange, this, &FieldDataLink::dataChanged);
        m_stateChange = connect(dataSource, &SDataSource::StateChange, this, [this] {
            if (OnStateChange) OnStateChange();
        });
        m_updateData = connect(dataSource, &SDataSource::UpdateData, this, [this] {
            if (OnUpdateData) OnUpdateData();
        });
    }
    if (OnStateChange) OnStateChange();
    if (OnDataChange) OnDataChange();
}

void FieldDataLink::SetDataField(const QString& name) {
    if (m_dataField == name) return;
    m_dataField = name;
    if (OnStateChange) OnStateChange();
    if (OnDataChange) OnDataChange();
}

SClientDataSet* FieldDataLink::DataSet() const {
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

SField* FieldDataLink::Field() const {
    SClientDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || m_dataField.isEmpty()) return nullptr;
    return dataSet->FindField(m_dataField);
}

bool FieldDataLink::Active() const {
    const SClientDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active();
}

bool FieldDataLink::Editing() const {
    const SClientDataSet* dataSet = DataSet();
    return dataSet && dataSet->Editing();
}

bool FieldDataLink::CanModify(bool autoEdit) const {
    const SField* field = Field();
    if (!field || field->Calculated() || field->ReadOnly()) return false;
    return Editing() || autoEdit;
}

void FieldDataLink::Edit() {
    SClientDataSet* dataSet = DataSet();
    if (dataSet && !Editing()) dataSet->Edit();
}

void FieldDataLink::dataChanged(SField* field) {
    // Calculated fields are recomputed on every change of the record.
    if (field && field->FieldName().compare(m_dataField, Qt::CaseInsensitive) != 0) {
        const SField* own = Field();
        if (!own || !own->Calculated()) return;
    }
    if (OnDataChange) OnDataChange();
}

}  // namespace kit
