// SPDX-License-Identifier: Apache-2.0
#include "TRegistroExport.h"

#include <QDir>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <memory>
#include <tuple>

#include "FieldCheck.h"
#include "Structure.h"
#include "TRegistroError.h"
#include "files/CsvCell.h"
#include "files/PrivateFile.h"

using namespace Qt::StringLiterals;

namespace tregistro {
namespace {

// Progress is told about a thousand times, however many people there are.
constexpr qint64 kProgressCalls = 1000;
// The lines that passed are written to their file in blocks of about this many bytes.
constexpr qsizetype kWriteBlock = 64 * 1024;

QString csvCell(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')) return text;
    return u'"' + QString(text).replace(u'"', u"\"\""_s) + u'"';
}

QString fieldText(const Problem& problem) {
    QString text = problem.structure;
    if (problem.field) text += u", campo %1 %2"_s.arg(problem.field).arg(problem.fieldName);
    return text;
}

// The rows of the workers grouped by person, in order of identification: (person, row).
std::vector<std::pair<qint64, int>> rowsByPerson(const DataTable& workers) {
    const int column = workers.column(columns::COD_EMPL);
    std::vector<std::pair<qint64, int>> rows(workers.rowCount());
    for (int row = 0; row < workers.rowCount(); ++row)
        rows[row] = {qRound64(workers.cell(row, column).toDouble()), row};
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
}

// The record a person's own lines come from: the open relation, else the latest; of several,
// the one that started last.
int currentRecord(const ExportData& data, const ExportSettings& settings,
                  const QVector<int>& rows) {
    if (rows.size() == 1) return rows.first();
    int best = rows.first();
    Period bestRelation = relationOf(Subject::of(data, settings, best));
    const int contract = data.workers.column(columns::NRO_CONT);
    for (int row : rows) {
        const Period relation = relationOf(Subject::of(data, settings, row));
        const auto rank = [&](const Period& p, int r) {
            return std::make_tuple(!p.end.isValid(), p.end.isValid() ? p.end : p.start, p.start,
                                   data.workers.cell(r, contract).toString());
        };
        if (rank(relation, row) > rank(bestRelation, best)) {
            best = row;
            bestRelation = relation;
        }
    }
    return best;
}

// One structure's file while the export makes it.
struct Output {
    const Structure* structure = nullptr;
    QString label;  // the structure's, shared by its problems
    std::unique_ptr<files::PrivateFile> file;
    int records = 0;
    bool made = false;  // a line was made, written or not
    // The lines not yet written, in the file's character set: those of the people who passed,
    // then, from personStart, those of the person in hand.
    QByteArray pending;
    qsizetype personStart = 0;
    int personRecords = 0;
    bool personHasLines = false;  // the person in hand has a line here, written or not
};

// The walk over the people: each person's lines made and checked together, then written or
// left out together.
class Walk {
public:
    Walk(const ExportData& data, const ExportSettings& settings, ExportResult& result,
         const QString* folder)
        : m_data(data),
          m_settings(settings),
          m_result(result),
          m_check(data.codes, settings.encoding),
          m_folder(folder),
          m_encoder(encodingName(settings.encoding).toLatin1().constData()) {
        for (const Structure& s : structures())
            if (settings.structures.contains(s.number)) m_outputs.push_back({&s, s.label()});
    }

    bool writing() const { return m_folder != nullptr; }

