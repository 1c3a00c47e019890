#include "EngineRead.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArray>
#include <memory>

#include "BenchDatabase.h"
#include "appserver/ServerError.h"

using namespace Qt::StringLiterals;

namespace {

EngineReadResult readSqlite(const BenchDatabase& db, const QString& sql, int company) {
    sqlite3* handle = nullptr;
    const QByteArray path = db.sqlitePath().toUtf8();
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        throw appserver::ServerError(u"No se pudo abrir %1"_s.arg(db.sqlitePath()));
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(handle, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw appserver::ServerError(QString::fromUtf8(sqlite3_errmsg(handle)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalizer(statement,
                                                                          sqlite3_finalize);
    sqlite3_bind_int(statement, 1, company);
    EngineReadResult result;
    const int columns = sqlite3_column_count(statement);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_text(statement, c))
                result.textBytes += sqlite3_column_bytes(statement, c);
        }
        ++result.rows;
    }
    if (step != SQLITE_DONE)
        throw appserver::ServerError(QString::fromUtf8(sqlite3_errmsg(handle)));
    return result;
}

EngineReadResult readPostgres(const BenchDatabase& db, const QString& sql, int company) {
    const QByteArray host = db.server().host.toUtf8();
    const QByteArray port = QByteArray::number(db.server().port);
    const QByteArray name = db.databaseName().toUtf8();
    const QByteArray user = db.user().toUtf8();
    const QByteArray password = db.password().toUtf8();
    const char* keywords[] = {"host", "port", "dbname", "user", "password", "client_encoding",
                              nullptr};
    const char* values[] = {host.constData(), port.constData(),     name.constData(),
                            user.constData(), password.constData(), "UTF8",
                            nullptr};
    const std::unique_ptr<PGconn, void (*)(PGconn*)> connection(
        PQconnectdbParams(keywords, values, 0), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw appserver::ServerError(QString::fromUtf8(PQerrorMessage(connection.get())));

    // The provider's placeholders are "?"; libpq numbers them.
    QByteArray text = sql.toUtf8();
    text.replace('?', "$1");
    const QByteArray companyText = QByteArray::number(company);
    const char* parameters[] = {companyText.constData()};
    const std::unique_ptr<PGresult, void (*)(PGresult*)> answer(
        PQexecParams(connection.get(), text.constData(), 1, nullptr, parameters, nullptr, nullptr,
                     0),
        PQclear);
    if (PQresultStatus(answer.get()) != PGRES_TUPLES_OK)
        throw appserver::ServerError(QString::fromUtf8(PQerrorMessage(connection.get())));
    EngineReadResult result;
    result.rows = PQntuples(answer.get());
    const int columns = PQnfields(answer.get());
    for (int r = 0; r < result.rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!PQgetisnull(answer.get(), r, c) && PQgetvalue(answer.get(), r, c))
                result.textBytes += PQgetlength(answer.get(), r, c);
        }
    }
    return result;
}

}  // namespace

EngineReadResult readWithEngine(const BenchDatabase& db, const QString& sql, int company) {
    return db.engine() == appserver::Engine::Sqlite ? readSqlite(db, sql, company)
                                                    : readPostgres(db, sql, company);
}
