#include <QSqlQuery>

#include "KitFixture.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/ServerError.h"
#include "support/OwnPostgresServer.h"

using namespace Qt::StringLiterals;

namespace {

const QString lostConnection =
    u"Se perdió la conexión con el servidor de base de datos; sus cambios siguen pendientes"_s;

}  // namespace

// A server that goes away and comes back: pending edits wait in the change log, and the next
// open or save after its return reconnects and works.
class OwnServerTest : public ::testing::TestWithParam<appserver::Engine> {};

TEST_P(OwnServerTest, AServerStoppedAndStartedAgainTakesThePendingEditsOnItsReturn) {
    OwnPostgresServer own;
    if (!own.available()) GTEST_SKIP() << own.whyNot().toStdString();
    const QString database = u"diz_reconexion"_s;
    appserver::DatabaseSetup setup;
    setup.createPostgres(own.server(), database, appserver::DatabaseSetup::Content::DemoData);
    const appserver::NewUser clerk{u"TRECON"_s, u"PRUEBA"_s, u"Clave-Reconexion-1"_s, {1}, 1000};
    setup.addPostgresUser(own.server(), database, clerk);
    const QString url =
        appserver::DatabaseUrl::postgres(own.server().host, own.server().port, database);

    kit::SDCOMConnection connection;
    connection.Open(url, clerk.code, clerk.password);
    kit::SClientDataSet workers(nullptr, u"QryNmPesun"_s);
    workers.SetProviderName(u"DtsPNmPesun"_s);
    workers.SetRemoteServer(&connection);
    workers.SetCommandText(u"SELECT * FROM NM_PESUN WHERE COD_EMPR = 1 ORDER BY COD_EMPL"_s);
    workers.SetAutoApply(false);
    workers.Open();
    ASSERT_GT(workers.RecordCount(), 1);
    workers.First();
    const double employee = workers.FieldByName(u"COD_EMPL"_s)->AsFloat();
    workers.Edit();
    workers.FieldByName(u"NUM_CUSS"_s)->SetAsString(u"RECONECTADO"_s);
    workers.Post();

    ASSERT_TRUE(own.stop());
    EXPECT_EQ(errorOf([&] { workers.ApplyUpdates(-1); }), lostConnection);
    EXPECT_EQ(workers.ChangeCount(), 1) << "the edit waits in the change log";
    kit::SClientDataSet other(nullptr, u"QryOtra"_s);
    other.SetProviderName(u"SPrvdrGnPaise"_s);
    other.SetRemoteServer(&connection);
    EXPECT_EQ(errorOf([&] { other.Open(); }), lostConnection);

    ASSERT_TRUE(own.start());
    EXPECT_EQ(workers.ApplyUpdates(-1), 0);
    EXPECT_EQ(workers.ChangeCount(), 0);
    other.Open();
    EXPECT_GT(other.RecordCount(), 0);

    kit::SClientDataSet fresh(nullptr, u"QryFresca"_s);
    fresh.SetProviderName(u"DtsPNmPesun"_s);
    fresh.SetRemoteServer(&connection);
    fresh.SetCommandText(workers.CommandText());
    fresh.Open();
    ASSERT_TRUE(fresh.Locate(u"COD_EMPL"_s, employee));
    EXPECT_EQ(fresh.FieldByName(u"NUM_CUSS"_s)->AsString().trimmed(), u"RECONECTADO"_s);
}

// The backend of a session killed on the server: the next call opens a new one unnoticed,
// and a row another session keeps locked stops a save after the lock timeout.
class BackendTest : public KitFixture {};

