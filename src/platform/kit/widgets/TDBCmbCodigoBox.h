#pragma once

#include "FieldDataLink.h"
#include "TVrCmbCodigo.h"

namespace kit {

// Data-aware code combo: shows the entry whose code the field holds and stores the chosen
// entry's code.
class TDBCmbCodigoBox : public TVrCmbCodigo {
    Q_OBJECT
public:
    explicit TDBCmbCodigoBox(QWidget* parent = nullptr);

    SDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(SDataSource* dataSource) { m_link.SetDataSource(dataSource); }
    const QString& DataField() const { return m_link.DataField(); }
    void SetDataField(const QString& name) { m_link.SetDataField(name); }
    SField* Field() const { return m_link.Field(); }

    // Shows the field again after the items or codes were replaced.
    void Refresh() { showField(); }
    void SetItemIndex(int index);

Q_SIGNALS:
    void Change();

private:
    void choose(int index);
    void showField();
    void updateState();

    FieldDataLink m_link;
};

}  // namespace kit
