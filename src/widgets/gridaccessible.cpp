// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/gridaccessible.h"

#include "widgets/grid.h"

#include <QPointer>

namespace norvalis {

namespace {

/// One answer cell of a grid.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Row and column are grid coordinates, header rows and columns included. The constructor does
    // not check them; isValid judges them on each call.
    GridCell(Grid *grid, int row, int column)
        : m_grid(grid)
        , m_row(row)
        , m_column(column)
    { }

    bool isValid() const override
    {
        // The cell interface is kept in GridAccessible::m_cells after the grid shrinks or is
        // destroyed, so validity is worked out afresh each time. The QPointer reads null once the
        // Grid is gone, and a cell beyond the current row or column count, or one that has become
        // a header cell, reports invalid.
        return m_grid && m_row < m_grid->rows() && m_column < m_grid->columns()
            && !m_grid->isHeaderCell(m_row, m_column);
    }
    // The cell has no QObject of its own; the grid is reached through parent().
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    // This is the grid's interface, which gridFactory makes a GridAccessible for.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        // The Name is the grid's spoken form of the cell and the Value is its shown text. Every
        // other text type is empty.
        switch (type) {
        case QAccessible::Name:
            return m_grid->spokenCell(m_row, m_column);
        case QAccessible::Value:
            return m_grid->text(m_row, m_column);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates, so only its top-left is mapped to global screen
        // coordinates; the size stays as it is.
        const QRect r = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // Focused only while the grid itself has the keyboard and its current cell is this one.
        s.focused =
            m_grid->hasFocus() && m_grid->currentRowIndex() == m_row && m_grid->currentColumnIndex() == m_column;
        s.readOnly = !m_grid->isEditable();
        s.editable = m_grid->isEditable();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // Table-relative, with the header columns removed. With one header column, grid column 3 is
    // table column 2, which matches the shift GridAccessible::cellAt adds back.
    int columnIndex() const override { return m_grid ? m_column - m_grid->headerColumns() : -1; }
    int rowIndex() const override { return m_grid ? m_row - m_grid->headerRows() : -1; }
    bool isSelected() const override { return false; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // This goes null when the Grid is destroyed, which the null checks above rely on.
    QPointer<Grid> m_grid;
    int m_row;
    int m_column;
};

QAccessibleInterface *gridFactory(const QString &className, QObject *object)
{
    auto *grid = qobject_cast<Grid *>(object);
    // Qt asks each factory with every class name up the object's meta-object chain, so a Grid
    // subclass also matches through this base name.
    return className == QLatin1String("norvalis::Grid") && grid ? new GridAccessible(grid) : nullptr;
}

} // namespace

GridAccessible::GridAccessible(Grid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{ }

GridAccessible::~GridAccessible()
{
    // Each registered cell is deleted through its id, so none outlives the table.
    for (const auto &[cell, id] : m_cells)
        QAccessible::deleteAccessibleInterface(id);
}

void GridAccessible::install()
{
    // The function-local static is initialised once, so repeated calls register the factory only
    // once. The comma expression just yields a value to initialise.
    static const bool installed = (QAccessible::installFactory(gridFactory), true);
    Q_UNUSED(installed);
}

Grid *GridAccessible::grid() const
{
    // This cast relies on gridFactory building this interface only for Grid objects.
    return static_cast<Grid *>(widget());
}

int GridAccessible::childIndexOf(int row, int column) const
{
    const Grid *g = grid();
    if (g->isReadAsText() || g->isHeaderCell(row, column) || row >= g->rows() || column >= g->columns())
        return -1;
    // This is a row-major index over answer cells only. With one header row and one header column
    // in a 26-column grid, cell (2, 3) gives (2 - 1) * 25 + 3 - 1 = 27.
    return (row - g->headerRows()) * columnCount() + column - g->headerColumns();
}

void *GridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // A grid read as one text offers no table interface and falls back to the widget's.
    if (type == QAccessible::TableInterface && !grid()->isReadAsText())
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role GridAccessible::role() const
{
    return grid()->isReadAsText() ? QAccessible::StaticText : QAccessible::Table;
}

QString GridAccessible::text(QAccessible::Text type) const
{
    return type == QAccessible::Name ? grid()->accessibleName() : QAccessibleWidget::text(type);
}

int GridAccessible::childCount() const
{
    // A grid read as text has no cell children at all.
    return grid()->isReadAsText() ? 0 : rowCount() * columnCount();
}

QAccessibleInterface *GridAccessible::child(int index) const
{
    const int columns = columnCount();
    // The zero-column check keeps the division below from dividing by zero.
    if (index < 0 || index >= childCount() || columns == 0)
        return nullptr;
    // Index 27 with 25 columns gives table cell (1, 2), which cellAt shifts to grid cell (2, 3).
    return cellAt(index / columns, index % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->role() != QAccessible::Cell)
        return -1;
    // This is a linear search over the cells made so far; a cell never handed out cannot be found
    // and gives -1.
    for (const auto &[cell, id] : m_cells)
        if (QAccessible::accessibleInterface(id) == child)
            return childIndexOf(cell.first, cell.second);
    return -1;
}

QAccessibleInterface *GridAccessible::childAt(int x, int y) const
{
    const Grid *g = grid();
    // x and y are screen coordinates, mapped into the viewport that indexAt expects.
    const QPoint at = g->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = g->indexAt(at);
    if (!index.isValid())
        return nullptr;
    const int i = childIndexOf(index.row(), index.column());
    return i < 0 ? nullptr : child(i);
}

QAccessibleInterface *GridAccessible::cellAt(int row, int column) const
{
    Grid *g = grid();
    // Row and column here are table coordinates, with the headers excluded.
    if (g->isReadAsText() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    const std::pair<int, int> cell{row + g->headerRows(), column + g->headerColumns()};
    // Returning the interface already registered keeps one id per cell, so events and lookups
    // agree.
    if (const auto known = m_cells.find(cell); known != m_cells.end())
        return QAccessible::accessibleInterface(known->second);
    auto *made = new GridCell(g, cell.first, cell.second);
    // Qt takes the registered interface into its cache; the id is kept for the destructor.
    m_cells[cell] = QAccessible::registerAccessibleInterface(made);
    return made;
}

namespace {
/// The texts of the header cells above a column (`down` the header rows) or
/// beside a row (across the header columns), as they are shown.
QString headerTexts(const Grid &grid, int line, bool down)
{
    QStringList texts;
    // Going down reads column `line` in each header row; going across reads row `line` in each
    // header column. The result is empty when there are no headers.
    for (int i = 0; i < (down ? grid.headerRows() : grid.headerColumns()); ++i)
        texts.append(down ? grid.text(i, line) : grid.text(line, i));
    return texts.join(QLatin1Char(' '));
}
} // namespace

QString GridAccessible::columnDescription(int column) const
{
    return headerTexts(*grid(), column + grid()->headerColumns(), true);
}

QString GridAccessible::rowDescription(int row) const
{
    return headerTexts(*grid(), row + grid()->headerRows(), false);
}

int GridAccessible::columnCount() const
{
    // Clamped to 0 when there are more header columns than columns.
    return std::max(0, grid()->columns() - grid()->headerColumns());
}

int GridAccessible::rowCount() const
{
    return std::max(0, grid()->rows() - grid()->headerRows());
}

} // namespace norvalis
