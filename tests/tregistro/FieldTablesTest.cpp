// SPDX-License-Identifier: Apache-2.0
// The field tables against lines written by hand from the demo data.
#include "TRegistroFixture.h"

using namespace Qt::StringLiterals;

namespace {

const QDate kDependantsDate(2026, 12, 24);

QString crlf(const QString& line) { return line + u"\r\n"_s; }

}  // namespace

class FieldTablesTest : public TRegistroTest {};

// What the demo data of company 1 breaks on the file's date, by level, person, structure and
// field: children who turned 18, a closed posting without its end reason, a worker aged 11 when
// hired and a conception long past.
const QStringList kDemoProblems{
    u"error 21525895 13 11"_s, u"error 24268570 11 (.per) 8"_s, u"aviso 29759717 11 (.per) 6"_s,
    u"aviso 29759717 13 14"_s, u"error 32275732 13 11"_s,       u"error 47195801 13 11"_s,
};

QStringList problemKeys(const tregistro::ExportResult& result) {
    QStringList keys;
    for (const tregistro::Problem& p : result.problems)
        keys.append(u"%1 %2 %3 %4"_s.arg(p.level(), p.worker.section(u' ', 0, 0), p.structure)
                        .arg(p.field));
    return keys;
}

TEST_P(FieldTablesTest, DemoWorkersGiveTheRegistrysLines) {
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.writePassing = true;
    const tregistro::ExportResult result = exportAll(settings);
    EXPECT_EQ(problemKeys(result), kDemoProblems) << problemsText(result);

    // A trainee with both addresses: personal data with the two address blocks and which one
    // EsSalud uses, and the trainee's own record.
    EXPECT_EQ(linesFor(u"RP_20954255507.ide"_s, u"14173804"_s),
              QStringList{crlf(u"01|14173804||23/10/1990|HUAMÁN|QUISPE|ELIZABETH|2|9589||914182798|"
                               u"ehuaman50@correo.pe|03|LAS CAMELIAS|333||||||||01|LOS JARDINES||"
                               u"130101|02|PROCERES|2069||||||||01|SAN GABRIEL||130202|1|"_s)});
    EXPECT_EQ(linesOf(u"RP_20954255507.pfl"_s),
              QStringList{crlf(u"01|14173804||04|1|09|2142|0|0|1|0|"_s)});
    EXPECT_TRUE(linesFor(u"RP_20954255507.tra"_s, u"14173804"_s).isEmpty())
        << "a trainee is not a worker";
    // Where the trainee is trained is ours: structure 23, not 17.
    EXPECT_EQ(linesOf(u"RP_20954255507.lug"_s), QStringList{crlf(u"01|14173804||5|0000|"_s)});
    EXPECT_TRUE(linesFor(u"RP_20954255507.est"_s, u"14173804"_s).isEmpty());
    // A worker with one address: the second block (27 to 40) and the EsSalud choice (41) stay
    // empty.
    EXPECT_EQ(linesFor(u"RP_20954255507.ide"_s, u"47195801"_s),
              QStringList{crlf(u"01|47195801||12/08/1974|MENDOZA|MENDOZA|MIGUEL ÁNGEL|1|9589||"
                               u"961800394|mmendoza22@correo.pe|02|HUAYNA CÁPAC|948||||||||02|"
                               u"LA AURORA||130208||||||||||||||||"_s)});

    // A CAS worker (type 67) carries the RUC tied to the worker type, and fields 18 and 22 do
    // not apply to the type; the occupational category (21) does not apply to type 21.
    EXPECT_EQ(linesFor(u"RP_20954255507.tra"_s, u"25762648"_s),
              QStringList{crlf(u"01|25762648||18|05|4311|0|686071MZA1Y3|1|14|0|0|0|0|1||1||0|2|"
                               u"02||10257626488|"_s)});
    EXPECT_EQ(linesFor(u"RP_20954255507.tra"_s, u"33666016"_s),
              QStringList{crlf(u"01|33666016||18|07|2132|0|208694HKC3F8|1|01|0|0|0|0|1||1|0|0|2|"
                               u"|0||"_s)});

    // The third party's posting is closed without its end reason: the person is in none of
    // the files, and the list says why.
    EXPECT_FALSE(QFile::exists(path(u"RP_20954255507.ter"_s)));
    EXPECT_TRUE(result.empty.isEmpty()) << "a structure whose records were left out has records";
    for (const QString& file : {u"RP_20954255507.ide"_s, u"RP_20954255507.per"_s})
        EXPECT_TRUE(linesFor(file, u"24268570"_s).isEmpty()) << file.toStdString();
    const auto posted = std::find_if(
        result.leftOut.begin(), result.leftOut.end(),
        [](const tregistro::LeftOut& l) { return l.worker.startsWith(u"24268570 "_s); });
    ASSERT_NE(posted, result.leftOut.end());
    EXPECT_EQ(posted->structure, u"4 (.ide), 10 (.ter), 11 (.per), 23 (.lug), 13"_s);
    EXPECT_EQ(posted->reason, u"error en 11 (.per), campo 8 Motivo de fin o código del periodo"_s);
    // Posted out: the establishment of the other employer; everyone else works at our own.
    EXPECT_EQ(linesFor(u"RP_20954255507.est"_s, u"36496752"_s),
              QStringList{crlf(u"01|36496752||20909817294|0001|"_s)});
    EXPECT_EQ(linesFor(u"RP_20954255507.est"_s, u"33666016"_s),
              QStringList{crlf(u"01|33666016||20954255507|0000|"_s)});

    // Two changes of worker type give three periods, each closed the day before the next.
    EXPECT_EQ(linesFor(u"RP_20954255507.per"_s, u"16119339"_s),
              (QStringList{crlf(u"01|16119339||1|1|01/11/2011||||"_s),
                           crlf(u"01|16119339||1|2|01/11/2011|31/03/2016|64||"_s),
                           crlf(u"01|16119339||1|2|01/04/2016|31/12/2019|21||"_s),
                           crlf(u"01|16119339||1|2|01/01/2020||20||"_s),
                           crlf(u"01|16119339||1|3|01/11/2011||00||"_s),
                           crlf(u"01|16119339||1|4|01/11/2011||22||"_s),
                           crlf(u"01|16119339||1|5|01/11/2011||1||"_s)}));
    // A health regime with EPS names the EPS; a pension change closes the ONP period.
    EXPECT_EQ(linesFor(u"RP_20954255507.per"_s, u"47195801"_s),
              (QStringList{crlf(u"01|47195801||1|1|01/01/2018||||"_s),
                           crlf(u"01|47195801||1|2|01/01/2018||21||"_s),
                           crlf(u"01|47195801||1|3|01/01/2018||01|1|"_s),
                           crlf(u"01|47195801||1|4|01/01/2018|31/03/2024|02||"_s),
                           crlf(u"01|47195801||1|4|01/04/2024||23||"_s),
                           crlf(u"01|47195801||1|5|01/01/2018||1||"_s)}));

    // Dependants: a minor child with her address, the pregnant partner with the month of
    // conception and no address (an adult with DNI).
    const QString dependants = u"RD_20954255507_24122026_ALTA.TXT"_s;
    EXPECT_EQ(linesFor(dependants, u"29759717"_s),
              (QStringList{crlf(u"01|29759717|01|21953553||21/11/2022|VARGAS|HUAMANÍ|ROCÍO|2|05||||"
                                u"04|LAS BEGONIAS|1577||||||||02|EL PINAR||130111||||||||||||||||||"
                                u"|"_s),
                           crlf(u"01|29759717|01|29578913||08/12/1999|CUSI|VÁSQUEZ|JULIA|2|04|||"
                                u"032024|||||||||||||||||||||||||||||||||"_s)}));
    for (const QString& line : linesOf(dependants))
        EXPECT_EQ(line.count(u'|'), 46) << line.toStdString();

    // Structure 17 holds the employer's own workers alone.
    const QHash<int, int> expectedRecords{{4, 15},  {5, 14}, {9, 1},  {11, 75},
                                          {17, 14}, {23, 1}, {13, 12}};
    ASSERT_EQ(result.files.size(), 7);
    for (const tregistro::WrittenFile& file : result.files)
        EXPECT_EQ(file.records, expectedRecords.value(file.structure)) << file.path.toStdString();
}

