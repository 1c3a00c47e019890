#pragma once

#include <QSqlError>
#include <QString>

namespace appserver {

// A database error as a Spanish message for the user; the engine's own text follows the
// known cases' explanation so nothing is hidden.
QString sqlErrorText(const QSqlError& error);

}  // namespace appserver
