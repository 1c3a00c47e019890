#pragma once

#include <QStyledItemDelegate>

namespace kit {

class TVelmarDBgrid;

// Cell editors of the data grid: a drop-down for columns with a pick list, an edit with a
// "…" button for ellipsis columns, a plain edit cut to the field's width otherwise.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(TVelmarDBgrid& grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    TVelmarDBgrid& m_grid;
};

}  // namespace kit
