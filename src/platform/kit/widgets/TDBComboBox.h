#pragma once

#include <QComboBox>

#include "FieldDataLink.h"

namespace kit {

// Data-aware drop-down list: a choice stores the entry's text, which the field cuts to its
// width. A stored value shows as the entry equal to the field's display text or text, or
// else the first entry that begins with the stored text.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    SDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(SDataSource* dataSource) { m_link.SetDataSource(dataSource); }
    const QString& DataField() const { return m_link.DataField(); }
    // An empty name detaches the box: replacing its items then leaves the record alone.
    void SetDataField(const QString& name) { m_link.SetDataField(name); }
    SField* Field() const { return m_link.Field(); }

    QStringList Items() const;
    void SetItems(const QStringList& items);
    // Selects an entry as the user would: the field receives its text.
    void SetItemIndex(int index);

Q_SIGNALS:
    // A choice was written to the field.
    void Change();

private:
    void choose(int index);
    void showField();
    void updateState();

    FieldDataLink m_link;
};

}  // namespace kit
