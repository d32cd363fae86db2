// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

#include <map>
#include <utility>

namespace norvalis {

class Grid;

/// A grid as assistive tools (a screen reader) see it: a table of its answer
/// cells alone, whose column and row descriptions are the header cells shown
/// above and beside them, and whose cells are read as the grid describes them
/// (Grid::spokenCell). A grid set to be read as one text (Grid::setReadAsText)
/// is a single text named by the grid's accessible name, without cells.
///
/// Cell interfaces are made when first asked for and kept, one per cell, so
/// that an event always names an object that is still there; a cell outside
/// the grid after it shrank reports itself invalid.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(Grid *grid);
    ~GridAccessible() override;

    /// Installs the factory that gives every Grid this interface (once).
    static void install();

    Grid *grid() const;
    /// The child index of the cell at `row`, `column` of the grid; -1 for a header cell.
    int childIndexOf(int row, int column) const;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { }

private:
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

} // namespace norvalis
