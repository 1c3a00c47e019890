#include "appserver/ScopedTransaction.h"

#include <QSqlError>

#include "appserver/ServerError.h"
#include "appserver/SqlErrorText.h"

using namespace Qt::StringLiterals;

namespace appserver {

ScopedTransaction::ScopedTransaction(QSqlDatabase& db) : m_db(db) {
    if (!m_db.transaction())
        throw ServerError(
            u"No se pudo iniciar la transacción: %1"_s.arg(sqlErrorText(m_db.lastError())));
}

ScopedTransaction::~ScopedTransaction() {
    if (m_open) m_db.rollback();
}

void ScopedTransaction::commit() {
    if (!m_db.commit()) {
        const QString reason = sqlErrorText(m_db.lastError());
        m_db.rollback();
        m_open = false;
        throw ServerError(u"No se pudo confirmar la transacción: %1"_s.arg(reason));
    }
    m_open = false;
}

}  // namespace appserver
