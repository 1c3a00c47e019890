#include <QSqlError>
#include <QSqlQuery>

#include "appserver/DatabaseUrl.h"
#include "appserver/ReadOnlyScope.h"
#include "appserver/ScopedConnection.h"
#include "tests/appserver/ServerFixture.h"

// A clerk who logs in to PostgreSQL with their own password and a client of their own, past
// the application server: the server's policies and grants alone hold them to their
// companies and their own user rows.
class RowSecurityTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (IsSkipped()) return;
        clerk = std::make_unique<appserver::ScopedConnection>(
            appserver::DatabaseUrl::parse(database->url()), database->user(), database->password());
    }
    void TearDown() override {
        clerk.reset();
        ServerFixture::TearDown();
    }

    // Rows affected, or -1 when the server refuses the statement.
    int clerkExec(const QString& sql) {
        QSqlQuery query(clerk->db());
        if (!query.exec(sql)) {
            lastError = query.lastError().nativeErrorCode();
            return -1;
        }
        return query.isSelect() ? (query.next() ? query.value(0).toInt() : 0)
                                : query.numRowsAffected();
    }

    std::unique_ptr<appserver::ScopedConnection> clerk;
    QString lastError;  // SQLSTATE of the last refusal
};

TEST_P(RowSecurityTest, AClerksOwnConnectionSeesAndChangesOnlyTheirCompanies) {
    addWorker(1, 90000041, u"C-0041"_s);
    addWorker(3, 90000043, u"C-0043"_s);
    const auto adminCount = [&](const QString& where) {
        return database->value(u"SELECT COUNT(*) FROM NM_PESUN WHERE "_s + where).toInt();
    };
    ASSERT_GT(adminCount(u"COD_EMPR = 3"_s), 0);

    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM nm_pesun WHERE cod_empr = 3"_s), 0);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM nm_pesun"_s), adminCount(u"COD_EMPR IN (1, 2)"_s));
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM bi_emple WHERE cod_empr NOT IN (1, 2)"_s), 0);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_empre"_s), 2);

    const QString foreignValues =
        database
            ->value(u"SELECT COUNT(*) || '/' || SUM(TAS_SCTR) FROM NM_PESUN WHERE COD_EMPR = 3"_s)
            .toString();
    EXPECT_EQ(clerkExec(u"UPDATE nm_pesun SET tas_sctr = 9 WHERE cod_empr = 3"_s), 0);
    EXPECT_EQ(clerkExec(u"DELETE FROM nm_pesun WHERE cod_empr = 3"_s), 0);
    EXPECT_EQ(clerkExec(u"UPDATE nm_pesun SET cod_empr = 3 WHERE cod_empl = 90000041"_s), -1);
    EXPECT_EQ(lastError, u"42501"_s);
    EXPECT_EQ(clerkExec(u"INSERT INTO nm_pesun (act_usua, act_hora, act_esta, cod_empr, cod_empl, "
                        u"nro_cont) VALUES ('X', now(), 'A', 3, 90000049, 'C-0049')"_s),
              -1);
    EXPECT_EQ(lastError, u"42501"_s);
    EXPECT_EQ(
        database
            ->value(u"SELECT COUNT(*) || '/' || SUM(TAS_SCTR) FROM NM_PESUN WHERE COD_EMPR = 3"_s)
            .toString(),
        foreignValues);

    // Their own work still goes through, and only tables the module writes are writable.
    EXPECT_EQ(clerkExec(u"UPDATE nm_pesun SET tas_sctr = 2.5 WHERE cod_empl = 90000041"_s), 1);
    EXPECT_EQ(clerkExec(u"UPDATE bi_emple SET nom_empl = 'X' WHERE cod_empr = 1"_s), -1);
    EXPECT_EQ(lastError, u"42501"_s);
    EXPECT_EQ(clerkExec(u"INSERT INTO gn_uempr (cod_usua, cod_empr) VALUES (session_user, 3)"_s),
              -1);

    // Notes belong to their record's company like the record.
    addNote(3, u"3;90000043"_s, u"Nota de la empresa 3"_s);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_notas"_s), 0);
    EXPECT_EQ(clerkExec(u"DELETE FROM gn_notas"_s), 0);
    EXPECT_EQ(clerkExec(u"INSERT INTO gn_notas (cod_empr, cod_prog, lla_regi, cod_usua, fec_nota) "
                        u"VALUES (3, 'FrmNmPesun', '3;90000043', session_user, now())"_s),
              -1);
    EXPECT_EQ(lastError, u"42501"_s);
    EXPECT_EQ(database->value(u"SELECT COUNT(*) FROM GN_NOTAS WHERE COD_EMPR = 3"_s).toInt(), 1);
    EXPECT_EQ(clerkExec(u"INSERT INTO gn_notas (cod_empr, cod_prog, lla_regi, cod_usua, fec_nota) "
                        u"VALUES (1, 'FrmNmPesun', '1;90000041', session_user, now())"_s),
              1);
}

// Every table with a company column, the demo data's and any added later, holds the clerk to
// their companies: the rows of the others are there, and the clerk reads none of them.
TEST_P(RowSecurityTest, EveryCompanyTableHidesTheRowsOfOtherCompanies) {
    const QStringList tables =
        database
            ->value(
                u"SELECT string_agg(table_name, ',' ORDER BY table_name) "
                u"FROM information_schema.columns WHERE table_schema = 'public' "
                u"AND column_name = 'cod_empr' AND table_name <> 'gn_uempr'"_s)
            .toString()
            .split(u',');
    int withForeignRows = 0;
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QString foreign =
            u"SELECT COUNT(*) FROM %1 WHERE cod_empr NOT IN (1, 2)"_s.arg(table);
        if (database->value(foreign).toInt() > 0) ++withForeignRows;
        EXPECT_EQ(clerkExec(foreign), 0);
        EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM %1 WHERE cod_empr IS NULL"_s.arg(table)), 0);
    }
    EXPECT_GT(tables.size(), 10);
    EXPECT_GT(withForeignRows, 5) << "the demo data gives other companies rows in many tables";
}

TEST_P(RowSecurityTest, UsersAndCompanyGrantsShowOnlyTheClerksOwnRows) {
    ASSERT_GT(database->value(u"SELECT COUNT(*) FROM GN_USUAR"_s).toInt(), 1);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_usuar"_s), 1);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_usuar WHERE cod_usua = session_user"_s), 1);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(cla_hash) FROM gn_usuar"_s), -1);
    EXPECT_EQ(lastError, u"42501"_s);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_uempr"_s),
              TestDatabase::grantedCompanies().size());
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_uempr WHERE cod_usua <> session_user"_s), 0);

    // The role the server runs clients' statements as reads no security table, and the
    // policies still follow the clerk who logged in.
    ASSERT_EQ(clerkExec(u"SET ROLE "_s + appserver::ReadOnlyScope::clientRole), 0);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_uempr"_s), -1);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM gn_usuar"_s), -1);
    EXPECT_EQ(clerkExec(u"SELECT COUNT(*) FROM bi_emple WHERE cod_empr = 3"_s), 0);
    EXPECT_EQ(clerkExec(u"UPDATE nm_pesun SET tas_sctr = 1 WHERE cod_empr = 1"_s), -1);
}

INSTANTIATE_TEST_SUITE_P(Postgres, RowSecurityTest, ::testing::Values(appserver::Engine::Postgres),
                         engineName);
