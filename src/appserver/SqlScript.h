#pragma once

#include <QString>
#include <QStringList>

namespace appserver {

// The statements of a SQL script, split at the semicolons that end them (not those inside
// literals or comments); comment-only pieces are dropped.
QStringList splitSqlScript(const QString& script);

}  // namespace appserver
