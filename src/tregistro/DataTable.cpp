// SPDX-License-Identifier: Apache-2.0
#include "DataTable.h"

#include <atomic>

#include "appserver/Session.h"
#include "kit/RecordStore.h"
#include "kit/SClientDataSet.h"
#include "kit/SField.h"

namespace tregistro {
namespace {

constinit std::atomic<int> g_nextColumnKey{0};

}  // namespace

ColumnName::ColumnName(QString name) : m_name(std::move(name)), m_key(g_nextColumnKey++) {}

DataTable::DataTable() = default;
DataTable::DataTable(DataTable&&) noexcept = default;
DataTable& DataTable::operator=(DataTable&&) noexcept = default;
DataTable::~DataTable() = default;

void DataTable::setColumns(const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) m_columns.insert(names.at(i).toUpper(), i);
    m_columnCount = int(names.size());
}

int DataTable::column(const QString& name) const {
    const auto found = m_columns.constFind(name);
    return found != m_columns.cend() ? *found : m_columns.value(name.toUpper(), -1);
}

int DataTable::findColumn(const ColumnName& name) const {
    const auto key = std::size_t(name.key());
    if (key >= m_byKey.size()) m_byKey.resize(key + 1, kUnknownColumn);
    return m_byKey[key] = column(name.name());
}

DataTable DataTable::read(appserver::Session& session, const QString& provider,
                          const appserver::Params& params, const QString& commandText) {
    DataTable table;
    table.m_store = std::make_unique<kit::RecordStore>();
    session.readProvider(provider, params, commandText, *table.m_store);
    table.m_store->finishLoading();
    QStringList names;
    for (const appserver::FieldDef& def : table.m_store->fields()) names.append(def.name);
    table.setColumns(names);
    table.m_rowCount = table.m_store->rowCount();
    return table;
}

DataTable DataTable::viewOf(kit::SClientDataSet& dataSet) {
    DataTable table;
    QStringList names;
    for (const kit::SField* field : dataSet.Fields()) {
        if (field->Calculated()) continue;
        table.m_fields.append(field);
        names.append(field->FieldName());
    }
    table.setColumns(names);
    table.m_dataSet = &dataSet;
    table.m_rowCount = dataSet.RecordCount();
    return table;
}

DataTable DataTable::of(std::unique_ptr<kit::SClientDataSet> dataSet) {
    DataTable table = viewOf(*dataSet);
    table.m_ownDataSet = std::move(dataSet);
    return table;
}

Cell DataTable::cell(int row, int column) const {
    if (column < 0 || column >= m_columnCount || row < 0 || row >= m_rowCount) return {};
    using Kind = kit::StoredValue::Kind;
    // As the rows hold it, without the QVariant and QString a value would cost.
    const kit::StoredValue stored =
        m_dataSet ? m_dataSet->StoredAt(row, *m_fields.at(column)) : m_store->stored(row, column);
    switch (stored.kind) {
        case Kind::Null:
            return {};
        case Kind::Integer:
            return Cell::integer(stored.integer);
        case Kind::Real:
            return Cell::real(stored.real);
        case Kind::Text:
            return Cell::text(stored.text, m_texts.get());
        case Kind::WallClock:
            return Cell::wallClock(stored.integer);
        case Kind::Other:
            break;
    }
    return Cell::of(m_dataSet ? m_dataSet->ValueAt(row, *m_fields.at(column))
                              : m_store->value(row, column));
}

}  // namespace tregistro
