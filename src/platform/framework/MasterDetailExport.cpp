#include "MasterDetailExport.h"

#include <QScopeGuard>

#include "FrameworkError.h"

using namespace Qt::StringLiterals;

namespace framework {
namespace {

// Every master record is visited with its controls quiet; the cursor returns where it was.
class WalkGuard {
public:
    explicit WalkGuard(kit::SClientDataSet& dataSet)
        : m_dataSet(dataSet), m_recNo(dataSet.RecNo()) {
        m_dataSet.DisableControls();
    }
    ~WalkGuard() {
        try {
            if (m_dataSet.Active() && m_recNo > 0) m_dataSet.SetRecNo(m_recNo);
        } catch (...) {
            // The cursor stays where the walk failed; the failure itself already propagates.
        }
        m_dataSet.EnableControls();
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    kit::SClientDataSet& m_dataSet;
    int m_recNo;
};

QStringList titlesOf(const QVector<MasterDetailExport::Column>& columns) {
    QStringList titles;
    for (const auto& column : columns) titles.append(column.title);
    return titles;
}

}  // namespace

void MasterDetailExport::addDetail(kit::SClientDataSet* dataSet, const QString& caption,
                                   DetailCallback callback) {
    if (!dataSet)
        throw FrameworkError(u"No se indicó el conjunto de datos del detalle «%1»"_s.arg(caption));
    m_details.append({dataSet, caption, std::move(callback)});
}

QVariant MasterDetailExport::cellValue(kit::SClientDataSet& dataSet, int row,
                                       const kit::SField& field) {
    const bool typed = !field.IsText() && !field.OnGetText;
    if (typed) return dataSet.ValueAt(row, field);
    const QString text = dataSet.DisplayTextAt(row, field);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool MasterDetailExport::run(kit::SClientDataSet& master, const QString& caption,
                             const QVector<Column>& columns, ExportSink& sink,
                             const Progress& progress) const {
    if (!master.Active())
        throw FrameworkError(
            u"No hay datos que exportar: %1 está cerrado"_s.arg(master.objectName()));
    if (master.Editing())
        throw FrameworkError(u"Guarde o cancele los cambios del registro antes de exportar"_s);

    QVector<const kit::SField*> fields;
    for (const Column& column : columns) fields.append(master.FieldByName(column.fieldName));
    const int rows = master.RecordCount();
    const qint64 total = static_cast<qint64>(rows) * (1 + m_details.size());
    qint64 done = 0;
    const auto step = [&]() { return !progress || progress(++done, total); };

    sink.beginTable(caption, titlesOf(columns));
    for (int row = 0; row < rows; ++row) {
        QVector<QVariant> cells;
        cells.reserve(fields.size());
        for (const kit::SField* field : std::as_const(fields))
            cells.append(cellValue(master, row, *field));
        sink.addRow(cells);
        if (!step()) return false;
    }
    sink.endTable();

    if (!m_details.isEmpty()) {
        QVector<const kit::SField*> masterKeys;
        for (const kit::SField* field : master.Fields())
            if (field->IsKey() && !field->Calculated()) masterKeys.append(field);
        WalkGuard walk(master);
        for (const Detail& detail : m_details) {
            kit::SClientDataSet& data = *detail.dataSet;
            data.DisableControls();
            const auto enable = qScopeGuard([&data] { data.EnableControls(); });
            QVector<const kit::SField*> leading;
            for (const kit::SField* key : std::as_const(masterKeys))
                if (!data.FindField(key->FieldName())) leading.append(key);
            // By name: a detail without declared fields gets new ones at every opening.
            QStringList detailNames;
            bool headed = false;
            for (int row = 0; row < rows; ++row) {
                master.SetRecNo(row + 1);
                if (detail.callback) detail.callback(data);
                if (!data.Active()) {
                    if (!step()) return false;
                    continue;
                }
                if (!headed) {
                    QStringList titles;
                    for (const kit::SField* key : std::as_const(leading))
                        titles.append(key->Title());
                    for (const kit::SField* field : data.Fields()) {
                        if (!field->Visible()) continue;
                        detailNames.append(field->FieldName());
                        titles.append(field->Title());
                    }
                    sink.beginTable(detail.caption, titles);
                    headed = true;
                }
                QVector<const kit::SField*> detailFields;
                for (const QString& name : std::as_const(detailNames))
                    detailFields.append(data.FindField(name));
                for (int detailRow = 0; detailRow < data.RecordCount(); ++detailRow) {
                    QVector<QVariant> cells;
                    for (const kit::SField* key : std::as_const(leading))
                        cells.append(cellValue(master, row, *key));
                    for (const kit::SField* field : std::as_const(detailFields))
                        cells.append(field ? cellValue(data, detailRow, *field) : QVariant());
                    sink.addRow(cells);
                }
                if (!step()) return false;
            }
            if (!headed) sink.beginTable(detail.caption, {});
            sink.endTable();
        }
    }
    sink.commit();
    return true;
}

}  // namespace framework
