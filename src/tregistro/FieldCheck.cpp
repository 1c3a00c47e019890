// SPDX-License-Identifier: Apache-2.0
#include "FieldCheck.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tregistro {
namespace {

bool allDigits(const QString& value) {
    for (QChar c : value)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString dateProblem(const QString& value) {
    return parseDate(value).isValid() ? QString()
                                      : u"No es una fecha válida: se escribe dd/mm/aaaa"_s;
}

}  // namespace

FieldCheck::FieldCheck(const CodeTables& codes, Encoding encoding)
    : m_codes(codes), m_encoding(encoding) {
    for (char16_t c = 0; c < m_latinEncodable.size(); ++c)
        m_latinEncodable[c] = c < 0x80 || encodableByEncoder(c);
}

int FieldCheck::rucCheckDigit(const QString& firstTen) {
    static const int weights[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (firstTen.at(i).unicode() - u'0') * weights[i];
    const int digit = 11 - sum % 11;
    return digit == 10 ? 0 : digit == 11 ? 1 : digit;
}

QString FieldCheck::rucProblem(const QString& ruc) {
    if (ruc.size() != 11 || !allDigits(ruc)) return u"El RUC debe tener 11 dígitos"_s;
    static const QStringList prefixes{u"10"_s, u"15"_s, u"16"_s, u"17"_s, u"20"_s};
    if (!prefixes.contains(ruc.left(2))) return u"Un RUC empieza por 10, 15, 16, 17 o 20"_s;
    const int digit = rucCheckDigit(ruc.left(10));
    if (ruc.at(10).unicode() - u'0' != digit)
        return u"El dígito verificador del RUC no corresponde: debería ser %1"_s.arg(digit);
    return {};
}

bool FieldCheck::encodableByEncoder(QChar character) const {
    if (m_encoding == Encoding::Utf8) return true;
    QStringEncoder encoder(encodingName(m_encoding).toLatin1().constData());
    const QByteArray bytes = encoder.encode(QString(character));
    return !encoder.hasError() && !bytes.isEmpty();
}

bool FieldCheck::encodable(QChar character) const {
    if (character.unicode() < m_latinEncodable.size()) return m_latinEncodable[character.unicode()];
    const auto known = m_encodable.constFind(character.unicode());
    if (known != m_encodable.cend()) return *known;
    const bool ok = encodableByEncoder(character);
    m_encodable.insert(character.unicode(), ok);
    return ok;
}

FieldCheck::Table& FieldCheck::tableOf(const Field& field) const {
    if (field.ordinal < 0) {
        m_outsideRegistry = {true, m_codes.codes(field.table), {}};
        return m_outsideRegistry;
    }
    if (std::size_t(field.ordinal) >= m_tables.size()) m_tables.resize(field.ordinal + 1);
    Table& table = m_tables[std::size_t(field.ordinal)];
    if (!table.known) table = {true, m_codes.codes(field.table), {}};
    return table;
}

QString FieldCheck::problem(const Field& field, const Subject& subject,
                            const QString& value) const {
    if (value.isEmpty()) {
        if (!field.required || !field.required(subject)) return {};
        return field.missing.isEmpty() ? u"Falta el dato, que es obligatorio"_s : field.missing;
    }
    // Records repeat their values: one that passed the field's checks before passes them again,
    // and only the field's own rule, which may ask about the record, is left.
    Table& known = tableOf(field);
    if (!field.tableFor && value == known.passed)
        return field.rule ? field.rule(subject, value) : QString();
    if (value.size() > field.width)
        return u"Tiene %1 caracteres y el campo admite %2"_s.arg(value.size()).arg(field.width);
    for (QChar c : value) {
        if (c.unicode() >= 0x80) {
            if (!encodable(c))
                return u"El carácter «%1» no se puede escribir en %2"_s.arg(
                    c, encodingLabel(m_encoding));
        } else if (c == u'|') {
            return u"Contiene «|», que separa los campos del archivo"_s;
        } else if (c == u'\r' || c == u'\n') {
            return u"Contiene un salto de línea"_s;
        }
    }
    switch (field.kind) {
        case FieldKind::Text:
            break;
        case FieldKind::Digits:
            if (!allDigits(value)) return u"Solo admite dígitos"_s;
            break;
        case FieldKind::Code: {
            const auto refused = [&value](const QString& table) {
                return u"El código «%1» no está en %2"_s.arg(value, CodeTables::title(table));
            };
            if (field.tableFor) {
                const QString table = field.tableFor(subject);
                auto chosen =
                    std::find_if(known.chosen.begin(), known.chosen.end(),
                                 [&table](const Table::Chosen& c) { return c.table == table; });
                if (chosen == known.chosen.end())
                    chosen =
                        known.chosen.insert(known.chosen.end(), {table, m_codes.codes(table), {}});
                if (value != chosen->found) {
                    if (!chosen->codes || !chosen->codes->contains(value)) return refused(table);
                    chosen->found = value;
                }
                break;
            }
            if (!known.codes || !known.codes->contains(value)) return refused(field.table);
            break;
        }
        case FieldKind::Date:
            if (const QString problem = dateProblem(value); !problem.isEmpty()) return problem;
            break;
        case FieldKind::Ruc:
            if (const QString problem = rucProblem(value); !problem.isEmpty()) return problem;
            break;
        case FieldKind::Email: {
            static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
            if (!pattern.match(value).hasMatch()) return u"No es una dirección de correo válida"_s;
            break;
        }
    }
    if (!field.tableFor) known.passed = value;
    return field.rule ? field.rule(subject, value) : QString();
}

}  // namespace tregistro
