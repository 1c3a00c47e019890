#include "FilterParameters.h"

#include "ParamSplitter.h"
#include "SessionVariables.h"

void CargarParametrosFiltro() {
    if (TrimHostText(framework::gStParHpv).isEmpty()) return;
    QString clause = framework::gStParHpv;
    auto items = std::make_unique<QStringList>(SepararParametros(clause));
    framework::gSlParams = std::move(items);
    framework::gStParHpv = clause;
}
