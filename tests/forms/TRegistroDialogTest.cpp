// The T-Registro command of the main form and its dialog, driven as a clerk would.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "FormFixture.h"
#include "forms/UTRegistro.h"
#include "kit/widgets/DialogRunner.h"

using namespace Qt::StringLiterals;

namespace {

class TRegistroDialogTest : public FormTest {
protected:
    // Runs the command; the dialog is handed to the test instead of waiting for the user.
    void runCommand(const std::function<void(TFrmTRegistro&)>& use) {
        bool shown = false;
        const kit::ScopedDialogHook hook([&](QDialog& dialog) {
            auto* export_ = qobject_cast<TFrmTRegistro*>(&dialog);
            if (!export_) return int(QDialog::Rejected);
            shown = true;
            export_->EdtCarpeta->setText(folder.path());
            use(*export_);
            return int(QDialog::Accepted);
        });
        form->ExportarTRegistro1->trigger();
        ASSERT_TRUE(shown);
    }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }
    static QString cell(const TFrmTRegistro& dialog, int row, int column) {
        return dialog.GrdProblemas->model()->index(row, column).data().toString();
    }

    QTemporaryDir folder;
};

TEST_F(TRegistroDialogTest, TheFileMenuAndTheToolBarOfferTheCommand) {
    open();
    EXPECT_TRUE(form->Archivo1->actions().contains(form->ExportarTRegistro1));
    EXPECT_EQ(form->ExportarTRegistro1->text(), u"Exportar T-Registro…"_s);
    ASSERT_NE(form->spbExportar->menu(), nullptr);
    EXPECT_TRUE(form->spbExportar->menu()->actions().contains(form->ExportarTRegistro1));

    runCommand([](TFrmTRegistro& dialog) {
        for (const QCheckBox* box : dialog.ChkEstructuras) EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(dialog.settings().structures, tregistro::allStructures());
        EXPECT_EQ(dialog.windowTitle(), u"Exportar T-Registro"_s);
    });
}

TEST_F(TRegistroDialogTest, ExportWritesTheFilesAndShowsTheirRecords) {
    open();
    runCommand([](TFrmTRegistro& dialog) {
        dialog.BtnExportar->click();
        EXPECT_EQ(dialog.GrdProblemas->model()->rowCount(), 0);
        ASSERT_EQ(dialog.LstArchivos->count(), 7);
        EXPECT_TRUE(
            dialog.LstArchivos->item(0)->text().endsWith(u"RP_20954255507.ide: 16 registros"_s))
            << dialog.LstArchivos->item(0)->text().toStdString();
        EXPECT_TRUE(dialog.LblResumen->text().startsWith(u"Sin observaciones"_s));
        EXPECT_TRUE(dialog.BtnExportar->isEnabled());
        EXPECT_FALSE(dialog.BtnCancelar->isEnabled());
    });
    EXPECT_EQ(files().size(), 7);
    EXPECT_TRUE(files().contains(u"RP_20954255507.per"_s));
}

TEST_F(TRegistroDialogTest, ProblemsAreListedSortedCopiedAndSavedBesideTheFiles) {
    database->exec(u"UPDATE NM_PESUN SET NIV_EDUC = 'ZZ' WHERE COD_EMPL = 33666016"_s);
    database->exec(u"UPDATE BI_EMPLE SET TEL_EMPL = '99-06959' WHERE COD_EMPL = 33666016"_s);
    open();
    runCommand([this](TFrmTRegistro& dialog) {
        dialog.BtnRevisar->click();
        ASSERT_EQ(dialog.GrdProblemas->model()->rowCount(), 2);
        EXPECT_TRUE(files().isEmpty()) << "a review writes nothing";

        dialog.GrdProblemas->sortByColumn(2, Qt::AscendingOrder);
        EXPECT_EQ(cell(dialog, 0, 2), u"5"_s);
        EXPECT_EQ(cell(dialog, 0, 3), u"Nivel educativo"_s);
        EXPECT_EQ(cell(dialog, 1, 2), u"11"_s) << "field numbers sort as numbers";
        EXPECT_EQ(cell(dialog, 1, 4), u"99-06959"_s);

        dialog.GrdProblemas->selectRow(1);
        dialog.BtnCopiar->click();
        const QString copied = QApplication::clipboard()->text();
        EXPECT_TRUE(copied.startsWith(u"Trabajador\tEstructura\tCampo\t"_s));
        EXPECT_TRUE(copied.contains(u"\t4 (.ide)\t11\tTeléfono\t99-06959\tSolo admite dígitos\n"_s))
            << copied.toStdString();
        EXPECT_FALSE(copied.contains(u"Nivel educativo"_s)) << "only the selected row";

        dialog.BtnExportar->click();
        EXPECT_EQ(files(), QStringList{u"RP_20954255507_observaciones.csv"_s});
        EXPECT_TRUE(dialog.LblResumen->text().contains(u"no se escribió ningún archivo"_s));

        dialog.ChkEscribirValidos->setChecked(true);
        dialog.BtnExportar->click();
        EXPECT_EQ(files().size(), 8);
        EXPECT_EQ(dialog.result().leftOut.size(), 2);
    });
}

TEST_F(TRegistroDialogTest, CancellingStopsTheExportAndLeavesNoFile) {
    open();
    runCommand([this](TFrmTRegistro& dialog) {
        // The click arrives while the export lets events through.
        QMetaObject::invokeMethod(dialog.BtnCancelar, &QPushButton::click, Qt::QueuedConnection);
        dialog.BtnExportar->click();
        EXPECT_TRUE(dialog.result().cancelled);
        EXPECT_TRUE(files().isEmpty());
        EXPECT_TRUE(dialog.LblResumen->text().startsWith(u"Exportación cancelada"_s));
    });
}

TEST_F(TRegistroDialogTest, ARecordBeingEditedIsNotExported) {
    open();
    workers().Edit();
    QStringList messages;
    {
        const kit::ScopedDialogHook hook([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages.append(box->text());
                return int(QMessageBox::Ok);
            }
            auto* export_ = qobject_cast<TFrmTRegistro*>(&dialog);
            if (!export_) return int(QDialog::Rejected);
            export_->EdtCarpeta->setText(folder.path());
            export_->BtnExportar->click();
            return int(QDialog::Accepted);
        });
        form->ExportarTRegistro1->trigger();
    }
    workers().Cancel();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(u"Guarde o cancele el registro"_s));
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
