#pragma once

#include <QSqlDatabase>

#include "appserver/Engine.h"

namespace appserver {

// While it lives, the connection cannot write: a read-only transaction on PostgreSQL,
// PRAGMA query_only on SQLite. A second guard behind the check of the statement's text.
class ReadOnlyScope {
public:
    ReadOnlyScope(QSqlDatabase& db, Engine engine);  // throws ServerError
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

private:
    QSqlDatabase& m_db;
    Engine m_engine;
};

}  // namespace appserver
