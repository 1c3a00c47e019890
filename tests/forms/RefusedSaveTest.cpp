#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include "FormFixture.h"
#include "framework/ErrorDisplay.h"
#include "kit/widgets/DialogRunner.h"
#include "kit/widgets/ReconcileDialog.h"
#include "kit/widgets/TVNavegador.h"

using namespace Qt::StringLiterals;

namespace {

// A save the server refuses for the record's own values, as a clerk meets it on the main form.
class RefusedSaveTest : public FormTest, public ::testing::WithParamInterface<appserver::Engine> {
protected:
    appserver::Engine engine() const override { return GetParam(); }

    struct Shown {
        QString text, detail;
    };

    bool enabled(kit::TNavigateBtn button) const {
        return form->VNavegadorFrm->Button(button)->isEnabled();
    }
    void expectEditable(const char* when) const {
        SCOPED_TRACE(when);
        EXPECT_EQ(workers().State(), kit::TDataSetState::dsInsert);
        EXPECT_TRUE(form->Guardar1->isEnabled());
        EXPECT_TRUE(form->Cancelar1->isEnabled());
        EXPECT_TRUE(enabled(kit::TNavigateBtn::nbPost));
        EXPECT_TRUE(enabled(kit::TNavigateBtn::nbCancel));
    }
    int stored() const {
        return database->value(u"SELECT COUNT(*) FROM NM_PESUN WHERE COD_EMPR = 1"_s).toInt();
    }

    // As the navigator's button deletes, with the error shown where the framework shows it.
    void deleteCurrent() {
        framework::ErrorDisplay::Run([this] { workers().Delete(); });
    }

    QList<Shown> shown;
    int answer = QMessageBox::Cancel;
    kit::ScopedDialogHook hook{[this](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            shown.append({box->text(), box->informativeText()});
        return answer;
    }};
};

TEST_P(RefusedSaveTest, AnEmptyNewRecordIsRefusedByTheFieldsCaptionAndStaysToBeFixedOrCancelled) {
    open();
    const int before = workers().RecordCount();
    const int onServer = stored();

    form->Nuevo1->trigger();
    form->Guardar1->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, u"El campo 'Identificación' debe tener un valor"_s);
    EXPECT_TRUE(shown[0].detail.contains(u"COD_EMPL"_s, Qt::CaseInsensitive))
        << "the engine's own text goes into the details: " << shown[0].detail.toStdString();
    expectEditable("after the refusal");
    EXPECT_EQ(stored(), onServer);

    // Closing asks in the clerk's words, and staying keeps the record being inserted.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, u"El registro tiene cambios sin guardar. ¿Desea guardarlos?"_s);
    EXPECT_FALSE(shown[1].text.contains(workers().objectName()));
    expectEditable("after staying");

    // Cancelled, the new record is gone and nothing is left pending.
    form->Cancelar1->trigger();
    EXPECT_EQ(workers().State(), kit::TDataSetState::dsBrowse);
    EXPECT_EQ(workers().RecordCount(), before);
    EXPECT_EQ(workers().ChangeCount(), 0);
    EXPECT_TRUE(enabled(kit::TNavigateBtn::nbRefresh));
    form->VNavegadorFrm->Button(kit::TNavigateBtn::nbRefresh)->click();
    EXPECT_EQ(shown.size(), 2) << "nothing pending: the refresh does not ask";
    EXPECT_EQ(workers().RecordCount(), before);
}

TEST_P(RefusedSaveTest, ARefusedEditKeepsTheTypedValueAndItsCancelRestoresTheRecord) {
    const WorkerKey worker = arrangeWorker(0, u"SCT_SALU = '1'"_s);
    database->refuseRowsWhere(u"NM_PESUN"_s, u"NEW.SCT_SALU = '3'"_s);
    open();
    goTo(worker);
    form->VNavegadorFrm->Button(kit::TNavigateBtn::nbEdit)->click();
    field("SCT_SALU").SetAsString(u"3"_s);
    form->Guardar1->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].text.contains(u"fila rechazada"_s)) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].detail.contains(u"fila rechazada por la prueba"_s))
        << shown[0].detail.toStdString();
    EXPECT_EQ(workers().State(), kit::TDataSetState::dsEdit);
    EXPECT_EQ(field("SCT_SALU").AsString(), u"3"_s) << "the typed value is kept to be fixed";
    EXPECT_TRUE(form->Cancelar1->isEnabled());

    form->Cancelar1->trigger();
    EXPECT_EQ(workers().State(), kit::TDataSetState::dsBrowse);
    EXPECT_EQ(field("SCT_SALU").AsString(), u"1"_s);
    EXPECT_EQ(workers().ChangeCount(), 0);

    // Fixed, it saves.
    workers().Edit();
    field("SCT_SALU").SetAsString(u"3"_s);
    form->Guardar1->trigger();
    ASSERT_EQ(shown.size(), 2);
    field("SCT_SALU").SetAsString(u"2"_s);
    form->Guardar1->trigger();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(workers().State(), kit::TDataSetState::dsBrowse);
    EXPECT_EQ(workers().ChangeCount(), 0);
    EXPECT_EQ(database
                  ->value(u"SELECT SCT_SALU FROM NM_PESUN WHERE COD_EMPR = 1 AND COD_EMPL = ?"_s,
                          {worker.employee})
                  .toString()
                  .trimmed(),
              u"2"_s);
}

