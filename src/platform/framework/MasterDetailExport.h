#pragma once

#include <QString>
#include <QVector>
#include <functional>

#include "ExportSink.h"
#include "kit/SClientDataSet.h"

namespace framework {

// Export of a master dataset and the detail datasets registered with it: the master's rows
// first, then, per detail, the detail rows of every master record, each led by the master's
// key values when the detail lacks those columns.
class MasterDetailExport {
public:
    // Runs after the master reached a record, before the detail is read: lets a detail that
    // does not follow the master by itself be opened for that record.
    using DetailCallback = std::function<void(kit::SClientDataSet& detail)>;
    // Told of the rows done so far; returning false stops the export, which then writes nothing.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    struct Column {
        QString fieldName;
        QString title;
    };
    struct Detail {
        kit::SClientDataSet* dataSet = nullptr;
        QString caption;
        DetailCallback callback;
    };

    void addDetail(kit::SClientDataSet* dataSet, const QString& caption, DetailCallback callback);
    const QVector<Detail>& details() const { return m_details; }

    // Returns false when the progress stopped it. Throws FrameworkError when the master is
    // being edited (moving would post the record) and on any failure of the sink.
    bool run(kit::SClientDataSet& master, const QString& caption, const QVector<Column>& columns,
             ExportSink& sink, const Progress& progress) const;

    // The cell of a field in a row: what the user sees for text and for fields that show a
    // text of their own, the typed value for numbers and dates.
    static QVariant cellValue(kit::SClientDataSet& dataSet, int row, const kit::SField& field);

private:
    QVector<Detail> m_details;
};

}  // namespace framework
