// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <vector>

#include "CodeTables.h"
#include "ExportSettings.h"
#include "Field.h"

namespace tregistro {

// The checks of the registry's validator on one value: presence, width, the characters the
// format and the character set allow, digits, dates, codes, RUC and DNI.
class FieldCheck {
public:
    FieldCheck(const CodeTables& codes, Encoding encoding);

    // The Spanish explanation of what is wrong with the value, or empty.
    QString problem(const Field& field, const Subject& subject, const QString& value) const;

    // Empty when the RUC is valid, else why not.
    static QString rucProblem(const QString& ruc);
    // SUNAT's check digit of the first ten digits.
    static int rucCheckDigit(const QString& firstTen);

private:
    bool encodable(QChar character) const;
    bool encodableByEncoder(QChar character) const;

    const CodeTables& m_codes;
    Encoding m_encoding;
    // Whether each character below U+0100 can be written, worked out once; the others as met.
    std::array<bool, 256> m_latinEncodable{};
    mutable QHash<char16_t, bool> m_encodable;
    // What is kept per field (by its ordinal): the codes of its fixed table, found once, and
    // the value that passed its checks last.
    struct Table {
        bool known = false;
        const QSet<QString>* codes = nullptr;
        QString passed;
        // For a table that depends on the record: each table met, with the code found last.
        struct Chosen {
            QString table;
            const QSet<QString>* codes = nullptr;
            QString found;
        };
        std::vector<Chosen> chosen;
    };
    Table& tableOf(const Field& field) const;
    mutable std::vector<Table> m_tables;
    mutable Table m_outsideRegistry;
};

}  // namespace tregistro
