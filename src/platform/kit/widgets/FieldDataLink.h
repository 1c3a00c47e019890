#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "kit/SDataSource.h"

namespace kit {

// Ties one widget to a field of the dataset behind a data source. The field is looked up by
// name at each use, so the link survives the dataset being closed and opened again.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);

    SDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(SDataSource* dataSource);
    const QString& DataField() const { return m_dataField; }
    void SetDataField(const QString& name);

    SClientDataSet* DataSet() const;
    SField* Field() const;  // nullptr: no data source, no open dataset or no such field
    bool Active() const;
    bool Editing() const;
    // Whether the field may receive a value typed by the user (in the dataset's present state
    // or after AutoEdit puts it in edit).
    bool CanModify(bool autoEdit) const;
    // Puts the dataset in edit when it browses (an empty dataset starts a new record).
    void Edit();

    std::function<void()> OnDataChange;  // the record or this field changed
    std::function<void()> OnStateChange;
    std::function<void()> OnUpdateData;  // write pending text before a post

private:
    void dataChanged(SField* field);

    QPointer<SDataSource> m_dataSource;
    QString m_dataField;
    QMetaObject::Connection m_dataChange;
    QMetaObject::Connection m_stateChange;
    QMetaObject::Connection m_updateData;
};

}  // namespace kit
