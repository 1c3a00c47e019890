#pragma once

#include <QDialog>

#include "ui_UHistorico.h"

class TDtmNmPesun;

// Confirms one change of a tracked parameter and its novelty date, on the history row being
// added to the data module's SClntNmHpesu. "Aceptar" is the way out; the system's close
// command rejects the dialog.
class TFrmHistorico : public QDialog, public Ui::TFrmHistorico {
    Q_OBJECT
public:
    TFrmHistorico(TDtmNmPesun& dataModule, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BitBtnAceptarClick();
};
