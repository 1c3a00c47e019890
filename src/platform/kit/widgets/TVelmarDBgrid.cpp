#include "TVelmarDBgrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include "GridDelegate.h"
#include "kit/ErrorHandler.h"
#include "kit/SDataSource.h"

namespace kit {

TVelmarDBgrid::TVelmarDBgrid(QWidget* parent)
    : QTableView(parent),
      m_model(m_columns),
      m_colorFilaA(palette().color(QPalette::Base)),
      m_colorFilaB(QColor(236, 242, 250)),
      m_colorFoco(palette().color(QPalette::Highlight)) {
    m_link.OnDataChange = [this](SField* field) { dataSetChanged(field); };
    m_link.OnStateChange = [this] { stateChanged(); };
    setModel(&m_model);
    setItemDelegate(new GridDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed row heights keep large datasets cheap: the view never measures rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(u'W') * 2);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { guarded([&] { titleClicked(section); }); });
    m_columns.m_onChanged = [this] {
        m_model.synchronize();
        applyColumns();
        horizontalHeader()->viewport()->update();
        viewport()->update();
    };
    m_model.SetRowColors(m_colorFilaA, m_colorFilaB);
    applyPalette();
}

TVelmarDBgrid::~TVelmarDBgrid() {
    m_columns.m_onChanged = nullptr;
    m_link.OnDataChange = nullptr;
    m_link.OnStateChange = nullptr;
}

void TVelmarDBgrid::SetDataSource(SDataSource* dataSource) { m_link.SetDataSource(dataSource); }

void TVelmarDBgrid::SetColorFilaA(const QColor& color) {
    m_colorFilaA = color;
    m_model.SetRowColors(m_colorFilaA, m_colorFilaB);
    viewport()->update();
}

void TVelmarDBgrid::SetColorFilaB(const QColor& color) {
    m_colorFilaB = color;
    m_model.SetRowColors(m_colorFilaA, m_colorFilaB);
    viewport()->update();
}

void TVelmarDBgrid::SetColorFoco(const QColor& color) {
    m_colorFoco = color;
    applyPalette();
}

void TVelmarDBgrid::SetBlankRow(bool on) {
    m_model.SetBlankRow(on);
    applyColumns();
    followCursor();
}

void TVelmarDBgrid::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_model.SetReadOnly(readOnly);
}

TColumn* TVelmarDBgrid::SelectedColumn() const {
    const int column = SelectedIndex();
    return column < 0 ? nullptr : &m_columns.Items(column);
}

SField* TVelmarDBgrid::SelectedField() const {
    const TColumn* column = SelectedColumn();
    return column ? column->Field() : nullptr;
}

int TVelmarDBgrid::SelectedIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && current.column() < m_columns.Count() ? current.column() : -1;
}

void TVelmarDBgrid::SetSelectedIndex(int column) {
    if (column < 0 || column >= m_model.columnCount()) return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row >= m_model.rowCount()) return;
    const QScopedValueRollback following(m_following, true);
    selectionModel()->setCurrentIndex(m_model.index(row, column),
                                      QItemSelectionModel::ClearAndSelect);
}

void TVelmarDBgrid::dataSetChanged(SField* field) {
    if (field && m_model.DataSet() == DataSet()) {
        const SClientDataSet* dataSet = DataSet();
        m_model.fieldChanged(dataSet ? dataSet->RecNo() - 1 : -1);
        return;
    }
    synchronize();
    followCursor();
}

void TVelmarDBgrid::stateChanged() {
    synchronize();
    followCursor();
}

void TVelmarDBgrid::synchronize() {
    SClientDataSet* dataSet = DataSet();
    const bool active = dataSet && dataSet->Active();
    if (dataSet != m_model.DataSet() || active != m_active || m_columns.DataSet() != dataSet ||
        (active && !m_columns.Persistent() && m_columns.Count() != dataSet->Fields().size())) {
        m_active = active;
        m_columns.rebuildFrom(dataSet);
        m_model.SetDataSet(dataSet);
        applyColumns();
        return;
    }
    if (m_model.synchronize())
        applyColumns();
    else
        viewport()->update();
}

void TVelmarDBgrid::followCursor() {
    const SClientDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active()) return;
    if (m_model.ShowsBlankRow()) {
        if (!currentIndex().isValid()) {
            m_following = true;
            selectionModel()->setCurrentIndex(
                m_model.index(0, std::min(m_lastColumn, m_model.columnCount() - 1)),
                QItemSelectionModel::ClearAndSelect);
            m_following = false;
        }
        return;
    }
    if (dataSet->RecNo() == 0) return;
    const int row = dataSet->RecNo() - 1;
    if (row >= m_model.rowCount()) return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row) return;
    int column = current.isValid() ? current.column() : 0;
    while (column < m_model.columnCount() - 1 && isColumnHidden(column)) ++column;
    const QScopedValueRollback following(m_following, true);
    selectionModel()->setCurrentIndex(m_model.index(row, column),
                                      QItemSelectionModel::ClearAndSelect);
}

void TVelmarDBgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid()) m_lastColumn = current.column();
    SClientDataSet* dataSet = DataSet();
    if (m_following || !current.isValid() || !dataSet || !dataSet->Active()) return;
    if (dataSet->IsEmpty()) return;  // the blank row stands for no record
    int row = current.row();
    if (row == dataSet->RecNo() - 1) return;
    guarded([&] { moveTo(*dataSet, row); });
}

void TVelmarDBgrid::moveTo(SClientDataSet& dataSet, int row) {
    try {
        // Leaving the record may post it or drop an untouched new one (a row less above).
        const int rowsBefore = dataSet.RecordCount();
        const int left = dataSet.RecNo() - 1;
        dataSet.CheckBrowseMode();
        if (dataSet.RecordCount() < rowsBefore && left < row) --row;
        dataSet.SetRecNo(row + 1);
    } catch (...) {
        QMetaObject::invokeMethod(
            this, [this] { followCursor(); }, Qt::QueuedConnection);
        throw;
    }
    followCursor();
}

void TVelmarDBgrid::applyColumns() {
    const QFontMetrics metrics = fontMetrics();
    const int charWidth = metrics.horizontalAdvance(u'0');
    for (int i = 0; i < m_columns.Count() && i < m_model.columnCount(); ++i) {
        const TColumn& column = m_columns.Items(i);
        setColumnHidden(i, !column.Visible());
        int width = column.Width();
        if (width <= 0) {
            const SField* field = column.Field();
            const int characters = field && field->DisplayWidth() > 0 ? field->DisplayWidth() : 10;
            const int titleWidth = metrics.horizontalAdvance(column.Title()) + 16;
            width = std::max(std::clamp(characters * charWidth + 12, 40, 320), titleWidth);
        }
        setColumnWidth(i, width);
    }
    if (m_sortColumn >= 0 && m_sortColumn < m_model.columnCount()) {
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    }
}

void TVelmarDBgrid::applyPalette() {
    QPalette colors = palette();
    colors.setColor(QPalette::Highlight, m_colorFoco);
    const bool dark = m_colorFoco.lightness() < 140;
    colors.setColor(QPalette::HighlightedText, dark ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(colors);
}

void TVelmarDBgrid::titleClicked(int section) {
    if (section < 0 || section >= m_columns.Count()) return;
    TColumn* column = &m_columns.Items(section);
    SClientDataSet* dataSet = DataSet();
    if (m_sortOnTitleClick && dataSet && dataSet->Active() && column->Field()) {
        const Qt::SortOrder order = section == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        dataSet->SortBy(column->FieldName(), order == Qt::AscendingOrder);
        m_sortColumn = section;
        m_sortOrder = order;
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(section, order);
    }
    Q_EMIT TitleClick(column);
}

bool TVelmarDBgrid::filterKey(QKeyEvent& event, QKeyEvent*& replaced) {
    replaced = nullptr;
    if (!OnKeyPress || event.text().isEmpty()) return true;
    const QChar typed = event.text().at(0);
    QChar key = typed;
    OnKeyPress(*this, key);
    if (key.isNull()) return false;
    if (key != typed)
        replaced = new QKeyEvent(event.type(), event.key(), event.modifiers(), QString(key));
    return true;
}

void TVelmarDBgrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        const TColumn* column = SelectedColumn();
        if (column && column->ButtonStyle() == TColumnButtonStyle::cbsEllipsis) {
            Q_EMIT EditButtonClick();
            return;
        }
    }
    QKeyEvent* replaced = nullptr;
    bool pass = false;  // a key whose handler failed goes no further
    guarded([&] { pass = filterKey(*event, replaced); });
    if (!pass) {
        event->accept();
        return;
    }
    const std::unique_ptr<QKeyEvent> owned(replaced);
    const QScopedValueRollback keyFiltered(m_keyFiltered, true);
    QTableView::keyPressEvent(replaced ? replaced : event);
}

bool TVelmarDBgrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || m_keyFiltered)
        return QTableView::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QKeyEvent* replaced = nullptr;
    bool pass = false;
    guarded([&] { pass = filterKey(*key, replaced); });
    if (!pass) return true;
    if (!replaced) return QTableView::eventFilter(watched, event);
    const std::unique_ptr<QKeyEvent> owned(replaced);
    const QScopedValueRollback keyFiltered(m_keyFiltered, true);
    QCoreApplication::sendEvent(watched, replaced);
    return true;
}

void TVelmarDBgrid::watchEditor(QWidget* editor) {
    editor->installEventFilter(this);
    if (QWidget* proxy = editor->focusProxy()) proxy->installEventFilter(this);
}

}  // namespace kit