// A deletion refused because somebody else changed the record meanwhile, as a clerk meets it:
// the reconcile step at once, a refresh that asks in the clerk's words under the form's
// caption, and the menu that reaches the waiting deletion later.
TEST_P(RefusedSaveTest, ADeletionOvertakenByAnotherClerkWaitsForTheReconcileStep) {
    const WorkerKey worker = arrangeWorker(1, u"NUM_CUSS = 'ORIGINAL'"_s);
    open();
    goTo(worker);
    const int before = workers().RecordCount();
    const QString where = u" WHERE COD_EMPR = 1 AND COD_EMPL = ? AND TRIM(NRO_CONT) = ?"_s;
    database->exec(u"UPDATE NM_PESUN SET NUM_CUSS = 'DE OTRO'"_s + where,
                   {worker.employee, worker.contract});
    const auto storedCount = [&] {
        return database
            ->value(u"SELECT COUNT(*) FROM NM_PESUN"_s + where, {worker.employee, worker.contract})
            .toInt();
    };

    QStringList titles, reconcileTexts;
    int reconcileAnswer = kit::ReconcileDialog::Cancel;
    const kit::ScopedDialogHook reconcile([&](QDialog& dialog) {
        if (auto* step = qobject_cast<kit::ReconcileDialog*>(&dialog)) {
            reconcileTexts.append(step->findChild<QLabel*>(u"explicacion"_s)->text());
            return reconcileAnswer;
        }
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box) return int(QDialog::Rejected);
        shown.append({box->text(), box->informativeText()});
        titles.append(box->windowTitle());
        return answer;
    });
    deleteCurrent();
    ASSERT_EQ(reconcileTexts.size(), 1) << "the reconcile step comes at once";
    EXPECT_TRUE(reconcileTexts[0].startsWith(u"Usted eliminó este registro"_s))
        << reconcileTexts[0].toStdString();
    EXPECT_EQ(workers().RecordCount(), before - 1);
    EXPECT_EQ(workers().ChangeCount(), 1);
    EXPECT_EQ(storedCount(), 1);

    // A refresh would drop the waiting deletion: it asks, in words a clerk reads.
    answer = QMessageBox::Cancel;
    QTest::mouseClick(form->VNavegadorFrm->Button(kit::TNavigateBtn::nbRefresh), Qt::LeftButton);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text,
              u"Hay 1 cambios sin guardar o rechazados por el servidor. ¿Desea guardarlos?"_s);
    EXPECT_EQ(titles.last(), form->windowTitle());
    for (const QString& text : {shown.last().text, titles.last()})
        EXPECT_FALSE(text.contains(workers().objectName())) << text.toStdString();
    EXPECT_EQ(workers().ChangeCount(), 1) << "staying keeps it";

    // Later, from the menu: the record comes back as the other clerk left it.
    reconcileAnswer = kit::ReconcileDialog::TakeTheirs;
    form->Conciliar1->trigger();
    ASSERT_EQ(reconcileTexts.size(), 2);
    EXPECT_EQ(workers().ChangeCount(), 0);
    EXPECT_EQ(workers().RecordCount(), before);
    goTo(worker);
    EXPECT_EQ(field("NUM_CUSS").AsString().trimmed(), u"DE OTRO"_s);

    // Overtaken again and kept at once: deleted over the other clerk's change.
    database->exec(u"UPDATE NM_PESUN SET NUM_CUSS = 'OTRA VEZ'"_s + where,
                   {worker.employee, worker.contract});
    reconcileAnswer = kit::ReconcileDialog::KeepMine;
    deleteCurrent();
    EXPECT_EQ(reconcileTexts.size(), 3);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(workers().ChangeCount(), 0);
    EXPECT_EQ(workers().RecordCount(), before - 1);
}

DIZ_ON_BOTH_ENGINES(RefusedSaveTest);

}  // namespace
