#pragma once

#include <QString>
#include <QVector>
#include <functional>

#include "ExportData.h"
#include "ExportSettings.h"

namespace tregistro {

// A value the registry's validator would refuse.
struct Problem {
    QString worker;     // who the record is for
    QString structure;  // "5 (.tra)"
    int field = 0;
    QString fieldName;
    QString value;
    QString explanation;
};

struct WrittenFile {
    int structure = 0;
    QString path;
    int records = 0;
};

// A record not written because it has errors.
struct LeftOut {
    QString worker;
    QString structure;
};

struct ExportResult {
    QVector<Problem> problems;
    QVector<WrittenFile> files;
    QVector<LeftOut> leftOut;
    bool cancelled = false;
    // Structures that had no record at all (no trainees, nobody posted to us).
    QList<int> empty;
};

// Checks the records of the chosen structures as the registry's validator would, and writes
// them into a folder. Files are written under a temporary name and renamed only once all of
// them are complete, so an interrupted export leaves none behind.
class TRegistroExport {
public:
    // Told of the work done; returning false stops it.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    TRegistroExport(const ExportData& data, ExportSettings settings);

    ExportResult validate(const Progress& progress = {}) const;
    // Writes when the check finds no error, or, with writePassing, the records that pass.
    ExportResult run(const QString& folder, const Progress& progress = {}) const;

    // The text of one record, separators and line end included.
    QString line(const QStringList& values) const;

    // The problems as a CSV file (UTF-8, ";" between columns).
    static void writeProblemsCsv(const QString& path, const QVector<Problem>& problems);

private:
    ExportResult execute(const QString* folder, const Progress& progress) const;

    const ExportData& m_data;
    ExportSettings m_settings;
};

}  // namespace tregistro
