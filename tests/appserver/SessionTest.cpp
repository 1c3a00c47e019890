#include "ServerFixture.h"

using appserver::Session;

class SessionTest : public ServerFixture {};

TEST_P(SessionTest, TheUserGetsTheGrantedCompaniesOnly) {
    EXPECT_EQ(session->user(), database->user());
    EXPECT_EQ(session->companies(), TestDatabase::grantedCompanies());
}

TEST_P(SessionTest, AWrongUserOrPasswordGetsOneMessageThatTellsNeither) {
    const QString wrongPassword = database->password() + u"x"_s;
    const struct {
        QString user;
        QString password;
    } cases[] = {
        {database->user(), wrongPassword},
        {database->user(), QString()},
        {u"NOEXISTE"_s, database->password()},
        {database->user().toLower(), database->password()},
    };
    for (const auto& login : cases) {
        const QString message =
            serverErrorOf([&] { Session::open(database->url(), login.user, login.password); });
        EXPECT_EQ(message, u"Usuario o contraseña incorrectos"_s) << login.user.toStdString();
        EXPECT_FALSE(message.contains(database->password()));
    }
}

TEST_P(SessionTest, EverySessionHasItsOwnConnection) {
    auto second = database->openSession();
    second.reset();
    const appserver::ResultSet rows = session->openProvider(u"DtsPGnUempr"_s, {});
    EXPECT_EQ(rows.rows.size(), 2);
}

DIZ_ON_BOTH_ENGINES(SessionTest);

TEST(SessionUrlTest, BadUrlsAreRefusedWithoutEchoingCredentials) {
    EXPECT_NE(serverErrorOf([] { Session::open(u"mysql://x/y"_s, u"A"_s, u"B"_s); }), QString());
    EXPECT_EQ(serverErrorOf([] {
                  Session::open(u"postgresql://u:secreto@localhost:5432/db"_s, u"A"_s, u"B"_s);
              }),
              u"La dirección de la base de datos no debe llevar usuario ni contraseña"_s);
    EXPECT_TRUE(serverErrorOf([] {
                    Session::open(u"sqlite:/no/existe.sqlite"_s, u"A"_s, u"B"_s);
                }).startsWith(u"No existe la base de datos"_s));
}
