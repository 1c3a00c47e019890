// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "Cell.h"
#include "ColumnName.h"
#include "appserver/FieldType.h"

namespace appserver {
class Session;
}

namespace kit {
class RecordStore;
class SClientDataSet;
class SField;
}  // namespace kit

namespace tregistro {

// Rows read once from a provider or a dataset, each value read as the rows hold it: a large
// company's rows cost neither a QVariant nor a text per value until one is asked for.
class DataTable {
public:
    DataTable();
    DataTable(DataTable&&) noexcept;
    DataTable& operator=(DataTable&&) noexcept;
    ~DataTable();

    // A provider's rows held compactly as the engine hands them out (texts once per column).
    static DataTable read(appserver::Session& session, const QString& provider,
                          const appserver::Params& params, const QString& commandText = {});
    // The data fields (not the calculated ones) of an open dataset's rows, read from the
    // dataset as they are used: no copy. The dataset must outlive the table and stay as it is
    // meanwhile.
    static DataTable viewOf(kit::SClientDataSet& dataSet);
    // The same of a dataset the table keeps.
    static DataTable of(std::unique_ptr<kit::SClientDataSet> dataSet);

    // -1 for a column the table lacks.
    int column(const QString& name) const;
    int column(const ColumnName& name) const {
        // Asked for every value read: found by the name's number after the first time.
        const auto key = std::size_t(name.key());
        if (key < m_byKey.size() && m_byKey[key] != kUnknownColumn) return m_byKey[key];
        return findColumn(name);
    }
    int rowCount() const { return m_rowCount; }
    // Null for a column the table lacks (-1) or a row it does not have.
    Cell cell(int row, int column) const;
    Cell cell(int row, const ColumnName& name) const { return cell(row, column(name)); }

private:
    static constexpr int kUnknownColumn = -2;
    void setColumns(const QStringList& names);
    int findColumn(const ColumnName& name) const;

    QHash<QString, int> m_columns;
    int m_columnCount = 0;
    // The column of each name's number, found on first use (kUnknownColumn before).
    mutable std::vector<int> m_byKey;
    int m_rowCount = 0;
    kit::SClientDataSet* m_dataSet = nullptr;
    QList<const kit::SField*> m_fields;
    std::unique_ptr<kit::SClientDataSet> m_ownDataSet;
    std::unique_ptr<kit::RecordStore> m_store;
    // The stored texts never move while the table reads them.
    std::unique_ptr<TextCache> m_texts = std::make_unique<TextCache>();
};

}  // namespace tregistro
