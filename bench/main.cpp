// Timings of the dataset kit on a generated database: opening the worker records against a
// raw read of the same rows, and indexed Locate against a linear scan. Prints; asserts nothing.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchDatabase.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/ScopedConnection.h"
#include "appserver/ServerError.h"
#include "kit/SClientDataSet.h"
#include "kit/SDCOMConnection.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRepeats = 3;

void print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Best of a few runs, in seconds: the least disturbed by the rest of the machine.
double bestOf(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

void benchOpen(const BenchDatabase& db, kit::SDCOMConnection& connection) {
    int datasetRows = 0;
    const double open = bestOf([&] {
        kit::SClientDataSet workers;
        workers.SetRemoteServer(&connection);
        workers.SetProviderName(u"DtsPNmPesun"_s);
        workers.Open();
        datasetRows = workers.RecordCount();
    });

    appserver::ScopedConnection raw(appserver::DatabaseUrl::parse(db.url()), {}, {});
    int rawRows = 0;
    const double read = bestOf([&] {
        QSqlQuery query(raw.db());
        query.setForwardOnly(true);
        query.prepare(u"SELECT * FROM NM_PESUN WHERE COD_EMPR = ?"_s);
        query.addBindValue(db.company());
        if (!query.exec()) throw appserver::ServerError(u"No se pudo leer NM_PESUN"_s);
        const int columns = query.record().count();
        std::vector<std::vector<QVariant>> rows;
        while (query.next()) {
            std::vector<QVariant> row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) row[static_cast<size_t>(c)] = query.value(c);
            rows.push_back(std::move(row));
        }
        rawRows = static_cast<int>(rows.size());
    });

    print(u"Apertura de DtsPNmPesun (%1 filas) en SClientDataSet: %2 s\n"_s.arg(datasetRows)
              .arg(open, 0, 'f', 3));
    print(u"Lectura de las mismas filas con QSqlQuery de solo avance (%1 filas): %2 s\n"_s
              .arg(rawRows)
              .arg(read, 0, 'f', 3));
    print(u"Relación apertura / lectura: %1x (objetivo: 1,5x o menos)\n\n"_s.arg(open / read, 0,
                                                                                 'f', 2));
}

void benchLocate(const BenchDatabase& db, kit::SDCOMConnection& connection, int lookups,
                 int scans) {
    kit::SClientDataSet parties;
    parties.SetRemoteServer(&connection);
    parties.SetProviderName(u"SPrvdrGnTerce"_s);
    parties.Params()
        .CreateParam(u"P_COD_EMPR"_s, kit::FieldType::SmallInt)
        .SetAsSmallInt(db.company());
    parties.Open();
    const int rows = parties.RecordCount();
    if (rows == 0) throw appserver::ServerError(u"El catálogo de terceros está vacío"_s);

    std::vector<QVariant> keys;
    keys.reserve(static_cast<size_t>(rows));
    const kit::SField& key = *parties.FieldByName(u"COD_TERC"_s);
    for (int row = 0; row < rows; ++row) keys.push_back(parties.ValueAt(row, key));
    QRandomGenerator random(42);
    std::vector<QVariant> wanted(static_cast<size_t>(lookups));
    for (QVariant& value : wanted) value = keys.at(random.bounded(static_cast<quint32>(rows)));

    // The first indexed call builds the index: it is part of the figure.
    int found = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QVariant& value : wanted) found += parties.Locate(u"COD_TERC"_s, value) ? 1 : 0;
    const double indexed = double(timer.nsecsElapsed()) / 1e9;

    // A case-insensitive search takes the kit's scanning path; on a number it finds the same rows.
    // A million scans would take minutes, so a sample is timed and its cost per call compared.
    int scanned = 0;
    timer.restart();
    for (int i = 0; i < scans; ++i)
        scanned += parties.Locate(u"COD_TERC"_s, wanted.at(static_cast<size_t>(i)),
                                  kit::TLocateOption::loCaseInsensitive)
                       ? 1
                       : 0;
    const double scan = double(timer.nsecsElapsed()) / 1e9;

    const double perIndexed = indexed / lookups;
    const double perScan = scan / scans;
    print(u"Locate en un catálogo de %1 filas (SPrvdrGnTerce, COD_TERC):\n"_s.arg(rows));
    print(u"  con índice: %1 llamadas en %2 s (%3 µs por llamada, %4 encontradas)\n"_s.arg(lookups)
              .arg(indexed, 0, 'f', 3)
              .arg(perIndexed * 1e6, 0, 'f', 3)
              .arg(found));
    print(
        u"  recorrido lineal: %1 llamadas en %2 s (%3 µs por llamada, %4 encontradas); "
        "un millón tardaría unos %5 s\n"_s.arg(scans)
            .arg(scan, 0, 'f', 3)
            .arg(perScan * 1e6, 0, 'f', 1)
            .arg(scanned)
            .arg(perScan * 1e6, 0, 'f', 0));
    print(u"Relación recorrido / índice por llamada: %1x (objetivo: 100x o más)\n"_s.arg(
        perScan / perIndexed, 0, 'f', 0));
}

int positive(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value <= 0)
        throw appserver::ServerError(
            u"El valor de --%1 debe ser un entero positivo"_s.arg(option.names().first()));
    return value;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Mide el kit de datos sobre una base de datos generada."_s);
    parser.addHelpOption();
    const QCommandLineOption workers(u"trabajadores"_s, u"Registros SUNAT de la base generada."_s,
                                     u"n"_s, u"50000"_s);
    const QCommandLineOption catalog(u"catalogo"_s, u"Filas del catálogo de terceros."_s, u"n"_s,
                                     u"20000"_s);
    const QCommandLineOption lookups(u"busquedas"_s, u"Llamadas a Locate con índice."_s, u"n"_s,
                                     u"1000000"_s);
    const QCommandLineOption scans(u"recorridos"_s, u"Llamadas a Locate por recorrido lineal."_s,
                                   u"n"_s, u"300"_s);
    parser.addOptions({workers, catalog, lookups, scans});
    parser.process(app);

    try {
        tools::GeneratorOptions options;
        options.workers = positive(parser, workers);
        options.catalogRows = positive(parser, catalog);
        const BenchDatabase db(options);
        print(u"Base generada en %1 s: %2 trabajadores, %3 terceros.\n\n"_s
                  .arg(db.secondsToBuild(), 0, 'f', 1)
                  .arg(options.workers)
                  .arg(options.catalogRows));

        kit::SDCOMConnection connection;
        connection.Open(db.url(), db.user(), db.password());
        benchOpen(db, connection);
        benchLocate(db, connection, positive(parser, lookups),
                    std::min(positive(parser, scans), positive(parser, lookups)));
        return 0;
    } catch (const std::exception& e) {
        std::fputs(e.what(), stderr);
        std::fputs("\n", stderr);
        return 1;
    }
}
