// SPDX-License-Identifier: Apache-2.0
#include "ExportData.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <tuple>

#include "TRegistroError.h"
#include "appserver/RowSink.h"
#include "appserver/Session.h"

using namespace Qt::StringLiterals;

namespace tregistro {
namespace {

qint64 idOf(const Cell& value) { return qRound64(value.toDouble()); }

// For ordering: a missing date-time before every other.
qint64 clockOf(const Cell& value) {
    if (value.kind() == Cell::Kind::WallClock) return value.number();
    const QDateTime time = value.toVariant().toDateTime();
    return time.isValid() ? appserver::WallClock::fromDateTime(time)
                          : std::numeric_limits<qint64>::min();
}

}  // namespace

ExportData ExportData::load(appserver::Session& session, int company, DataTable workers) {
    ExportData data;
    data.company = company;
    const appserver::Params ofCompany{{u"P_COD_EMPR"_s, company}};
    const DataTable companyRow =
        DataTable::read(session, u"DtsGnEmpre"_s, {{u"PSM_COD_EMPR"_s, company}});
    if (companyRow.rowCount() == 0)
        throw TRegistroError(
            u"La empresa %1 no existe o el usuario no puede consultarla"_s.arg(company));
    data.ruc = companyRow.cell(0, columns::NIT_EMPR).toString();
    data.companyName = companyRow.cell(0, columns::NOM_EMPR).toString();
    data.workers = std::move(workers);
    data.employees = DataTable::read(session, u"SPrvdrBiEmple"_s, ofCompany);
    data.family = DataTable::read(session, u"SPrvdrBiFamil"_s, ofCompany);
    data.contracts =
        DataTable::read(session, u"DtsPTemporal"_s, ofCompany,
                        u"SELECT COD_EMPR, COD_EMPL, NRO_CONT, FEC_INGR, FEC_RETI FROM NM_CONTR "
                        u"WHERE COD_EMPR = :P_COD_EMPR"_s);
    data.dependants = DataTable::read(
        session, u"DtsPTemporal"_s, ofCompany,
        u"SELECT * FROM NM_DDSUF WHERE COD_EMPR = :P_COD_EMPR ORDER BY COD_EMPL, NRO_CONT, "
        u"COD_FAMI"_s);
    data.history = DataTable::read(session, u"DtsPTemporal"_s, ofCompany,
                                   u"SELECT * FROM NM_HPESU WHERE COD_EMPR = :P_COD_EMPR"_s);
    data.codes = CodeTables::load(session, company);
    data.index();
    return data;
}

void ExportData::RowIndex::build(const DataTable& table, const ColumnName& employee,
                                 const ColumnName* second) {
    const int first = table.column(employee);
    const int next = second ? table.column(*second) : -1;
    entries.resize(std::size_t(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        entries[std::size_t(row)] = {idOf(table.cell(row, first)),
                                     next < 0 ? 0 : idOf(table.cell(row, next)), row};
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.employee, a.second) < std::tie(b.employee, b.second);
    });
}

std::pair<std::vector<ExportData::RowIndex::Entry>::const_iterator,
          std::vector<ExportData::RowIndex::Entry>::const_iterator>
ExportData::RowIndex::of(qint64 employee) const {
    return std::equal_range(entries.begin(), entries.end(), Entry{employee, 0, -1},
                            [](const Entry& a, const Entry& b) { return a.employee < b.employee; });
}

int ExportData::RowIndex::find(qint64 employee, qint64 second) const {
    const Entry key{employee, second, -1};
    const auto end =
        std::upper_bound(entries.begin(), entries.end(), key, [](const Entry& a, const Entry& b) {
            return std::tie(a.employee, a.second) < std::tie(b.employee, b.second);
        });
    if (end == entries.begin()) return -1;
    const Entry& last = *(end - 1);
    return last.employee == employee && last.second == second ? last.row : -1;
}

void ExportData::index() {
    m_employees.build(employees, columns::COD_EMPL);
    m_contracts.build(contracts, columns::COD_EMPL);
    m_history.build(history, columns::COD_EMPL);
    m_dependants.build(dependants, columns::COD_EMPL);
    m_family.build(family, columns::COD_EMPL, &columns::COD_FAMI);
}

qint64 ExportData::employeeNumber(int worker) const {
    return idOf(workers.cell(worker, columns::COD_EMPL));
}

template <typename Visit>
void ExportData::visitRowsOfContract(const DataTable& table, const RowIndex& index, int worker,
                                     Visit visit) const {
    const Cell contract = workers.cell(worker, columns::NRO_CONT);
    const int column = table.column(columns::NRO_CONT);
    const auto [from, to] = index.of(employeeNumber(worker));
    for (auto entry = from; entry != to; ++entry)
        if (table.cell(entry->row, column).equals(contract)) visit(entry->row);
}

int ExportData::employeeOf(int worker) const { return m_employees.find(employeeNumber(worker)); }

int ExportData::contractOf(int worker) const {
    int last = -1;
    visitRowsOfContract(contracts, m_contracts, worker, [&last](int row) { last = row; });
    return last;
}

QVector<int> ExportData::historyOf(int worker) const {
    struct Change {
        qint64 novelty;
        qint64 recorded;
        int row;
    };
    std::vector<Change> changes;
    const int historyCompany = history.column(columns::COD_EMPR);
    const int novelty = history.column(columns::FEC_NOVE);
    const int recorded = history.column(columns::ACT_HORA);
    visitRowsOfContract(history, m_history, worker, [&](int row) {
        if (history.cell(row, historyCompany).toInt() == company)
            changes.push_back(
                {clockOf(history.cell(row, novelty)), clockOf(history.cell(row, recorded)), row});
    });
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return std::tie(a.novelty, a.recorded) < std::tie(b.novelty, b.recorded);
    });
    QVector<int> rows;
    rows.reserve(qsizetype(changes.size()));
    for (const Change& change : changes) rows.append(change.row);
    return rows;
}

QVector<int> ExportData::dependantsOf(int worker) const {
    QVector<int> rows;
    visitRowsOfContract(dependants, m_dependants, worker, [&rows](int row) { rows.append(row); });
    return rows;
}

int ExportData::familyOf(int dependant) const {
    return m_family.find(idOf(dependants.cell(dependant, columns::COD_EMPL)),
                         idOf(dependants.cell(dependant, columns::COD_FAMI)));
}

}  // namespace tregistro