TEST_P(FieldTablesTest, ThirdPartyStaffHaveTheirPostingAndPlace) {
    database->exec(u"UPDATE NM_PESUN SET FFI_DERE = NULL WHERE COD_EMPL = 24268570"_s);
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {10, 17, 23};
    const tregistro::ExportResult result = exportAll(settings);
    ASSERT_EQ(result.errors(), 0) << problemsText(result);
    // Received on posting: the employer that posts the person to us, and our establishment.
    EXPECT_EQ(linesOf(u"RP_20954255507.ter"_s),
              QStringList{crlf(u"01|24268570||20291052411|1|"_s)});
    EXPECT_EQ(linesFor(u"RP_20954255507.lug"_s, u"24268570"_s),
              QStringList{crlf(u"01|24268570||4|0000|"_s)});
    EXPECT_TRUE(linesFor(u"RP_20954255507.est"_s, u"24268570"_s).isEmpty());
}

// A dependant's second address is the dependant's own, whether the worker has one or not.
TEST_P(FieldTablesTest, ADependantsSecondAddressIsNotTheWorkers) {
    const QString secondAddress =
        u"TIV_DIR2 = '01', NBV_DIR2 = 'LOS OLIVOS', DTO_DSU2 = 13, MPI_DSU2 = 1, LOC_DSU2 = 11, "
        u"DIR_RSUN = '1'"_s;
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {4, 13};
    settings.writePassing = true;
    const QString dependants = u"RD_20954255507_24122026_ALTA.TXT"_s;
    const auto childsLine = [&] {
        for (const QString& line : linesFor(dependants, u"29759717"_s))
            if (line.section(u'|', 3, 3) == u"21953553"_s) return line;
        return QString();
    };

    database->exec(u"UPDATE NM_PESUN SET %1 WHERE COD_EMPL = 29759717"_s.arg(secondAddress));
    const auto childsProblems = [](const tregistro::ExportResult& result) {
        return std::count_if(result.problems.begin(), result.problems.end(), [](const auto& p) {
            return p.worker.contains(u"derechohabiente 21953553"_s);
        });
    };
    tregistro::ExportResult result = exportAll(settings);
    EXPECT_EQ(childsProblems(result), 0) << problemsText(result);
    EXPECT_EQ(childsLine().section(u'|', 28, 42), QString(14, u'|'))
        << "the worker's second address is not the child's";

    database->exec(
        u"UPDATE NM_PESUN SET TIV_DIR2 = NULL, NBV_DIR2 = NULL, DTO_DSU2 = NULL, "
        u"MPI_DSU2 = NULL, LOC_DSU2 = NULL WHERE COD_EMPL = 29759717"_s);
    database->exec(
        u"UPDATE NM_DDSUF SET %1 WHERE COD_EMPL = 29759717 AND COD_FAMI = 21953553"_s.arg(
            secondAddress));
    result = exportAll(settings);
    EXPECT_EQ(childsProblems(result), 0) << problemsText(result);
    const QString line = childsLine();
    EXPECT_EQ(line.section(u'|', 28, 29), u"01|LOS OLIVOS"_s) << line.toStdString();
    EXPECT_EQ(line.section(u'|', 41, 42), u"130111|1"_s) << line.toStdString();
}

