#pragma once

#include <QColor>
#include <QTableView>
#include <functional>

#include "DataLink.h"
#include "DataSetTableModel.h"
#include "TDBGridColumns.h"

namespace kit {

// Data grid over an SClientDataSet through an SDataSource. Its current row follows the
// dataset's cursor and moves it; a click on a title sorts by that column (again: descending).
// Columns with a pick list edit through a drop-down; ellipsis columns show a "…" button that
// raises EditButtonClick (also Ctrl+Enter), and show it in every cell.
class TVelmarDBgrid : public QTableView {
    Q_OBJECT
public:
    explicit TVelmarDBgrid(QWidget* parent = nullptr);
    ~TVelmarDBgrid() override;

    SDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(SDataSource* dataSource);
    SClientDataSet* DataSet() const { return m_link.DataSet(); }

    TDBGridColumns& Columns() { return m_columns; }
    const TDBGridColumns& Columns() const { return m_columns; }

    QColor ColorFilaA() const { return m_colorFilaA; }
    void SetColorFilaA(const QColor& color);
    QColor ColorFilaB() const { return m_colorFilaB; }
    void SetColorFilaB(const QColor& color);
    QColor ColorFoco() const { return m_colorFoco; }
    void SetColorFoco(const QColor& color);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool SortOnTitleClick() const { return m_sortOnTitleClick; }
    void SetSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }
    // An open dataset without records shows one blank row with a current cell, so that its
    // column's button can be pressed and typing starts the first record.
    bool BlankRow() const { return m_model.BlankRow(); }
    void SetBlankRow(bool on);

    // The column and field of the current cell (nullptr when there is none).
    TColumn* SelectedColumn() const;
    SField* SelectedField() const;
    int SelectedIndex() const;  // grid column index, -1 when none
    void SetSelectedIndex(int column);

    // Key typed in the grid or its cell editor, before it takes effect; set it to QChar() to
    // discard it, or change it.
    std::function<void(TVelmarDBgrid&, QChar& key)> OnKeyPress;

Q_SIGNALS:
    void EditButtonClick();
    void TitleClick(kit::TColumn* column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void moveTo(SClientDataSet& dataSet, int row);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridDelegate;

    void dataSetChanged(SField* field);
    void stateChanged();
    void synchronize();
    void followCursor();
    void applyColumns();
    void applyPalette();
    void titleClicked(int section);
    // Runs OnKeyPress on a key event; false: the key is discarded. The event's text is
    // replaced when the handler changed the key.
    bool filterKey(QKeyEvent& event, QKeyEvent*& replaced);
    void watchEditor(QWidget* editor);

    TDBGridColumns m_columns;
    DataSetTableModel m_model;
    DataLink m_link;
    QColor m_colorFilaA;
    QColor m_colorFilaB;
    QColor m_colorFoco;
    bool m_readOnly = false;
    bool m_sortOnTitleClick = true;
    bool m_active = false;     // the dataset was open at the last synchronisation
    bool m_following = false;  // the view is being moved to the dataset's cursor
    bool m_keyFiltered = false;
    int m_sortColumn = -1;
    int m_lastColumn = 0;  // the current cell's column, kept while the rows are replaced
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

}  // namespace kit
