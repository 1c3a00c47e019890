#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include "appserver/DatabaseSetup.h"
#include "appserver/DatabaseUrl.h"
#include "appserver/SqlErrorText.h"
#include "tests/appserver/ServerFixture.h"

using appserver::ChangeKind;
using appserver::DatabaseSetup;
using appserver::Delta;
using appserver::FieldType;
using appserver::Session;

namespace {

// A small tmpfs of the test's own, where a full disk and a read-only file system are real.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        m_mounted = m_dir.isValid() &&
                    QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s,
                                                   u"size=%1k,mode=0700"_s.arg(kilobytes),
                                                   u"tmpfs"_s, m_dir.path()}) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) QProcess::execute(u"umount"_s, {u"-l"_s, m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    bool remountReadOnly() {
        return QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro"_s, m_dir.path()}) == 0;
    }
    // Writes a filler file until the disk refuses more.
    void fill() {
        QFile filler(filePath(u"relleno"_s));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        QByteArray byte(1, 'x');
        while (filler.write(byte) == 1 && filler.flush()) {
        }
    }
    void unfill() { QFile::remove(filePath(u"relleno"_s)); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

const QString password = u"Clave-de-prueba-1"_s;

// A schema-only embedded database with one user of company 1.
QString createDatabase(const QString& path) {
    DatabaseSetup setup;
    setup.createSqlite(path, DatabaseSetup::Content::SchemaOnly);
    setup.addSqliteUser(path, {u"FALLAS"_s, u"PRUEBA"_s, password, {1}, 1000});
    return appserver::DatabaseUrl::sqlite(path);
}

// Worker rows with a long address each, enough to need new pages.
Delta newWorkers(int first, int count) {
    Delta delta{{{u"ACT_USUA"_s, FieldType::FixedText, 8},
                 {u"ACT_HORA"_s, FieldType::DateTime, 0},
                 {u"ACT_ESTA"_s, FieldType::FixedText, 1},
                 {u"COD_EMPR"_s, FieldType::SmallInt, 0, true},
                 {u"COD_EMPL"_s, FieldType::Float, 0, true},
                 {u"NRO_CONT"_s, FieldType::FixedText, 12, true},
                 {u"DIR_SUN1"_s, FieldType::Text, 100}},
                {}};
    for (int i = first; i < first + count; ++i)
        delta.rows.append({ChangeKind::Insert,
                           {},
                           {u"FALLAS"_s, QDateTime(QDate(2024, 3, 1), QTime(8, 0)), u"A"_s, 1,
                            90000000.0 + i, u"C-%1"_s.arg(i), QString(100, QChar(u'A' + i % 26))}});
    return delta;
}

QString applyError(Session& session, const Delta& delta) {
    return serverErrorOf([&] {
        const auto result = session.applyUpdates(u"DtsPNmPesun"_s, delta, -1);
        if (!result.errors.isEmpty()) throw appserver::ServerError(result.errors.first().message);
    });
}

int freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();  // closed again on return: nobody listens there
}

}  // namespace

// Each fault is made real and must be named by its cause, with what to do.
TEST(FaultMessageTest, AFullDiskSaysSoAndTheSameSaveWorksOnceThereIsRoom) {
    SmallDisk disk(1024);
    if (!disk.mounted()) GTEST_SKIP() << "no se puede montar un tmpfs aquí";
    const QString url = createDatabase(disk.filePath(u"base.sqlite"_s));
    auto session = Session::open(url, u"FALLAS"_s, password);
    disk.fill();
    const Delta delta = newWorkers(0, 200);
    EXPECT_TRUE(applyError(*session, delta).startsWith(u"No queda espacio en el disco"_s))
        << applyError(*session, delta).toStdString();
    disk.unfill();
    EXPECT_EQ(applyError(*session, delta), QString());
    EXPECT_EQ(session->openProvider(u"DtsPNmPesun"_s, {}).rows.size(), delta.rows.size());
}

TEST(FaultMessageTest, AReadOnlyFileSystemSaysTheFileCannotBeWritten) {
    SmallDisk disk(2048);
    if (!disk.mounted()) GTEST_SKIP() << "no se puede montar un tmpfs aquí";
    const QString url = createDatabase(disk.filePath(u"base.sqlite"_s));
    ASSERT_TRUE(disk.remountReadOnly());
    auto session = Session::open(url, u"FALLAS"_s, password);
    EXPECT_TRUE(applyError(*session, newWorkers(0, 1))
                    .startsWith(u"La base de datos no se puede modificar: el archivo o su carpeta "
                                u"son de solo lectura"_s))
        << applyError(*session, newWorkers(0, 1)).toStdString();
}

TEST(FaultMessageTest, AFileThatIsNoDatabaseOrIsDamagedSaysSo) {
    QTemporaryDir dir;
    const QString text = dir.filePath(u"texto.sqlite"_s);
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray("Esto es una lista de tareas, no una base de datos.\n").repeated(200));
    notes.close();

    const QString damaged = dir.filePath(u"danada.sqlite"_s);
    createDatabase(damaged);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    ASSERT_GT(file.size(), 4 * pageSize);
    file.seek(pageSize);  // keep the header page, scramble every other
    file.write(QByteArray(file.size() - pageSize, '\x5a'));
    file.close();

    for (const QString& path : {text, damaged}) {
        const QString message = serverErrorOf([&] {
            auto session =
                Session::open(appserver::DatabaseUrl::sqlite(path), u"FALLAS"_s, password);
            session->openProvider(u"SPrvdrGnPaise"_s, {});
        });
        EXPECT_TRUE(message.contains(u"El archivo no es una base de datos o está dañado"_s))
            << message.toStdString();
    }
}