TEST_P(FieldTablesTest, OnlyATraineeWhoIsAWomanHasTheMothersFlag) {
    database->exec(u"UPDATE BI_EMPLE SET SEX_EMPL = 'M' WHERE COD_EMPL = 14173804"_s);
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {9};
    ASSERT_EQ(exportAll(settings).errors(), 0);
    EXPECT_EQ(linesOf(u"RP_20954255507.pfl"_s),
              QStringList{crlf(u"01|14173804||04|1|09|2142||0|1|0|"_s)});
}

// The fields of a worker's record that the layout says do not apply to the worker type are
// written empty, whatever the record holds (worker 33666016 as each type).
TEST_P(FieldTablesTest, FieldsThatDoNotApplyToTheWorkerTypeAreEmpty) {
    const struct {
        int workerType;
        QString line;
    } cases[] = {
        {21, u"01|33666016||18|07|2132|0|208694HKC3F8|1|01|0|0|0|0|1||1|0|0|2||0||"_s},
        {64, u"01|33666016||18|07|2132|0|208694HKC3F8|1|01|0|0|0|0|1||1|0|0|2|02|0||"_s},
        {23, u"01|33666016|||||0|208694HKC3F8|1||||||||1|||||||"_s},
        {66, u"01|33666016||||||208694HKC3F8|1||||||||1|||||||"_s},
        {73, u"01|33666016|||07|2132|0|208694HKC3F8|1||0|0|0||||1|0|0||02|0||"_s},
        {98, u"01|33666016||18|07|2132|0|208694HKC3F8||01|0|0|0|0|1||1|0|0|2||0||"_s},
    };
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workerType);
        database->exec(
            u"UPDATE NM_PESUN SET TIP_TRAB = %1, CAT_OCEM = '02' "
            u"WHERE COD_EMPL = 33666016"_s.arg(c.workerType));
        ASSERT_EQ(exportAll(settings).errors(), 0);
        EXPECT_EQ(linesFor(u"RP_20954255507.tra"_s, u"33666016"_s), QStringList{crlf(c.line)});
    }
}

