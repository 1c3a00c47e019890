#pragma once

#include <QString>

#include "appserver/Engine.h"

namespace appserver {

// A connection URL: "sqlite:PATH" or "postgresql://HOST:PORT/DB".
struct DatabaseUrl {
    Engine engine = Engine::Sqlite;
    QString path;  // SQLite file
    QString host;
    int port = 5432;
    QString database;

    static DatabaseUrl parse(const QString& url);  // throws ServerError
    static QString sqlite(const QString& path);
    static QString postgres(const QString& host, int port, const QString& database);
};

}  // namespace appserver
