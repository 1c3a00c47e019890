// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDate>
#include <QString>

#include "ExportData.h"
#include "ExportSettings.h"

namespace tregistro {

// Who a worker record is for the registry.
enum class Category { Worker = 1, ThirdParty = 4, Trainee = 5 };

// One period of structure 11: of the relation (type 1) or of a tracked parameter (2 to 5).
struct Period {
    int type = 1;
    QDate start;
    QDate end;
    QString code;
};

// What one line of a structure is written from: a worker record, and for the dependants'
// file one of its dependants, for the periods one of its periods.
struct Subject {
    const ExportData* data = nullptr;
    const ExportSettings* settings = nullptr;
    int worker = -1;
    int dependant = -1;
    const Period* period = nullptr;
    // Every worker record of the person (rows of workers), when the line is one of several.
    const QVector<int>* records = nullptr;
    // The rows the worker record refers to, looked up once.
    int employeeRow = -1;
    int familyRow = -1;
    // Whether address 1 and 2 are given, worked out on first use (-1 not yet).
    mutable int addressGiven[2] = {-1, -1};
    // What most fields of a record ask again, worked out on first use for the worker and
    // employee rows it was worked out for: a copy given another row works it out again.
    struct Known {
        int categoryFor = -1;
        Category category = Category::Worker;
        int workerTypeFor = -1;
        int workerType = 0;
        int documentFor = -1;
        int documentEmployee = -1;
        QString documentType;
        QString documentNumber;
        int relationFor = -1;
        Period relation;
        int labelFor = -1;
        int labelDependant = -1;
        QString label;
        int minorFor = -1;  // of the dependant
        bool minor = false;
    };
    mutable Known known;

    static Subject of(const ExportData& data, const ExportSettings& settings, int worker);
    Subject withDependant(int row) const;

    Cell worker_(const ColumnName& column) const { return data->workers.cell(worker, column); }
    Cell employee(const ColumnName& column) const {
        return data->employees.cell(employeeRow, column);
    }
    Cell dependant_(const ColumnName& column) const {
        return data->dependants.cell(dependant, column);
    }
    Cell family(const ColumnName& column) const { return data->family.cell(familyRow, column); }
    // A column of the worker's record, or of the dependant's when the line is for one.
    Cell addressValue(const ColumnName& column) const {
        return dependant >= 0 ? dependant_(column) : worker_(column);
    }

    Category category() const;
    int workerType() const;  // TIP_TRAB
    const QString& documentType() const;
    const QString& documentNumber() const;
    // "DNI 45862824 SÁNCHEZ MENDOZA, KATHERINE (contrato 2018-145)", and the dependant.
    QString label() const;

private:
    void knowDocument() const;
};

// Texts of stored values as the registry writes them.
QString plainText(const Cell& value);              // numbers without decimals, dates dd/mm/aaaa
QString digitsCode(const Cell& value, int width);  // numbers zero-padded to width
QString flagText(const Cell& value);               // "S" 1, "N" 0
QString dateText(const QDate& date);
QDate parseDate(const QString& text);  // dd/mm/aaaa; invalid for anything else
QString sexText(const Cell& value);    // "M" 1, "F" 2
// A surname column holds both surnames: the first word (with its particles, "DE LA") and the
// rest.
QString firstSurname(const QString& surnames);
QString secondSurname(const QString& surnames);

}  // namespace tregistro
