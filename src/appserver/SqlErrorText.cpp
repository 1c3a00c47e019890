#include "appserver/SqlErrorText.h"

using namespace Qt::StringLiterals;

namespace appserver {

QString sqlErrorText(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    const QString detail =
        (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    // SQLSTATE on PostgreSQL; SQLite's own texts (its codes are not specific enough).
    if (code == u"23505"_s || detail.contains(u"UNIQUE constraint failed"_s))
        return u"Ya existe un registro con la misma clave (%1)"_s.arg(detail);
    if (code == u"23502"_s || detail.contains(u"NOT NULL constraint failed"_s))
        return u"Falta un valor obligatorio (%1)"_s.arg(detail);
    if (code == u"25006"_s || detail.contains(u"attempt to write a readonly database"_s))
        return u"La consulta intentó modificar datos y fue rechazada (%1)"_s.arg(detail);
    if (code == u"42501"_s)
        return u"El usuario no tiene permiso para esta operación (%1)"_s.arg(detail);
    return u"Error de la base de datos: %1"_s.arg(detail);
}

}  // namespace appserver
