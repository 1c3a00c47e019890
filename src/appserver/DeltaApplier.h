#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

#include "appserver/Engine.h"
#include "appserver/FieldType.h"
#include "appserver/TableCatalog.h"

namespace appserver {

// Writes a client's changes to one table in one transaction. Update and delete find the row
// by its key and by the old value of every field of the delta, so a row somebody else
// changed since it was read is hit 0 times and refused rather than overwritten.
class DeltaApplier {
public:
    // statementTimeoutSeconds bounds each statement of the apply on PostgreSQL.
    DeltaApplier(QSqlDatabase& db, Engine engine, const TableDef& table,
                 const QVector<int>& companies, int statementTimeoutSeconds);

    ApplyResult apply(const Delta& delta,
                      int maxErrors);  // throws ServerError for a malformed delta

private:
    struct Column {
        int deltaIndex;
        const FieldDef* field;
    };

    void mapColumns(const Delta& delta);
    void checkShape(const Delta& delta) const;
    void checkCompany(const DeltaRow& row) const;
    void applyRow(const DeltaRow& row);
    QString condition(const Column& column, const QVariant& oldValue) const;
    QSqlQuery& prepared(const QString& sql);

    QSqlDatabase& m_db;
    Engine m_engine;
    const TableDef& m_table;
    QVector<int> m_companies;
    int m_statementTimeoutSeconds;
    QVector<Column> m_columns;
    int m_companyColumn = -1;  // index into the delta's values
    QHash<QString, QSqlQuery> m_statements;
};

}  // namespace appserver
