// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <utility>
#include <vector>

#include "CodeTables.h"
#include "DataTable.h"

namespace appserver {
class Session;
}

namespace tregistro {

// Everything an export reads: the worker records as queried, and what they refer to (the
// employees, their contracts, the parameter history, the dependants' addresses and the family
// rows), read once for the company, and the code tables.
class ExportData {
public:
    static ExportData load(appserver::Session& session, int company, DataTable workers);

    int company = 0;
    QString ruc;  // NIT_EMPR of the company
    QString companyName;
    DataTable workers;
    DataTable employees;
    DataTable contracts;
    DataTable history;
    DataTable dependants;
    DataTable family;
    CodeTables codes;

    // Rows that belong to a worker record (row of workers); -1 or empty when there is none.
    int employeeOf(int worker) const;
    int contractOf(int worker) const;
    QVector<int> historyOf(int worker) const;  // by novelty date, then recording time
    QVector<int> dependantsOf(int worker) const;
    int familyOf(int dependant) const;  // the BI_FAMIL row of a dependants' row

    // Builds the look-ups; load() calls it, tests that assemble the tables call it too.
    void index();

private:
    // The rows of a table in order of their employee (then of a second number), found by
    // binary search: a few bytes a row, where a hash would take a node and a key for each.
    struct RowIndex {
        struct Entry {
            qint64 employee = 0;
            qint64 second = 0;
            int row = -1;
        };
        std::vector<Entry> entries;

        void build(const DataTable& table, const ColumnName& employee,
                   const ColumnName* second = nullptr);
        std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> of(
            qint64 employee) const;
        int find(qint64 employee, qint64 second = 0) const;  // the last of equal ones, or -1
    };

    qint64 employeeNumber(int worker) const;
    // Calls visit with each row of the worker record's contract, in the table's order.
    template <typename Visit>
    void visitRowsOfContract(const DataTable& table, const RowIndex& index, int worker,
                             Visit visit) const;

    RowIndex m_employees;
    RowIndex m_contracts;
    RowIndex m_history;
    RowIndex m_dependants;
    RowIndex m_family;  // by employee and member
};

}  // namespace tregistro
