#include "BenchDatabase.h"

#include <QElapsedTimer>

#include "appserver/DatabaseSetup.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/RandomBytes.h"
#include "appserver/ScopedConnection.h"
#include "appserver/ServerError.h"

using namespace Qt::StringLiterals;

BenchDatabase::BenchDatabase(const tools::GeneratorOptions& options)
    : m_user(u"BENCH"_s),
      m_password(appserver::randomAlphanumeric(24)),
      m_company(options.company) {
    if (!m_dir.isValid()) throw appserver::ServerError(u"No se pudo crear la carpeta temporal"_s);
    QElapsedTimer timer;
    timer.start();
    const appserver::DatabaseSetup setup;
    setup.createSqlite(path(), appserver::DatabaseSetup::Content::DemoData);
    setup.addSqliteUser(path(), {m_user, u"PRUEBAS DE RENDIMIENTO"_s, m_password, {}, 1000});
    tools::GeneratorOptions generate = options;
    generate.grantUser = m_user;
    appserver::ScopedConnection connection(appserver::DatabaseUrl::parse(url()), {}, {});
    tools::LargeDatabaseGenerator(connection.db()).generate(generate);
    m_seconds = double(timer.elapsed()) / 1000.0;
}

QString BenchDatabase::url() const { return appserver::DatabaseUrl::sqlite(path()); }
