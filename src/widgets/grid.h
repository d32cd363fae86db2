// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QTableWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace norvalis {

/// A rectangle of cells given by its first and last row and column, both inclusive.
struct CellBlock {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

/// The grid of the recall and results screens: a table of text cells whose
/// first rows and columns can be header cells.
///
/// Header cells are drawn in the header style, are never current and are never
/// edited. Column widths and row heights are given and read in twips (15 to a
/// pixel). The grid has no frame, no scroll bars and no headers of its own:
/// given the sum of its columns and rows as its size, it shows every cell.
/// Every cell keeps its own text, background, text colour, font size and
/// alignment; what a cell does not set comes from the grid.
///
/// Typing: while an answer cell is current, a character that the key filter
/// lets through opens a one-line editor on it holding that character; in the
/// editor the filter is asked again for every character, and only digits,
/// Backspace and Enter can do anything there. Arrow keys move the current
/// cell, also out of an open editor (which is stored first). Pasting, input
/// methods and drops never reach a cell.
class Grid : public QTableWidget {
    Q_OBJECT
public:
    /// Stands for every column (or row) where an operation takes one.
    static constexpr int All = -1;
    static constexpr int TwipsPerPixel = 15;

    /// The keys without text that reach a key filter, as the control
    /// characters they stand for.
    enum class ControlKey : char16_t { Backspace = 0x08, Tab = 0x09, Enter = 0x0d, Escape = 0x1b };
    /// The character a key filter sees for `key`.
    static constexpr QChar typedChar(ControlKey key) { return QChar(static_cast<char16_t>(key)); }

    /// Decides what a typed character becomes: the character itself, another
    /// one, or QChar() to discard it. `editing` tells whether the cell editor is open.
    using KeyFilter = std::function<QChar(QChar typed, bool editing)>;

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    void setRows(int rows);
    int rows() const { return rowCount(); }
    void setColumns(int columns);
    int columns() const { return columnCount(); }
    void setHeaderRows(int rows);
    void setHeaderColumns(int columns);
    int headerRows() const { return m_headerRows; }
    int headerColumns() const { return m_headerColumns; }
    bool isHeaderCell(int row, int column) const { return row < m_headerRows || column < m_headerColumns; }

    /// Font size of the whole grid, in points; cells with a size of their own keep it.
    void setGridFontSize(qreal points);
    qreal gridFontSize() const { return m_font.pointSizeF(); }

    /// Alignment of a column's contents, or of every column with All.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    /// Alignment of one cell, over its column's.
    void setCellAlignment(int row, int column, Qt::Alignment alignment);
    Qt::Alignment cellAlignment(int row, int column) const;

    /// Column width in twips, for one column or every column with All.
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    /// Row height in twips, for one row or every row with All.
    void setRowHeightTwips(int row, int twips);
    int rowHeightTwips(int row) const;
    /// The size that shows every cell: the sum of the columns and of the rows, in pixels.
    QSize contentSize() const;

    void setText(int row, int column, const QString &text);
    QString text(int row, int column) const;
    void setBlockText(const CellBlock &block, const QString &text);

    /// Background of a block; an empty value gives the cells back the grid's default.
    void setBlockBackground(const CellBlock &block, std::optional<QColor> colour);
    std::optional<QColor> cellBackground(int row, int column) const;
    void setBlockFontSize(const CellBlock &block, qreal points);
    /// The point size a cell's text is drawn in.
    qreal cellFontSize(int row, int column) const;
    void setBlockTextColour(const CellBlock &block, QColor colour);
    QColor cellTextColour(int row, int column) const;
    /// The font a cell's text is drawn in.
    QFont cellFont(int row, int column) const;

    /// Shows neighbouring cells of a column that hold equal texts as one cell,
    /// in the columns where merging is switched on (All: every column).
    void setMergeCells(bool on);
    void setColumnMerge(int column, bool on);

    /// Whether the lines between cells are drawn (they are by default).
    void setGridLines(bool on);

    /// Whether typing opens the cell editor (answer grids) or not (grids only to look at).
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    /// How assistive tools read an answer cell: as its caption ("question 27")
    /// and what it holds: its text, or "empty", or what `describe` says of it
    /// where given ("number 4, answer 7, right").
    void setCellCaption(std::function<QString(int row, int column)> caption) { m_caption = std::move(caption); }
    void setCellDescription(std::function<QString(int row, int column)> describe) { m_describe = std::move(describe); }
    /// What assistive tools read for the cell at `row`, `column`.
    QString spokenCell(int row, int column) const;
    /// A grid that shows one thing in several cells (a score) is read as one
    /// text, its accessible name, with no cells.
    void setReadAsText(bool on) { m_readAsText = on; }
    bool isReadAsText() const { return m_readAsText; }

    int currentRowIndex() const { return currentRow(); }
    int currentColumnIndex() const { return currentColumn(); }
    /// Makes an answer cell current; an open edit is stored in its cell first.
    /// Header cells and cells outside the grid are refused.
    void select(int row, int column);

    /// The text in the open cell editor, or an empty text when none is open.
    QString editText() const;
    bool isEditing() const;
    /// Ends an open edit, storing the editor's text in its cell; nothing when none is open.
    void commitEdit();
    /// The most characters the editor accepts.
    void setEditMaxLength(int length);

    void setKeyFilter(KeyFilter filter) { m_keyFilter = std::move(filter); }

signals:
    /// The editor is about to open on a cell.
    void editStarting(int row, int column);
    /// The user changed the text in the open editor (by typing or deleting).
    void editorTextChanged();
    /// The current cell moved; an edit open on the old cell has been stored already.
    void currentCellMoved(int oldRow, int oldColumn, int newRow, int newColumn);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    class Delegate;
    friend class Delegate;

    /// The key the editor is handed: true when the editor should act on it.
    bool editorKey(QKeyEvent *event);
    QLineEdit *activeEditor() const;
    QChar filtered(const QKeyEvent *event, bool editing) const;
    QTableWidgetItem *cell(int row, int column) const;
    /// What a cell set for itself in a role; invalid when it set nothing.
    QVariant ownValue(int row, int column, int role) const;
    void fillItems();
    void refreshFlags();
    void mergeColumn(int column);
    void mergeColumns(const CellBlock &block);
    template<typename Apply> void forBlock(const CellBlock &block, Apply apply);
    bool isAnswerCell(int row, int column) const;

    Delegate *m_delegate;
    QFont m_font;
    int m_headerRows = 0;
    int m_headerColumns = 0;
    int m_maxLength = 32767;
    bool m_editable = true;
    bool m_mergeCells = false;
    bool m_gridLines = true;
    QList<bool> m_mergeColumn;
    QList<Qt::Alignment> m_columnAlignment;
    KeyFilter m_keyFilter;
    std::function<QString(int, int)> m_caption;
    std::function<QString(int, int)> m_describe;
    bool m_readAsText = false;
    QPersistentModelIndex m_editIndex; ///< the cell the editor was last opened on
};

} // namespace norvalis