TEST_P(BackendTest, AKilledBackendIsReplacedAndALockedRowStopsTheSaveSoon) {
    auto records = workers();
    records->SetAutoApply(false);
    records->Open();
    ASSERT_GT(records->RecordCount(), 0);
    const auto killClerk = [&] {
        return database
            ->value(
                u"SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                u"WHERE usename = ?"_s,
                {database->user()})
            .toInt();
    };
    ASSERT_GE(killClerk(), 1);
    records->Close();
    records->Open();
    EXPECT_GT(records->RecordCount(), 0);

    records->First();
    const double employee = records->FieldByName(u"COD_EMPL"_s)->AsFloat();
    records->Edit();
    records->FieldByName(u"NUM_CUSS"_s)->SetAsString(u"TRAS-CORTE"_s);
    records->Post();
    ASSERT_GE(killClerk(), 1);
    EXPECT_EQ(records->ApplyUpdates(-1), 0);

    // Somebody else holds the row: the save gives up after the lock timeout (5 s by default).
    const auto url = appserver::DatabaseUrl::parse(database->url());
    const auto server = TestDatabase::postgresServer();
    appserver::ScopedConnection holder(url, server->adminUser, server->adminPassword);
    QSqlQuery hold(holder.db());
    ASSERT_TRUE(hold.exec(u"BEGIN"_s));
    ASSERT_TRUE(hold.exec(u"SELECT 1 FROM NM_PESUN WHERE COD_EMPL = %1 FOR UPDATE"_s.arg(
        static_cast<qint64>(employee))));
    records->Edit();
    records->FieldByName(u"NUM_CUSS"_s)->SetAsString(u"BLOQUEADO"_s);
    records->Post();
    EXPECT_THAT(errorOf([&] { records->ApplyUpdates(-1); }).toStdString(),
                ::testing::HasSubstr("Otro usuario tiene bloqueado el registro"));
    EXPECT_EQ(records->ChangeCount(), 1);
    hold.exec(u"ROLLBACK"_s);
    EXPECT_EQ(records->ApplyUpdates(-1), 0);
}

// A statement the server does not finish within the statement timeout is cancelled there:
// the save stops with its message instead of hanging, and its edit stays pending.
TEST_P(BackendTest, AStatementTimeoutStopsASaveTheServerDoesNotFinish) {
    const auto server = TestDatabase::postgresServer();
    const QString bounded = database->url() + u"?statement_timeout=1&lock_timeout=60"_s;
    kit::SDCOMConnection clerk;
    clerk.Open(bounded, database->user(), database->password());
    kit::SClientDataSet records(nullptr, u"QryNmPesun"_s);
    records.SetProviderName(u"DtsPNmPesun"_s);
    records.SetRemoteServer(&clerk);
    records.SetCommandText(u"SELECT * FROM NM_PESUN WHERE COD_EMPR = 1 ORDER BY COD_EMPL"_s);
    records.SetAutoApply(false);
    records.Open();
    ASSERT_GT(records.RecordCount(), 0);
    const double employee = records.FieldByName(u"COD_EMPL"_s)->AsFloat();

    // The row stays held far longer than the statement may take, and the lock timeout is
    // longer still: only the statement timeout can end the wait.
    appserver::ScopedConnection holder(appserver::DatabaseUrl::parse(database->url()),
                                       server->adminUser, server->adminPassword);
    QSqlQuery hold(holder.db());
    ASSERT_TRUE(hold.exec(u"BEGIN"_s));
    ASSERT_TRUE(hold.exec(u"SELECT 1 FROM NM_PESUN WHERE COD_EMPL = %1 FOR UPDATE"_s.arg(
        static_cast<qint64>(employee))));
    records.Edit();
    records.FieldByName(u"NUM_CUSS"_s)->SetAsString(u"SIN-ESPERA"_s);
    records.Post();
    EXPECT_EQ(errorOf([&] { records.ApplyUpdates(-1); }),
              u"El servidor de base de datos no respondió a tiempo y la operación se canceló; "
              u"vuelva a intentarlo"_s);
    EXPECT_EQ(records.ChangeCount(), 1);
    hold.exec(u"ROLLBACK"_s);
    EXPECT_EQ(records.ApplyUpdates(-1), 0);
    EXPECT_EQ(database->value(u"SELECT NUM_CUSS FROM NM_PESUN WHERE COD_EMPL = ?"_s, {employee})
                  .toString()
                  .trimmed(),
              u"SIN-ESPERA"_s);
}

INSTANTIATE_TEST_SUITE_P(Postgres, OwnServerTest, ::testing::Values(appserver::Engine::Postgres),
                         engineName);
INSTANTIATE_TEST_SUITE_P(Postgres, BackendTest, ::testing::Values(appserver::Engine::Postgres),
                         engineName);
