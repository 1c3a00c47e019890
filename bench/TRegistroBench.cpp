// SPDX-License-Identifier: Apache-2.0
#include "TRegistroBench.h"

#include <malloc.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "TRegistroLimit.h"
#include "appserver/ServerError.h"
#include "appserver/Session.h"
#include "kit/SClientDataSet.h"
#include "kit/SDCOMConnection.h"
#include "kit/SField.h"
#include "tregistro/Subject.h"
#include "tregistro/TRegistroExport.h"

using namespace Qt::StringLiterals;

namespace {

qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The most heap a run holds at once beyond what was held before it, sampled every
// millisecond: the resident size would hide a run that reuses pages an earlier one freed.
qint64 peakBytes(const std::function<void()>& run) {
    const qint64 before = heapInUse();
    std::atomic<bool> done{false};
    std::atomic<qint64> peak{before};
    std::thread sampler([&] {
        while (!done) {
            const qint64 now = heapInUse();
            if (now > peak) peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    run();
    done = true;
    sampler.join();
    return std::max<qint64>(0, std::max(peak.load(), heapInUse()) - before);
}

double seconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

tregistro::ExportSettings settingsOfBench() {
    tregistro::ExportSettings settings;
    settings.writePassing = true;
    return settings;
}

tregistro::ExportResult exportInto(kit::SDCOMConnection& connection, kit::SClientDataSet& workers,
                                   int company, const QString& folder) {
    const tregistro::ExportData data = tregistro::ExportData::load(
        connection.AppServer(), company, tregistro::DataTable::viewOf(workers));
    tregistro::ExportResult result =
        tregistro::TRegistroExport(data, settingsOfBench()).run(folder);
    if (result.files.isEmpty())
        throw appserver::ServerError(u"La exportación T-Registro no escribió ningún archivo"_s);
    return result;
}

// Which people and dependants the export left out, by their keys: the check's verdict, which
// the plain loop is granted, found through the labels the export gives its records.
TRegistroVerdict verdictOf(kit::SDCOMConnection& connection, kit::SClientDataSet& workers,
                           int company, const tregistro::ExportResult& result) {
    QSet<QString> people;
    QSet<QString> dependants;
    for (const tregistro::LeftOut& left : result.leftOut)
        (left.worker.contains(u" - derechohabiente "_s) ? dependants : people).insert(left.worker);
    const tregistro::ExportData data = tregistro::ExportData::load(
        connection.AppServer(), company, tregistro::DataTable::viewOf(workers));
    const tregistro::ExportSettings settings = settingsOfBench();
    const int employee = data.workers.column(u"COD_EMPL"_s);
    const int contract = data.dependants.column(u"NRO_CONT"_s);
    const int member = data.dependants.column(u"COD_FAMI"_s);
    TRegistroVerdict verdict;
    for (int row = 0; row < data.workers.rowCount(); ++row) {
        const tregistro::Subject record = tregistro::Subject::of(data, settings, row);
        const qint64 id = qRound64(data.workers.cell(row, employee).toDouble());
        if (people.contains(record.label())) verdict.people.push_back(id);
        for (int dependant : data.dependantsOf(row))
            if (dependants.contains(record.withDependant(dependant).label()))
                verdict.dependants.emplace_back(
                    id, data.dependants.cell(dependant, contract).toString(),
                    qRound64(data.dependants.cell(dependant, member).toDouble()));
    }
    std::sort(verdict.people.begin(), verdict.people.end());
    std::sort(verdict.dependants.begin(), verdict.dependants.end());
    if (verdict.people.size() + verdict.dependants.size() != std::size_t(result.leftOut.size()))
        throw appserver::ServerError(
            u"No se encontraron todos los registros que la exportación T-Registro dejó fuera"_s);
    return verdict;
}

using Files = std::vector<std::pair<QString, QByteArray>>;

Files filesIn(const QString& folder) {
    Files files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw appserver::ServerError(u"No se puede leer %1"_s.arg(file.fileName()));
        files.emplace_back(name, file.readAll());
    }
    return files;
}

}  // namespace

TRegistroFigures measureTRegistroExport(kit::SDCOMConnection& connection,
                                        kit::SClientDataSet& workers, int company, int repeats) {
    TRegistroFigures figures;
    std::vector<double> exports;
    std::vector<double> limits;
    Files made;
    TRegistroVerdict verdict;
    for (int i = 0; i < repeats; ++i) {
        QTemporaryDir folder;
        tregistro::ExportResult result;
        exports.push_back(
            seconds([&] { result = exportInto(connection, workers, company, folder.path()); }));
        if (i == 0) {
            made = filesIn(folder.path());
            verdict = verdictOf(connection, workers, company, result);
        }
    }
    const tregistro::ExportSettings settings = settingsOfBench();
    const auto plainLoop = [&](const QString& folder) {
        writePlainTRegistro(connection.AppServer(), workers, company, settings, verdict, folder);
    };
    for (int i = 0; i < repeats; ++i) {
        QTemporaryDir folder;
        limits.push_back(seconds([&] { plainLoop(folder.path()); }));
        // The loop is a yardstick only if it writes what the export does.
        if (i == 0 && filesIn(folder.path()) != made)
            throw appserver::ServerError(
                u"El bucle de la exportación T-Registro no escribe lo mismo"_s);
    }
    figures.exportS = median(exports);
    figures.limitS = median(limits);
    {
        QTemporaryDir folder;
        figures.exportPeakBytes =
            peakBytes([&] { exportInto(connection, workers, company, folder.path()); });
    }
    {
        QTemporaryDir folder;
        figures.limitPeakBytes = peakBytes([&] { plainLoop(folder.path()); });
    }
    return figures;
}
