// Imports Peru's political divisions from the public UBIGEO CSV files into a database.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "appserver/DatabaseUrl.h"
#include "appserver/ScopedConnection.h"
#include "appserver/ubigeo/UbigeoImport.h"
#include "appserver/ubigeo/UbigeoImportError.h"
#include "tools/CommandLine.h"

using namespace Qt::StringLiterals;

namespace {

void print(FILE* stream, const QString& text) { std::fputs(text.toUtf8().constData(), stream); }

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tools::loadQtSpanish(app);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Importa los departamentos, provincias y distritos del Perú desde los archivos CSV de "
        u"UBIGEO "
        "(ubigeo_distrito.csv, con ubigeo_provincia.csv y ubigeo_departamento.csv en la misma "
        "carpeta) "
        "al catálogo de divisiones políticas GN_DIVIP. Reemplaza las divisiones del Perú en una "
        "sola "
        "transacción; si alguna fila es inválida no importa nada. Para PostgreSQL la contraseña se "
        "toma "
        "de la variable de entorno DIZ_DB_PASSWORD."_s);
    const QCommandLineOption help = tools::addHelpOption(parser);
    const QCommandLineOption reniec(u"reniec"_s,
                                    u"Usa los códigos de RENIEC en lugar de los del INEI."_s);
    const QCommandLineOption user(u"usuario"_s, u"Usuario de PostgreSQL."_s, u"usuario"_s);
    parser.addOption(reniec);
    parser.addOption(user);
    parser.addPositionalArgument(u"base"_s,
                                 u"sqlite:ARCHIVO o postgresql://SERVIDOR:PUERTO/BASE"_s);
    parser.addPositionalArgument(u"distritos"_s, u"Ruta de ubigeo_distrito.csv"_s);
    parser.process(app);
    if (parser.isSet(help)) parser.showHelp();
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2) {
        print(stderr, parser.helpText());
        return 2;
    }

    try {
        const appserver::DatabaseUrl url = appserver::DatabaseUrl::parse(arguments.at(0));
        if (url.engine == appserver::Engine::Sqlite && !QFileInfo::exists(url.path)) {
            print(stderr, u"No existe la base de datos %1\n"_s.arg(url.path));
            return 1;
        }
        appserver::ScopedConnection connection(url, parser.value(user),
                                               qEnvironmentVariable("DIZ_DB_PASSWORD"));
        appserver::UbigeoImport import(connection.db(), parser.isSet(reniec)
                                                            ? appserver::UbigeoCodes::Reniec
                                                            : appserver::UbigeoCodes::Inei);
        const appserver::UbigeoImportSummary summary = import.importFrom(arguments.at(1));
        for (const QString& note : summary.notes) print(stdout, u"Aviso: %1\n"_s.arg(note));
        print(stdout, u"Importados: %1 departamentos, %2 provincias, %3 distritos (códigos %4).\n"_s
                          .arg(summary.departments)
                          .arg(summary.provinces)
                          .arg(summary.districts)
                          .arg(parser.isSet(reniec) ? u"RENIEC"_s : u"INEI"_s));
        return 0;
    } catch (const appserver::UbigeoImportError& e) {
        print(stderr, u"No se importó ninguna división política.\n"_s);
        for (const appserver::UbigeoProblem& p : e.problems())
            print(stderr, u"%1, línea %2: %3\n"_s.arg(p.file).arg(p.line).arg(p.message));
        return 1;
    } catch (const appserver::ServerError& e) {
        print(stderr, e.message() + u'\n');
        if (!e.detail().isEmpty()) print(stderr, e.detail() + u'\n');
        return 1;
    } catch (const std::exception& e) {
        print(stderr, u"No se importó ninguna división política: %1\n"_s.arg(
                          QString::fromLocal8Bit(e.what())));
        return 1;
    }
}
