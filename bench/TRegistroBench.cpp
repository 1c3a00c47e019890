#include "TRegistroBench.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "appserver/ServerError.h"
#include "kit/SDCOMConnection.h"
#include "tregistro/TRegistroExport.h"

using namespace Qt::StringLiterals;

double timeTRegistroExport(kit::SDCOMConnection& connection, kit::SClientDataSet& workers,
                           int company) {
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    const tregistro::ExportData data = tregistro::ExportData::load(
        connection.AppServer(), company, tregistro::DataTable::fromDataSet(workers));
    tregistro::ExportSettings settings;
    settings.writePassing = true;
    const tregistro::ExportResult result =
        tregistro::TRegistroExport(data, settings).run(folder.path());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (result.files.isEmpty())
        throw appserver::ServerError(u"La exportación T-Registro no escribió ningún archivo"_s);
    return seconds;
}