    void person(const QVector<int>& rows) {
        const int current = currentRecord(m_data, m_settings, rows);
        Subject me = Subject::of(m_data, m_settings, current);
        me.records = &rows;
        QString reason;
        std::vector<LeftOut> dependantsLeftOut;
        for (Output& output : m_outputs) output.personHasLines = false;
        // Whether the subject's line passes; made and kept only while it may be written.
        const auto add = [&](Output& output, const Subject& subject, QString& why) {
            output.made = true;
            output.personHasLines = true;
            // Once the person is left out no line of theirs is written: the rest is only checked.
            if (!reason.isEmpty() || !writing()) {
                const bool passes = make(output, subject, nullptr, why);
                if (passes) ++output.personRecords;
                return passes;
            }
            m_line.resize(0);
            if (!make(output, subject, &m_line, why)) return false;
            appendEncoded(output.pending, m_line);
            ++output.personRecords;
            return true;
        };
        for (Output& output : m_outputs) {
            const Structure& s = *output.structure;
            if (s.lines == Structure::Lines::Person) {
                if (!s.holds || s.holds(me)) add(output, me, reason);
            } else if (s.lines == Structure::Lines::Periods) {
                for (int row : rows) {
                    // The current record's, with what its other lines worked out.
                    Subject record = row == current ? me : Subject::of(m_data, m_settings, row);
                    record.records = &rows;
                    for (const Period& period : periodsOf(record)) {
                        record.period = &period;
                        add(output, record, reason);
                    }
                }
            } else {
                for (int row : m_data.dependantsOf(current)) {
                    const Subject dependant = me.withDependant(row);
                    QString why;
                    if (!add(output, dependant, why))
                        dependantsLeftOut.push_back({dependant.label(), output.label, why});
                }
            }
        }
        const bool passes = reason.isEmpty();
        for (Output& output : m_outputs) {
            if (passes) {
                output.records += output.personRecords;
                if (output.pending.size() >= kWriteBlock) write(output);
            } else {
                output.pending.resize(output.personStart);
            }
            output.personStart = output.pending.size();
            output.personRecords = 0;
        }
        if (!passes) {
            QStringList labels;
            for (const Output& output : m_outputs)
                if (output.personHasLines) labels.append(output.label);
            m_result.leftOut.append({me.label(), shared(labels.join(u", "_s)), shared(reason)});
            return;
        }
        for (const LeftOut& left : dependantsLeftOut) m_result.leftOut.append(left);
    }

    // Puts the files in place when the records may be written; without that, or when
    // stopped, the temporary files go and the previous ones stay.
    void finish(bool put) {
        for (const Output& output : m_outputs)
            if (!output.made) m_result.empty.append(output.structure->number);
        if (!put) {
            m_outputs.clear();
            return;
        }
        for (Output& output : m_outputs) {
            if (!output.pending.isEmpty()) write(output);
            if (output.file) output.file->finish();
        }
        for (Output& output : m_outputs) {
            if (!output.file) continue;
            output.file->commit();
            m_result.files.append({output.structure->number, output.file->path(), output.records});
        }
    }

    // Stops writing: nothing will be put in place.
    void stopWriting() {
        m_folder = nullptr;
        for (Output& output : m_outputs) {
            output.file.reset();
            output.pending.clear();
            output.personStart = 0;
        }
    }

private:
    // An equal text given before, so that the many records left out for the same reason
    // share one copy of it.
    QString shared(const QString& text) {
        const auto known = m_texts.constFind(text);
        if (known != m_texts.cend()) return *known;
        m_texts.insert(text);
        return text;
    }

    // Checks the subject's line of the output, and makes it into line unless that is null.
    bool make(const Output& output, const Subject& subject, QString* line, QString& why) {
        const Structure& s = *output.structure;
        bool passes = true;
        for (const Field& field : s.fields) {
            if (field.applies && !field.applies(subject)) {
                if (line) *line += u'|';
                continue;
            }
            const QString value = field.source(subject);
            const QString problem = m_check.problem(field, subject, value);
            if (!problem.isEmpty()) {
                passes = false;
                Problem found{subject.label(), output.label, field.number,
                              field.name,      value,        problem};
                if (why.isEmpty()) why = u"error en "_s + fieldText(found);
                m_result.problems.append(std::move(found));
            } else if (field.warning && !value.isEmpty()) {
                if (const QString warning = field.warning(subject, value); !warning.isEmpty())
                    m_result.problems.append({subject.label(), output.label, field.number,
                                              field.name, value, warning, true});
            }
            if (line) *line += value + u'|';
        }
        if (!line) return passes;
        if (!m_settings.trailingSeparator) line->chop(1);
        *line += m_settings.crlf ? u"\r\n"_s : u"\n"_s;
        return passes;
    }

    // Whether the line's bytes in the character set are its characters' codes, as for most
    // lines: ASCII in all three; Latin-1's letters in Windows-1252 too, which differs from it
    // only between 0x80 and 0x9F.
    bool plainBytes(const QString& line) const {
        if (m_settings.encoding == Encoding::Utf8) return QtPrivate::isAscii(line);
        return std::all_of(line.begin(), line.end(), [](QChar c) {
            return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        });
    }

    void appendEncoded(QByteArray& bytes, const QString& line) {
        if (!plainBytes(line)) {
            bytes += m_encoder.encode(line);
            return;
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + line.size());
        char* out = bytes.data() + at;
        for (QChar c : line) *out++ = char(c.unicode());
    }