TEST(FaultMessageTest, ADatabaseLockedByAnotherProgramSaysHowLongItWaited) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"base.sqlite"_s);
    const QString url = createDatabase(path);
    auto session = Session::open(url, u"FALLAS"_s, password);
    {
        appserver::ScopedConnection other(appserver::DatabaseUrl::parse(url), {}, {});
        QSqlQuery lock(other.db());
        ASSERT_TRUE(lock.exec(u"BEGIN EXCLUSIVE"_s));
        EXPECT_TRUE(applyError(*session, newWorkers(0, 1))
                        .endsWith(u"La base de datos está bloqueada por otro programa; se esperó 5 "
                                  u"segundos. Vuelva a intentarlo cuando el otro programa termine "
                                  u"(database is locked)"_s));
        lock.exec(u"ROLLBACK"_s);
    }
    EXPECT_EQ(applyError(*session, newWorkers(0, 1)), QString());
}

TEST(FaultMessageTest, AServerNobodyAnswersAndAWrongPasswordAreToldApart) {
    const int port = freePort();
    const QString unreachable = serverErrorOf([&] {
        Session::open(appserver::DatabaseUrl::postgres(u"127.0.0.1"_s, port, u"diz"_s), u"FALLAS"_s,
                      password);
    });
    EXPECT_TRUE(unreachable.startsWith(
        u"No se pudo conectar con el servidor de base de datos 127.0.0.1:%1: compruebe que el "
        u"servidor esté en marcha"_s.arg(port)))
        << unreachable.toStdString();
    EXPECT_FALSE(unreachable.contains(password));

    if (!TestDatabase::postgresAvailable()) return;
    const TestDatabase database = TestDatabase::postgres();
    EXPECT_EQ(serverErrorOf([&] { Session::open(database.url(), database.user(), password); }),
              u"Usuario o contraseña incorrectos"_s);
}

// The classification the messages come from, for the codes each engine reports.
TEST(FaultMessageTest, EngineCodesMapToTheirFault) {
    using appserver::DbFault;
    const struct {
        QString code;
        QString text;
        DbFault fault;
    } cases[] = {
        {u"13"_s, u"database or disk is full"_s, DbFault::DiskFull},
        {u"53100"_s, u"could not extend file"_s, DbFault::DiskFull},
        {u"26"_s, u"file is not a database"_s, DbFault::NotADatabase},
        {u"11"_s, u"database disk image is malformed"_s, DbFault::NotADatabase},
        {u"8"_s, u"attempt to write a readonly database"_s, DbFault::ReadOnlyFile},
        {u"5"_s, u"database is locked"_s, DbFault::Locked},
        {u"55P03"_s, u"canceling statement due to lock timeout"_s, DbFault::LockTimeout},
        {u"57014"_s, u"canceling statement due to statement timeout"_s, DbFault::StatementTimeout},
        {u"57P01"_s, u"terminating connection due to administrator command"_s,
         DbFault::ConnectionLost},
        {QString(), u"server closed the connection unexpectedly"_s, DbFault::ConnectionLost},
        {u"28P01"_s, u"password authentication failed for user"_s, DbFault::AuthenticationFailed},
        {u"23505"_s, u"duplicate key value"_s, DbFault::DuplicateKey},
        {u"25006"_s, u"cannot execute UPDATE in a read-only transaction"_s, DbFault::WriteRefused},
        {u"2067"_s, u"UNIQUE constraint failed: NM_PESUN.COD_EMPR"_s, DbFault::DuplicateKey},
        {u"1"_s, u"near \"SELEC\": syntax error"_s, DbFault::Other},
    };
    for (const auto& c : cases) {
        const QSqlError error(u"driver"_s, c.text, QSqlError::StatementError, c.code);
        EXPECT_EQ(appserver::dbFault(error), c.fault) << c.text.toStdString();
        EXPECT_TRUE(appserver::sqlErrorText(error).contains(c.text) ||
                    c.fault == DbFault::AuthenticationFailed)
            << c.text.toStdString();
    }
}
