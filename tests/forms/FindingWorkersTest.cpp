#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "FormFixture.h"
#include "framework/TVRDBQbe.h"

using namespace Qt::StringLiterals;

namespace {

class FindingWorkersTest : public FormTest {
protected:
    // Gives the worker's employee a surname no other employee has.
    WorkerKey workerNamed(int n, const QString& surname, const QString& names) {
        const WorkerKey worker = arrangeWorker(n, u"NUM_CUSS = NUM_CUSS"_s);
        database->exec(
            u"UPDATE BI_EMPLE SET APE_EMPL = ?, NOM_EMPL = ? WHERE COD_EMPR = ? AND COD_EMPL = ?"_s,
            {surname, names, kCompany, worker.employee});
        return worker;
    }
    QString status(const char* name) const {
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST_F(FindingWorkersTest, QuickSearchJumpsToTheFirstWorkerAsTheClerkTypes) {
    const WorkerKey worker = workerNamed(4, u"ÑAUPARI QUISPE"_s, u"ROSA ELENA"_s);
    open();
    workers().First();
    QLineEdit* box = form->edtBuscar;
    ASSERT_TRUE(box->isVisible());
    struct Case {
        QString typed;
        bool found;
    };
    const Case cases[] = {
        {u"naupari  q"_s, true},   // surnames, case, accents and blanks aside
        {u"rosa el"_s, true},      // names
        {worker.contract, true},   // contract
        {u"zzzz-nadie"_s, false},  // the cursor stays where it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        workers().Last();
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, c.typed);
        if (c.found) {
            EXPECT_EQ(field("COD_EMPL").AsFloat(), worker.employee);
            EXPECT_EQ(box->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
        } else {
            EXPECT_EQ(workers().RecNo(), workers().RecordCount());
            EXPECT_NE(box->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
        }
    }
}

TEST_F(FindingWorkersTest, QueryBySurnamesShowsTheFilterUntilItIsCleared) {
    const WorkerKey worker = workerNamed(2, u"ÑAUPARI QUISPE"_s, u"ROSA ELENA"_s);
    open();
    const int all = workers().RecordCount();
    ASSERT_GT(all, 1);
    EXPECT_FALSE(form->btnQuitarFiltro->isVisible());

    form->DBQbe1->consultar(
        {{u"DtfApeEmple"_s, framework::QbeOperator::BeginsWith, u"ÑAUPARI"_s, {}},
         {u"DtfNomEmple"_s, framework::QbeOperator::Contains, u"ELENA"_s, {}}});
    ASSERT_GE(workers().RecordCount(), 1);
    for (workers().First(); !workers().Eof(); workers().Next())
        EXPECT_EQ(field("COD_EMPL").AsFloat(), worker.employee);
    EXPECT_EQ(status("lblFiltro"),
              u"Filtro: Apellido comienza con «ÑAUPARI», Nombre contiene «ELENA»"_s);
    EXPECT_EQ(status("lblRegistro"), u"Registro %1 de %2 (de %3)"_s.arg(workers().RecNo())
                                         .arg(workers().RecordCount())
                                         .arg(QLocale().toString(all)));
    ASSERT_TRUE(form->btnQuitarFiltro->isVisible());

    QTest::mouseClick(form->btnQuitarFiltro, Qt::LeftButton);
    EXPECT_EQ(workers().RecordCount(), all);
    EXPECT_FALSE(form->btnQuitarFiltro->isVisible());
    EXPECT_TRUE(status("lblFiltro").isEmpty());
    EXPECT_FALSE(status("lblRegistro").contains(u"(de"_s));
}

}  // namespace
