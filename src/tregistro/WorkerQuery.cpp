// SPDX-License-Identifier: Apache-2.0
#include "WorkerQuery.h"

#include <memory>

#include "framework/BoundSql.h"
#include "framework/FilterClause.h"
#include "kit/SClientDataSet.h"

using namespace Qt::StringLiterals;

namespace tregistro {

DataTable queryWorkers(kit::SDCOMConnection& connection, int company, const QString& filterClause) {
    auto dataSet = std::make_unique<kit::SClientDataSet>(nullptr, u"QryNmPesun"_s);
    kit::SClientDataSet& workers = *dataSet;
    workers.SetRemoteServer(&connection);
    workers.SetProviderName(u"DtsPNmPesun"_s);
    // The columns first, so that the clause is checked against them.
    workers.SetCommandText(u"select * from NM_PESUN where 1=0"_s);
    workers.Open();
    const framework::FilterClause filter = framework::FilterClause::parse(filterClause, workers);
    workers.Close();

    framework::BoundSql conditions{u" where COD_EMPR = :P_COD_EMPR"_s,
                                   {{u"P_COD_EMPR"_s, kit::FieldType::SmallInt, company}}};
    conditions.append(filter.toSql(u"P_HPV"_s));
    workers.SetCommandText(u"select * from NM_PESUN"_s + conditions.text +
                           u" order by COD_EMPL, NRO_CONT"_s);
    conditions.bindTo(workers);
    workers.Open();
    return DataTable::of(std::move(dataSet));
}

}  // namespace tregistro