// In the graduates' civil service only the modality and the education level are given.
TEST_P(FieldTablesTest, ASecigristaGivesOnlyTheModalityAndEducation) {
    database->exec(u"UPDATE NM_PESUN SET TIP_MOFO = '10' WHERE COD_EMPL = 14173804"_s);
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {9};
    ASSERT_EQ(exportAll(settings).errors(), 0);
    EXPECT_EQ(linesOf(u"RP_20954255507.pfl"_s), QStringList{crlf(u"01|14173804||10||09||||||"_s)});
}

// The nationality is asked only with a foreigner's card or a passport.
TEST_P(FieldTablesTest, ARefugeesCardGoesWithoutNationality) {
    database->exec(u"UPDATE BI_EMPLE SET TIP_DOCU = '09' WHERE COD_EMPL = 47195801"_s);
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {4, 5};
    ASSERT_EQ(exportAll(settings).errors(), 0);
    const QStringList personal = linesFor(u"RP_20954255507.ide"_s, u"47195801"_s);
    ASSERT_EQ(personal.size(), 1);
    EXPECT_TRUE(
        personal.first().startsWith(u"09|47195801||12/08/1974|MENDOZA|MENDOZA|MIGUEL "
                                    u"ÁNGEL|1|||961800394|"_s))
        << personal.first().toStdString();
}

// Which address EsSalud's health centre goes by is asked only of those EsSalud insures.
TEST_P(FieldTablesTest, TheHealthCentresAddressIsForEssaludsInsuredOnly) {
    database->exec(u"UPDATE NM_PESUN SET REG_ASES = '21' WHERE COD_EMPL = 33666016"_s);
    tregistro::ExportSettings settings = settingsAt(kDependantsDate);
    settings.structures = {4};
    ASSERT_EQ(exportAll(settings).errors(), 0);
    const QStringList personal = linesFor(u"RP_20954255507.ide"_s, u"33666016"_s);
    ASSERT_EQ(personal.size(), 1);
    EXPECT_FALSE(personal.first().section(u'|', 26, 26).isEmpty()) << "the second address";
    EXPECT_EQ(personal.first().section(u'|', 40, 40), QString()) << personal.first().toStdString();
}

TEST_P(FieldTablesTest, TheHostsFilterChoosesTheWorkers) {
    const tregistro::ExportData cas = load(u"AND TIP_TRAB = 67"_s);
    ASSERT_EQ(cas.workers.rowCount(), 1);
    EXPECT_EQ(cas.workers.cell(0, cas.workers.column(u"COD_EMPL"_s)).toDouble(), 25762648.0);
    EXPECT_FALSE(errorOf([&] { load(u"; DROP TABLE NM_PESUN"_s); }).isEmpty());
}

DIZ_ON_SQLITE(FieldTablesTest);
INSTANTIATE_TEST_SUITE_P(Postgres, FieldTablesTest, ::testing::Values(appserver::Engine::Postgres),
                         engineName);
