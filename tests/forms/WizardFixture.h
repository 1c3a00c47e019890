#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <memory>

#include "FormFixture.h"
#include "address/UAsistente.h"
#include "capture/DLLUFORM.h"
#include "forms/UHistorico.h"
#include "framework/TQbeDialog.h"
#include "kit/widgets/DialogRunner.h"

using namespace Qt::StringLiterals;

// The main form on the demo database with the module's capture dialog, and every dialog
// answered through the seam: the address wizard is shown and played by `onWizard`, the capture
// dialog by `onCapture`, the criteria of a query by example by `onCriteria`; message boxes are
// recorded and accepted. A wizard left open is cancelled as Esc would.
class WizardTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        if (IsSkipped()) return;
        Captura = new TCaptura(nullptr);
    }
    void TearDown() override {
        delete Captura;
        Captura = nullptr;
        FormTest::TearDown();
    }

    int answer(QDialog& shown) {
        if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
            messages.append(box->text());
            return QMessageBox::Ok;
        }
        if (auto* criteria = qobject_cast<framework::TQbeDialog*>(&shown)) {
            ++criteriaAsked;
            return onCriteria ? onCriteria(*criteria) : int(QDialog::Rejected);
        }
        if (auto* capture = qobject_cast<TCaptura*>(&shown)) {
            ++capturesShown;
            capture->setResult(QDialog::Rejected);
            capture->show();
            if (onCapture) onCapture(*capture);
            if (capture->isVisible()) capture->reject();
            return capture->result();
        }
        if (auto* wizard = qobject_cast<TFrmAsistenteDirecciones*>(&shown)) {
            ++wizardsShown;
            wizard->setResult(QDialog::Rejected);
            wizard->show();
            QApplication::setActiveWindow(wizard);
            EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
            if (onWizard) onWizard(*wizard);
            wizardStayedOpen = wizard->isVisible();
            if (wizardStayedOpen) QTest::keyClick(wizard, Qt::Key_Escape);
            if (wizard->isVisible()) wizard->reject();
            return wizard->result();
        }
        // A changed worker type asks for its novelty date; the date proposed is taken.
        if (qobject_cast<TFrmHistorico*>(&shown)) return QDialog::Accepted;
        ADD_FAILURE() << "unexpected dialog " << shown.objectName().toStdString();
        return QDialog::Rejected;
    }

    // Types into an edit of the wizard and leaves it with Tab, as a clerk does.
    static void type(kit::TDBEdit* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Picks an entry of a type box as a clerk does.
    static void choose(QComboBox* box, const QString& entry) {
        box->setFocus(Qt::TabFocusReason);
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // Accepts the row of the capture dialog whose column has the value.
    static void acceptRow(TCaptura& capture, const QString& column, const QVariant& value) {
        auto* rows = capture.findChild<kit::SClientDataSet*>(QStringLiteral("CdsTmp"));
        ASSERT_NE(rows, nullptr);
        ASSERT_TRUE(rows->Locate(column, value)) << column.toStdString();
        QTest::mouseClick(capture.findChild<QAbstractButton*>(QStringLiteral("BitBtnAceptar")),
                          Qt::LeftButton);
    }

    // A worker record with both addresses empty and no dependants, its other columns set by
    // the assignments.
    WorkerKey arrangeBareWorker(int n, const QString& assignments = {}) {
        QString empty;
        for (const char* part :
             {"DIR_SUN", "TIV_DIR", "NBV_DIR", "NUV_DIR", "DTO_DIR", "INT_DIR", "MAN_DIR",
              "LOT_DIR", "KIL_DIR", "BLK_DIR", "ETA_DIR", "TIZ_DIR", "NBZ_DIR", "REF_DIR"}) {
            for (const QString& address : {u"1"_s, u"2"_s}) {
                const QString column = QString::fromLatin1(part) + address;
                if (!assignments.contains(column)) empty += column + u" = NULL, "_s;
            }
        }
        const WorkerKey key = arrangeWorker(
            n, empty + (assignments.isEmpty() ? u"COD_EMPR = COD_EMPR"_s : assignments));
        database->exec(
            u"DELETE FROM NM_DDSUF WHERE COD_EMPR = ? AND COD_EMPL = ? AND NRO_CONT = ?"_s,
            {kCompany, key.employee, key.contract.leftJustified(12)});
        return key;
    }

    kit::SClientDataSet& dependants() const { return *dm->SClntNmddsuf; }
    kit::SField& dependant(const char* name) const {
        return *dependants().FieldByName(QString::fromLatin1(name));
    }

    std::function<void(TFrmAsistenteDirecciones&)> onWizard;
    std::function<void(TCaptura&)> onCapture;
    std::function<int(framework::TQbeDialog&)> onCriteria;
    QStringList messages;
    int wizardsShown = 0;
    int capturesShown = 0;
    int criteriaAsked = 0;
    bool wizardStayedOpen = false;
    kit::ScopedDialogHook hook{[this](QDialog& shown) { return answer(shown); }};
};
