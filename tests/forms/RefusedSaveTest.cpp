#include <QAction>
#include <QMessageBox>
#include <QToolButton>

#include "FormFixture.h"
#include "kit/widgets/DialogRunner.h"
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

DIZ_ON_BOTH_ENGINES(RefusedSaveTest);

}  // namespace