    // Writes the lines of the people who passed.
    void write(Output& output) {
        if (!output.file)
            output.file = std::make_unique<files::PrivateFile>(QDir(*m_folder).filePath(
                output.structure->fileName(m_data.ruc, m_settings.fileDate)));
        output.file->write(output.pending);
        output.pending.resize(0);  // its room is kept for the next lines
    }

    const ExportData& m_data;
    const ExportSettings& m_settings;
    ExportResult& m_result;
    const FieldCheck m_check;
    const QString* m_folder;
    QStringEncoder m_encoder;
    std::vector<Output> m_outputs;
    QString m_line;  // the line in hand, its room kept from line to line
    QSet<QString> m_texts;
};

}  // namespace

QString Problem::level() const { return warning ? u"aviso"_s : u"error"_s; }

int ExportResult::errors() const {
    return int(std::count_if(problems.begin(), problems.end(),
                             [](const Problem& p) { return !p.warning; }));
}

QString encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Windows1252:
            return u"windows-1252"_s;
        case Encoding::Latin1:
            return u"ISO-8859-1"_s;
        case Encoding::Utf8:
            return u"UTF-8"_s;
    }
    return {};
}

QString encodingLabel(Encoding encoding) {
    switch (encoding) {
        case Encoding::Windows1252:
            return u"Windows-1252"_s;
        case Encoding::Latin1:
            return u"ISO-8859-1"_s;
        case Encoding::Utf8:
            return u"UTF-8"_s;
    }
    return {};
}

TRegistroExport::TRegistroExport(const ExportData& data, ExportSettings settings)
    : m_data(data), m_settings(std::move(settings)) {}

ExportResult TRegistroExport::validate(const Progress& progress) const {
    return execute(nullptr, progress);
}

ExportResult TRegistroExport::run(const QString& folder, const Progress& progress) const {
    return execute(&folder, progress);
}

ExportResult TRegistroExport::execute(const QString* folder, const Progress& progress) const {
    if (!m_settings.ubigeoInei)
        throw TRegistroError(
            u"El T-Registro lee los códigos UBIGEO del INEI: cargue las divisiones políticas con "
            u"los códigos del INEI (diz-ubigeo sin --reniec) antes de exportar"_s);
    ExportResult result;
    // A wrong company RUC names every file wrongly: nothing is written.
    if (const QString problem = FieldCheck::rucProblem(m_data.ruc); !problem.isEmpty()) {
        result.problems.append({u"Empresa %1"_s.arg(m_data.companyName), u"todas"_s, 0,
                                u"RUC de la empresa (NIT_EMPR)"_s, m_data.ruc, problem});
        folder = nullptr;
    }
    if (folder && !QDir(*folder).exists())
        throw TRegistroError(u"La carpeta %1 no existe"_s.arg(QDir::toNativeSeparators(*folder)));

    const std::vector<std::pair<qint64, int>> rows = rowsByPerson(m_data.workers);
    qint64 total = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].first != rows[i - 1].first) ++total;

    Walk walk(m_data, m_settings, result, folder);
    const qint64 step = std::max<qint64>(1, total / kProgressCalls);
    qint64 done = 0;
    QVector<int> person;
    for (std::size_t i = 0; i < rows.size();) {
        person.clear();
        const qint64 id = rows[i].first;
        while (i < rows.size() && rows[i].first == id) person.append(rows[i++].second);
        walk.person(person);
        // Without "write the records that pass", one error means no file: stop writing.
        if (walk.writing() && !m_settings.writePassing && result.errors() > 0) walk.stopWriting();
        ++done;
        if (progress && done % step == 0 && !progress(done, total)) {
            result.cancelled = true;
            walk.finish(false);
            result.leftOut.clear();
            return result;
        }
    }
    walk.finish(walk.writing());
    if (!walk.writing()) result.leftOut.clear();
    if (progress) progress(total, total);
    return result;
}

void TRegistroExport::writeProblemsCsv(const QString& path, const QVector<Problem>& problems) {
    files::PrivateFile file(path);
    const auto cell = [](const QString& text) { return csvCell(files::neutralizedCell(text)); };
    file.write(u"\uFEFFNivel;Trabajador;Estructura;Campo;Nombre del campo;Valor;Observación\r\n"_s
                   .toUtf8());
    for (const Problem& p : problems)
        file.write((QStringList{p.level(), cell(p.worker), cell(p.structure),
                                p.field ? QString::number(p.field) : QString(), cell(p.fieldName),
                                cell(p.value), cell(p.explanation)}
                        .join(u';') +
                    u"\r\n"_s)
                       .toUtf8());
    file.commit();
}

}  // namespace tregistro
