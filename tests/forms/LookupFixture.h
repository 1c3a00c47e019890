#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "FormFixture.h"
#include "capture/DLLUFORM.h"
#include "forms/UHistorico.h"
#include "kit/widgets/DialogRunner.h"
#include "kit/widgets/TVPField.h"

// The main form with the module's capture dialog. Every dialog goes through the seam: the
// capture dialog and the history dialog are shown and handed to `onLookup` and `onHistory`
// (a lookup left open is cancelled, a history dialog left open is accepted), message boxes
// are recorded and closed.
class LookupFixture : public FormTest {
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

    kit::SClientDataSet& rows() const {
        return *Captura->findChild<kit::SClientDataSet*>(QStringLiteral("CdsTmp"));
    }
    // Makes the row whose column holds the value current in the lookup's list.
    void choose(const QString& column, const QVariant& value) const {
        ASSERT_TRUE(rows().Locate(column, value)) << column.toStdString();
    }
    static void press(QDialog& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }
    void accept() const { press(*Captura, "BitBtnAceptar"); }

    int showModal(QDialog& dialog, const std::function<void(QDialog&)>& user, int leftOpen) {
        QWidget* const before = QApplication::activeWindow();
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        // Active as a modal dialog is: the focus leaves the main form's edit.
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (user) user(dialog);
        if (dialog.isVisible()) dialog.done(leftOpen);
        // As a modal loop ends: the window below is active again.
        if (before) QApplication::setActiveWindow(before);
        return dialog.result();
    }

    int answer(QDialog& shown) {
        if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
            messages.append(box->text());
            return QMessageBox::Ok;
        }
        if (&shown == Captura) {
            ++lookupsShown;
            titles.append(shown.windowTitle());
            listed = rows().RecordCount();
            return showModal(shown, onLookup, QDialog::Rejected);
        }
        if (auto* history = qobject_cast<TFrmHistorico*>(&shown)) {
            ++historiesShown;
            return showModal(*history, onHistory, QDialog::Accepted);
        }
        ADD_FAILURE() << "unexpected dialog " << shown.metaObject()->className();
        return QDialog::Rejected;
    }

    std::function<void(QDialog&)> onLookup;
    std::function<void(QDialog&)> onHistory;
    int lookupsShown = 0;
    int historiesShown = 0;
    int listed = -1;
    QStringList titles;
    QStringList messages;
    kit::ScopedDialogHook hook{[this](QDialog& shown) { return answer(shown); }};
};
