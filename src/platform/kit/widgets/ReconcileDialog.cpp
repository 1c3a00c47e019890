#include "ReconcileDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DialogRunner.h"
#include "kit/SField.h"

using namespace Qt::StringLiterals;

namespace kit {
namespace {

QString shown(const QVariant& value) {
    if (value.isNull()) return u"(vacío)"_s;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(u"dd/MM/yyyy HH:mm"_s);
    return value.toString().trimmed();
}

QString explanationOf(const SClientDataSet::TReconcile& info) {
    if (info.deletion >= 0)
        return info.theirs
                   ? u"Usted eliminó este registro, pero otro usuario lo modificó después "
                     u"de que usted lo leyera. «Conservar mis cambios» lo elimina de todos "
                     u"modos. Los campos que difieren van resaltados."_s
                   : u"Usted eliminó este registro, y otro usuario ya lo había eliminado."_s;
    return info.theirs ? u"Otro usuario modificó este registro después de que usted lo leyera. "
                         u"Los campos que difieren van resaltados."_s
                       : u"Otro usuario eliminó este registro después de que usted lo leyera."_s;
}

}  // namespace

ReconcileDialog::ReconcileDialog(const SClientDataSet& dataSet,
                                 const SClientDataSet::TReconcile& info, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"ReconcileDialog"_s);
    setWindowTitle(u"Cambios rechazados por el servidor"_s);
    auto* explanation = new QLabel(explanationOf(info), this);
    explanation->setObjectName(u"explicacion"_s);
    explanation->setWordWrap(true);

    auto* table = new QTableWidget(int(info.fields.size()), 3, this);
    table->setObjectName(u"campos"_s);
    table->setHorizontalHeaderLabels({u"Campo"_s,
                                      info.deletion >= 0 ? u"Al eliminarlo"_s : u"Sus valores"_s,
                                      u"En el servidor"_s});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // The differing fields first: they are what the user must decide on.
    QVector<int> order;
    for (int i = 0; i < info.fields.size(); ++i)
        if (info.differing.contains(info.fields.at(i))) order.append(i);
    for (int i = 0; i < info.fields.size(); ++i)
        if (!info.differing.contains(info.fields.at(i))) order.append(i);
    for (int row = 0; row < order.size(); ++row) {
        const int i = order.at(row);
        const SField* field = dataSet.FindField(info.fields.at(i));
        const QString cells[] = {field ? field->Title() : info.fields.at(i), shown(info.mine.at(i)),
                                 info.theirs ? shown(info.theirs->at(i)) : u"(eliminado)"_s};
        const bool differs = info.differing.contains(info.fields.at(i));
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (differs) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            table->setItem(row, column, item);
        }
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* keep =
        buttons->addButton(u"Conservar mis cambios"_s, QDialogButtonBox::AcceptRole);
    keep->setObjectName(u"conservar"_s);
    QPushButton* take =
        buttons->addButton(u"Tomar los del servidor"_s, QDialogButtonBox::DestructiveRole);
    take->setObjectName(u"tomar"_s);
    QPushButton* cancel = buttons->addButton(u"Cancelar"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancelar"_s);
    connect(keep, &QPushButton::clicked, this, [this] { done(KeepMine); });
    connect(take, &QPushButton::clicked, this, [this] { done(TakeTheirs); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(560, 420);
}

void ReconcileDialog::Run(SClientDataSet& dataSet, QWidget* parent) {
    const SClientDataSet::TReconcile info = dataSet.ReconcileInfo();
    ReconcileDialog dialog(dataSet, info, parent);
    switch (DialogRunner::run(dialog)) {
        case KeepMine:
            dataSet.KeepMyChanges(info);
            break;
        case TakeTheirs:
            dataSet.TakeServerValues(info);
            break;
        default:
            break;
    }
}

}  // namespace kit
