#include "LookupBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include "BenchDatabase.h"
#include "EngineRead.h"
#include "appserver/ServerError.h"
#include "capture/DLLUFORM.h"
#include "kit/widgets/DialogRunner.h"
#include "kit/widgets/TVPField.h"
#include "kit/widgets/TVelmarDBgrid.h"
#include "kit/widgets/TVrCmbCodigo.h"

using namespace Qt::StringLiterals;

namespace {

const QString kStatement = u"SELECT COD_TERC, NOM_TERC, APE_TERC FROM GN_TERCE WHERE COD_EMPR = "_s;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

template <typename Child>
Child& child(QDialog& dialog, const QString& name) {
    auto* found = dialog.findChild<Child*>(name);
    if (!found) throw appserver::ServerError(u"El diálogo no tiene %1"_s.arg(name));
    return *found;
}

}  // namespace

LookupFigures measureLookup(const BenchDatabase& db, kit::SDCOMConnection& connection,
                            int repeats) {
    LookupFigures figures;
    std::vector<double> reads;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        figures.rows = readWithEngine(db, kStatement + u'?', db.company()).rows;
        reads.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    figures.queryLimitS = median(reads);

    TCaptura dialog;
    kit::TVPField button;
    button.setObjectName(u"VPFldRucDede"_s);
    button.SetServidor(&connection);
    button.SetTitulo(u" Lista de Valores "_s);
    button.SQL() = {kStatement + QString::number(db.company())};
    button.Titulos() = {u"Tercero"_s, u"Nombres"_s, u"Apellidos"_s};
    button.Variables() = {u"COD_TERC"_s};
    button.Destino() = {u"RUC_DERE"_s};

    std::vector<double> opens;
    std::vector<double> keys;
    int listed = 0;
    QElapsedTimer timer;
    const kit::ScopedDialogHook hook([&](QDialog& shown) {
        shown.show();
        auto& grid = child<kit::TVelmarDBgrid>(shown, u"DBGrid1"_s);
        grid.viewport()->repaint();
        opens.push_back(double(timer.nsecsElapsed()) / 1e9);
        listed = grid.model()->rowCount();

        // The user searches by name for the party in the last row: every key scans the list.
        auto& columns = child<kit::TVrCmbCodigo>(shown, u"CmbCampos"_s);
        columns.setCurrentIndex(1);
        auto& search = child<QLineEdit>(shown, u"edtBusqueda"_s);
        kit::SClientDataSet& rows = child<kit::SClientDataSet>(shown, u"CdsTmp"_s);
        rows.Last();
        const QString name = rows.FieldByName(u"NOM_TERC"_s)->AsString();
        rows.First();
        for (int length = 1; length <= name.size(); ++length) {
            QElapsedTimer key;
            key.start();
            search.setText(name.left(length));
            grid.viewport()->repaint();
            keys.push_back(double(key.nsecsElapsed()) / 1e6);
        }
        shown.hide();
        return int(QDialog::Rejected);
    });
    for (int i = 0; i < repeats; ++i) {
        timer.start();
        dialog.MostrarCapturaCampo(button);
    }
    if (listed != figures.rows)
        throw appserver::ServerError(u"La lista de valores no muestra las filas leídas"_s);
    figures.openS = median(opens);
    figures.searchMs = keys.empty() ? 0 : median(keys);
    return figures;
}
