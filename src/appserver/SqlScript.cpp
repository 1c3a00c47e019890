#include "appserver/SqlScript.h"

#include "appserver/SqlTokenizer.h"

namespace appserver {

QStringList splitSqlScript(const QString& script) {
    QStringList statements;
    qsizetype begin = -1;  // start of the current statement's first token
    for (const SqlToken& token : SqlTokenizer::tokenize(script)) {
        if (token.kind == SqlToken::Kind::Comment) continue;
        if (token.kind == SqlToken::Kind::Semicolon) {
            if (begin >= 0) statements.append(script.mid(begin, token.begin - begin).trimmed());
            begin = -1;
        } else if (begin < 0) {
            begin = token.begin;
        }
    }
    if (begin >= 0) statements.append(script.mid(begin).trimmed());
    return statements;
}

}  // namespace appserver
