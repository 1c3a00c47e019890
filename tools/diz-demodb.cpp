// Creates the embedded demo database on first run and tells where it is and what it holds.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "CommandLine.h"
#include "DemoDatabase.h"
#include "appserver/ServerError.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tools::loadQtSpanish(app);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Crea la base de datos de demostración la primera vez y muestra dónde está y qué contiene."_s);
    const QCommandLineOption help = tools::addHelpOption(parser);
    parser.addPositionalArgument(
        u"archivo"_s, u"Archivo SQLite (por omisión %1)"_s.arg(tools::DemoDatabase::defaultPath()));
    parser.process(app);
    if (parser.isSet(help)) parser.showHelp();
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() > 1) {
        std::fputs(parser.helpText().toUtf8().constData(), stderr);
        return 2;
    }

    try {
        const tools::DemoDatabase demo(arguments.isEmpty() ? tools::DemoDatabase::defaultPath()
                                                           : arguments.first());
        const bool created = demo.ensureCreated();
        const QString text = u"Base de datos de demostración %1: %2\n\n"_s.arg(
                                 created ? u"creada"_s : u"existente"_s, demo.path()) +
                             demo.summary().text() +
                             u"\nÁbrala con la dirección sqlite:%1\n"_s.arg(demo.path());
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    } catch (const appserver::ServerError& e) {
        std::fputs((e.message() + u'\n').toUtf8().constData(), stderr);
        if (!e.detail().isEmpty()) std::fputs((e.detail() + u'\n').toUtf8().constData(), stderr);
        return 1;
    }
}
