#include "appserver/ReadOnlyScope.h"

#include <QSqlError>
#include <QSqlQuery>

#include "appserver/ServerError.h"

using namespace Qt::StringLiterals;

namespace appserver {

ReadOnlyScope::ReadOnlyScope(QSqlDatabase& db, Engine engine) : m_db(db), m_engine(engine) {
    if (m_engine == Engine::Sqlite) {
        QSqlQuery pragma(m_db);
        if (!pragma.exec(u"PRAGMA query_only = ON"_s))
            throw ServerError(u"No se pudo proteger la consulta contra escritura: %1"_s.arg(
                pragma.lastError().text()));
        return;
    }
    if (!m_db.transaction())
        throw ServerError(
            u"No se pudo iniciar la transacción de lectura: %1"_s.arg(m_db.lastError().text()));
    QSqlQuery readOnly(m_db);
    if (!readOnly.exec(u"SET TRANSACTION READ ONLY"_s)) {
        const QString reason = readOnly.lastError().text();
        m_db.rollback();
        throw ServerError(u"No se pudo proteger la consulta contra escritura: %1"_s.arg(reason));
    }
}

ReadOnlyScope::~ReadOnlyScope() {
    if (m_engine == Engine::Sqlite) {
        QSqlQuery pragma(m_db);
        pragma.exec(u"PRAGMA query_only = OFF"_s);
    } else {
        m_db.rollback();
    }
}

}  // namespace appserver
