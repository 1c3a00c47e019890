#pragma once

#include <QDate>
#include <QString>
#include <deque>
#include <vector>

#include "Field.h"

namespace tregistro {

// One of the registry's import files: its fields in order and the records it holds.
struct Structure {
    int number = 0;
    QString title;      // "Datos personales"
    QString extension;  // ".ide"; empty for the dependants' file
    std::vector<Field> fields;
    // The records of the file; periods keeps the periods the records point to.
    std::function<std::vector<Subject>(const ExportData&, const ExportSettings&,
                                       std::deque<Period>& periods)>
        records;

    QString fileName(const QString& ruc, const QDate& dependantsDate) const;
    // "4 (.ide)".
    QString label() const;
};

// The structures this export writes; throws TRegistroError for another number.
const Structure& structure(int number);

// The periods of a worker record: the relation's, then one per value each tracked parameter
// held, the history's previous values closed the day before their novelty date.
std::vector<Period> periodsOf(const Subject& worker);

}  // namespace tregistro
