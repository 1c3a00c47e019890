#pragma once

#include <QCommandLineOption>

class QCommandLineParser;
class QCoreApplication;

namespace tools {

// Qt's Spanish catalog has no text for the parser's own help option, so the tools bring theirs;
// the caller shows the help when it is set.
QCommandLineOption addHelpOption(QCommandLineParser& parser);

// The parser's texts (usage, unknown options) from Qt's Spanish catalog, which a core application
// does not load by itself.
void loadQtSpanish(QCoreApplication& application);

}  // namespace tools
