// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/grid.h"

#include "widgets/gridaccessible.h"

#include "core/rounding.h"
#include "skin/fonts.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace norvalis {

namespace {

// Fallback colours: a cell without its own background is filled with CellBackground, or
// HeaderBackground for a header cell; HeaderText and CellText are the matching fallbacks chosen in
// cellTextColour.
constexpr QColor CellBackground{255, 255, 255};
constexpr QColor HeaderBackground{222, 232, 246};
constexpr QColor HeaderText{11, 3, 103};
constexpr QColor CellText{0, 0, 0};
constexpr QColor GridLine{150, 168, 196};
constexpr QColor CurrentMark{11, 3, 103};
// Pen width of the frame drawn around the current cell; updateEditorGeometry insets the editor by
// the same amount so the frame stays visible around an open editor.
constexpr int CurrentMarkWidth = 2;
// How long destroyEditor keeps a closed, hidden editor alive before it is deleted.
constexpr std::chrono::seconds ClosedEditorKept{3};

// What a cell may set for itself beyond Qt's own roles.
constexpr int FontSizeRole = Qt::UserRole + 1;
// Read back through ownValue, where an invalid QVariant means the cell set nothing and the grid's
// default applies.
constexpr int OwnBackgroundRole = Qt::UserRole + 2;
constexpr int OwnTextColourRole = Qt::UserRole + 3;

// Divides by TwipsPerPixel (15) and rounds the quotient with roundHalfEven; 300 twips gives
// exactly 20 pixels, while 310 twips (20.67) has to become a whole pixel count.
int twipsToPixels(int twips)
{
    return roundHalfEven(twips / double(Grid::TwipsPerPixel));
}

/// Ctrl+Tab and Ctrl+Shift+Tab move the keyboard focus on to the next control.
bool leavesTheGrid(const QKeyEvent *event)
{
    // The Control bit is tested as a mask, so Ctrl+Shift+Tab (which Qt reports as Key_Backtab)
    // matches as well.
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (event->modifiers() & Qt::ControlModifier);
}

// Keys that keyPressEvent turns into a moveCursor action; editorKey lets Home and End through to
// the editor instead.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

/// Calls `apply` for index `which` of `count`, or for every index when `which` is Grid::All.
template<typename Apply> void forIndex(int which, int count, Apply apply)
{
    // A single index outside 0..count-1 calls nothing: forIndex(5, 3, ...) does no work.
    for (int i = 0; i < count; ++i)
        if (which == Grid::All || which == i)
            apply(i);
}

// Used while the grid is editable; keyPressEvent relies on AnyKeyPressed being in this set when it
// opens the editor with the typed key.
constexpr QAbstractItemView::EditTriggers TypingTriggers =
    QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked;

// ASCII digits only; the null QChar that a key filter returns to discard a key fails this test, so
// a discarded key does nothing.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

/// Paints every cell itself (background, grid lines, text, the mark of the
/// current cell), so that no selection tint or focus frame of the style covers
/// a cell's colour, and gives answer cells a digits-only line editor.
class Grid::Delegate final : public QStyledItemDelegate {
public:
    // The grid is the QObject parent, so the grid owns the delegate.
    explicit Delegate(Grid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        // Header cells get the header fallback colours and never get the current-cell mark.
        const bool header = m_grid->isHeaderCell(row, column);
        const QRect r = option.rect;
        painter->save();
        // The clip keeps long text from spilling into neighbouring cells.
        painter->setClipRect(r);
        painter->fillRect(r, m_grid->cellBackground(row, column).value_or(header ? HeaderBackground : CellBackground));
        if (m_grid->m_gridLines) {
            painter->setPen(GridLine);
            // Only the right and bottom edges are drawn, and a cell's left and top lines come from
            // its neighbours. A merged cell's rect covers its whole span, so no line runs through
            // it.
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }

        QString text = m_grid->text(row, column);
        if (!text.isEmpty()) {
            // A CRLF pair becomes a single line break instead of showing a stray character.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            painter->setFont(m_grid->cellFont(row, column));
            painter->setPen(m_grid->cellTextColour(row, column));
            // The 2-pixel left and 3-pixel right insets keep the text off the grid lines.
            painter->drawText(r.adjusted(2, 0, -3, -1), int(m_grid->cellAlignment(row, column)), text);
        }
        if (!header && index == m_grid->currentIndex()) {
            // The pen is centred on the rectangle's edges, so the rectangle is inset by half its
            // width. In a 60x20 cell it becomes (1,1) 57x17, and the 2-pixel strokes cover pixels
            // 0–2 and 57–59, inside the cell.
            const qreal inset = CurrentMarkWidth / 2.0;
            painter->setPen(QPen(CurrentMark, CurrentMarkWidth));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(r).adjusted(inset, inset, -inset - 1, -inset - 1));
        }
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Recorded so that activeEditor can find this editor through indexWidget. The persistent
        // index follows its cell if rows or columns move.
        m_grid->m_editIndex = index;
        // Emitted before the editor exists, so a handler cannot reach it through editText yet.
        emit m_grid->editStarting(index.row(), index.column());
        auto *editor = new QLineEdit(parent);
        if (m_grid->m_caption)
            editor->setAccessibleName(m_grid->m_caption(index.row(), index.column()));
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        editor->setFont(m_grid->cellFont(index.row(), index.column()));
        // m_maxLength starts at 32767; setEditMaxLength also updates an editor that is already
        // open.
        editor->setMaxLength(m_grid->m_maxLength);
        // The validator rejects any non-digit text that reaches the editor. It is built once and
        // shared by every editor.
        static const QRegularExpression digits(QStringLiteral("[0-9]*"));
        editor->setValidator(new QRegularExpressionValidator(digits, editor));
        editor->setContextMenuPolicy(Qt::NoContextMenu);
        editor->setAcceptDrops(false);
        // Input methods are off, so composed text cannot bypass editorKey and the key filter.
        editor->setAttribute(Qt::WA_InputMethodEnabled, false);
        QPalette pal = editor->palette();
        pal.setColor(QPalette::Base, CellBackground);
        pal.setColor(QPalette::Text, CellText);
        editor->setPalette(pal);
        // textEdited fires only on user changes, so the setText in setEditorData does not emit
        // editorTextChanged.
        connect(editor, &QLineEdit::textEdited, m_grid, &Grid::editorTextChanged);
        return editor;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &) const override
    {
        // A closed editor is kept a moment before it goes: a screen reader
        // reads the events of an editor that lived for one keystroke after
        // the fact, and finds nothing there if the editor is gone already.
        editor->hide();
        // The editor is the timer's context, so the deletion is dropped if the editor goes first.
        QTimer::singleShot(ClosedEditorKept, editor, &QObject::deleteLater);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The cast holds because createEditor only ever makes a QLineEdit.
        auto *line = static_cast<QLineEdit *>(editor);
        line->setText(m_grid->text(index.row(), index.column()));
        line->selectAll(); // a typed digit replaces what the cell held
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Stored under EditRole, which for a QTableWidgetItem is the same text that text() and
        // setText use.
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Inside the grid lines and the mark of the current cell, which stay visible around it.
        editor->setGeometry(
            option.rect.adjusted(CurrentMarkWidth, CurrentMarkWidth, -CurrentMarkWidth - 1, -CurrentMarkWidth - 1));
    }

protected:
    // Qt's delegate installs this filter on each editor it creates; returning true swallows the
    // event.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Only what the grid lets through reaches the line editor.
            return !m_grid->editorKey(static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button would paste the X selection.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
                return true;
            break;
        case QEvent::FocusOut:
            // Another window became active (the user clicked elsewhere, the
            // program was minimised): the answer half typed stays open, and
            // the next digit goes on with it once the window is back.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
                return false;
            // Focus lost for other reasons falls through to the base filter, which commits the
            // text and closes the editor.
            break;
        default:
            break;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Not owned: the delegate is the grid's child.
    Grid *m_grid;
};

Grid::Grid(QWidget *parent)
    : QTableWidget(parent)
    , m_delegate(new Delegate(this))
    , m_font(fonts::tahoma(8.25, true))
{
    GridAccessible::install();
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // With no scroll bars or frame, the grid is expected to be sized to contentSize so that every
    // cell shows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setAutoScroll(false);
    setShowGrid(false); // the delegate draws the lines, so they follow merged cells
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // With NoSelection nothing is ever selected, so no selection tint or selection announcement
    // can arise.
    setSelectionMode(NoSelection);
    // Tab stays in a grid that takes typing, where a stray one must not carry
    // the typing off to a button; Ctrl+Tab is the way out, as in other views
    // that keep Tab. From a grid that is only looked at, Tab moves on.
    setTabKeyNavigation(m_editable);
    setDragDropMode(NoDragDrop);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
    setEditTriggers(TypingTriggers);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        // A minimum of 1 lets small twip sizes through instead of clamping them to the style's
        // minimum section size.
        header->setMinimumSectionSize(1);
        // Fixed sizes: only the twips setters change widths and heights.
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    QPalette pal = palette();
    // Base also fills the viewport area outside the cells.
    pal.setColor(QPalette::Base, CellBackground);
    setPalette(pal);

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int oldRow, int oldColumn) {
        // QTableWidget gives the new cell first; the signal reorders the arguments so the old cell
        // comes first.
        emit currentCellMoved(oldRow, oldColumn, row, column);
    });
}

Grid::~Grid() = default;

QString Grid::spokenCell(int row, int column) const
{
    const QString shown = text(row, column);
    // A describe callback replaces the shown text entirely. Without one, an empty cell reads as
    // "empty".
    const QString what = m_describe ? m_describe(row, column) : shown.isEmpty() ? QStringLiteral("empty") : shown;
    const QString caption = m_caption ? m_caption(row, column) : QString();
    // With caption "question 27" and an empty cell this gives "question 27, empty"; with an empty
    // caption, only the second part is returned.
    return caption.isEmpty() ? what : caption + QLatin1String(", ") + what;
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The table view's own announcement numbers the cells as if its hidden
    // headers were there; the grid announces the cell itself, as it is read.
    QAbstractItemView::currentChanged(current, previous);
    // The grid announces only while an assistive tool is active, the index is valid and the grid
    // itself has the focus.
    if (!QAccessible::isActive() || !current.isValid() || !hasFocus())
        return;
    // The dynamic_cast yields null if the interface is not a GridAccessible; that case and a child
    // index below 0 both announce nothing.
    auto *table = dynamic_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(this));
    const int child = table ? table->childIndexOf(current.row(), current.column()) : -1;
    if (child < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void Grid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Nothing is ever selected; the table view would announce it by its own numbering.
    QAbstractItemView::selectionChanged(selected, deselected);
}

void Grid::setRows(int rows)
{
    // Negative counts become 0; fillItems then gives the new cells items and flags.
    setRowCount(std::max(0, rows));
    fillItems();
}

void Grid::setColumns(int columns)
{
    setColumnCount(std::max(0, columns));
    // The per-column lists are kept at columnCount entries. New columns start left-aligned and
    // vertically centred, with merging off.
    m_columnAlignment.resize(columnCount(), Qt::AlignLeft | Qt::AlignVCenter);
    m_mergeColumn.resize(columnCount(), false);
    fillItems();
}

void Grid::setHeaderRows(int rows)
{
    // Changing the header counts re-flags every cell, because which cells are headers has changed.
    m_headerRows = std::max(0, rows);
    refreshFlags();
}

void Grid::setHeaderColumns(int columns)
{
    m_headerColumns = std::max(0, columns);
    refreshFlags();
}

void Grid::fillItems()
{
    // Existing items are kept, so resizing preserves each cell's text and its own roles; only
    // empty positions get a new item.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (!item(r, c))
                setItem(r, c, new QTableWidgetItem);
    refreshFlags();
}

void Grid::refreshFlags()
{
    // Header cells get no flags at all. Answer cells are always enabled and editable only while
    // the grid is. With one header row and one header column, (0,3) gets no flags and (2,3) gets
    // the answer flags.
    const Qt::ItemFlags answer = m_editable ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem *i = item(r, c))
                i->setFlags(isHeaderCell(r, c) ? Qt::NoItemFlags : answer);
}

void Grid::setEditable(bool on)
{
    m_editable = on;
    // Tab stays in the grid only while it takes typing, as the constructor sets up; NoEditTriggers
    // keeps a double click from opening an editor.
    setTabKeyNavigation(on);
    setEditTriggers(on ? TypingTriggers : NoEditTriggers);
    refreshFlags();
}

void Grid::setGridLines(bool on)
{
    m_gridLines = on;
    // The delegate reads m_gridLines at paint time, so a repaint is all it takes.
    viewport()->update();
}

void Grid::setGridFontSize(qreal points)
{
    // Cells with their own FontSizeRole keep that size; the rest follow, because cellFontSize
    // falls back to m_font.
    m_font.setPointSizeF(points);
    viewport()->update();
}

void Grid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // A cell's own alignment still takes precedence over the column's.
    forIndex(column, columnCount(), [&](int c) { m_columnAlignment[c] = alignment; });
    viewport()->update();
}

void Grid::setCellAlignment(int row, int column, Qt::Alignment alignment)
{
    // Out-of-range cells are ignored because cell returns null. The value is stored as an int,
    // which cellAlignment reads back first.
    if (QTableWidgetItem *i = cell(row, column))
        i->setData(Qt::TextAlignmentRole, int(alignment));
}

QVariant Grid::ownValue(int row, int column, int role) const
{
    const QTableWidgetItem *i = cell(row, column);
    return i ? i->data(role) : QVariant();
}

Qt::Alignment Grid::cellAlignment(int row, int column) const
{
    // Precedence: the cell's own alignment, then its column's, then left and vertically centred
    // for a column outside the list.
    const QVariant own = ownValue(row, column, Qt::TextAlignmentRole);
    if (own.isValid())
        return Qt::Alignment(own.toInt());
    return column >= 0 && column < m_columnAlignment.size() ? m_columnAlignment[column]
                                                            : Qt::AlignLeft | Qt::AlignVCenter;
}

void Grid::setColumnWidthTwips(int column, int twips)
{
    const int pixels = twipsToPixels(twips);
    // With All the header's default size changes too, so columns added later by setColumns also
    // get this width.
    if (column == All)
        horizontalHeader()->setDefaultSectionSize(pixels);
    forIndex(column, columnCount(), [&](int c) { setColumnWidth(c, pixels); });
}

int Grid::columnWidthTwips(int column) const
{
    // Multiplies the pixel width back, so the result is always a multiple of 15; 310 twips set
    // does not read back as 310.
    return columnWidth(column) * TwipsPerPixel;
}

void Grid::setRowHeightTwips(int row, int twips)
{
    const int pixels = twipsToPixels(twips);
    if (row == All)
        verticalHeader()->setDefaultSectionSize(pixels);
    forIndex(row, rowCount(), [&](int r) { setRowHeight(r, pixels); });
}

int Grid::rowHeightTwips(int row) const
{
    // Like columnWidthTwips, the result is the stored pixel height times 15.
    return rowHeight(row) * TwipsPerPixel;
}

QSize Grid::contentSize() const
{
    // There are no frame or headers to add, so these sums are the whole area the cells need.
    int width = 0;
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    int height = 0;
    for (int r = 0; r < rowCount(); ++r)
        height += rowHeight(r);
    return {width, height};
}

QTableWidgetItem *Grid::cell(int row, int column) const
{
    // Gives null for any position outside the grid, so every per-cell getter and setter quietly
    // ignores bad coordinates.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    return item(row, column);
}

void Grid::setText(int row, int column, const QString &text)
{
    if (QTableWidgetItem *i = cell(row, column)) {
        i->setText(text);
        // Changing a text can join or split runs of equal texts, so the column's merging is
        // rebuilt.
        mergeColumn(column);
    }
}

QString Grid::text(int row, int column) const
{
    const QTableWidgetItem *i = cell(row, column);
    return i ? i->text() : QString();
}

template<typename Apply> void Grid::forBlock(const CellBlock &block, Apply apply)
{
    // The block is clamped to the grid, and a block whose first index is past its last does
    // nothing. Rows -2..1 on a 3-row grid cover rows 0..1. Items are non-null here because
    // fillItems made one for each position.
    for (int r = std::max(0, block.firstRow); r <= std::min(block.lastRow, rowCount() - 1); ++r)
        for (int c = std::max(0, block.firstColumn); c <= std::min(block.lastColumn, columnCount() - 1); ++c)
            apply(item(r, c));
}

void Grid::setBlockText(const CellBlock &block, const QString &text)
{
    forBlock(block, [&](QTableWidgetItem *i) { i->setText(text); });
    // The columns are merged once, after every text in the block is set.
    mergeColumns(block);
}

void Grid::setBlockBackground(const CellBlock &block, std::optional<QColor> colour)
{
    // An empty optional is stored as an invalid QVariant, which cellBackground reports as unset,
    // so paint returns to the default.
    const QVariant value = colour ? QVariant(*colour) : QVariant();
    forBlock(block, [&](QTableWidgetItem *i) {
        // Only cells whose value differs are written.
        if (i->data(OwnBackgroundRole) != value)
            i->setData(OwnBackgroundRole, value);
    });
}

std::optional<QColor> Grid::cellBackground(int row, int column) const
{
    const QVariant own = ownValue(row, column, OwnBackgroundRole);
    if (!own.isValid())
        return std::nullopt;
    // Returning nullopt lets paint choose between the header and cell defaults.
    return own.value<QColor>();
}

void Grid::setBlockFontSize(const CellBlock &block, qreal points)
{
    // Stored per cell, so later setGridFontSize calls do not change these cells.
    forBlock(block, [&](QTableWidgetItem *i) { i->setData(FontSizeRole, points); });
}

qreal Grid::cellFontSize(int row, int column) const
{
    const QVariant own = ownValue(row, column, FontSizeRole);
    return own.isValid() ? own.toReal() : m_font.pointSizeF();
}

QFont Grid::cellFont(int row, int column) const
{
    const qreal points = cellFontSize(row, column);
    // The grid font is returned as it is when the sizes match. Otherwise a copy changes only the
    // size, keeping the family and weight.
    if (points == m_font.pointSizeF())
        return m_font;
    QFont font = m_font;
    font.setPointSizeF(points);
    return font;
}

void Grid::setBlockTextColour(const CellBlock &block, QColor colour)
{
    forBlock(block, [&](QTableWidgetItem *i) { i->setData(OwnTextColourRole, colour); });
}

QColor Grid::cellTextColour(int row, int column) const
{
    const QVariant own = ownValue(row, column, OwnTextColourRole);
    if (own.isValid())
        return own.value<QColor>();
    // Header and answer cells have different default text colours.
    return isHeaderCell(row, column) ? HeaderText : CellText;
}

void Grid::setMergeCells(bool on)
{
    m_mergeCells = on;
    // Every column is rebuilt, so the switch takes effect for all columns at once.
    for (int c = 0; c < columnCount(); ++c)
        mergeColumn(c);
}

void Grid::setColumnMerge(int column, bool on)
{
    // m_mergeColumn has columnCount entries because setColumns sizes it, so every index that
    // forIndex passes is in range.
    forIndex(column, columnCount(), [&](int c) {
        m_mergeColumn[c] = on;
        mergeColumn(c);
    });
}

void Grid::mergeColumns(const CellBlock &block)
{
    for (int c = std::max(0, block.firstColumn); c <= std::min(block.lastColumn, columnCount() - 1); ++c)
        mergeColumn(c);
}

void Grid::mergeColumn(int column)
{
    // A column merges only when merging is on for the grid and for that column.
    const bool merging = m_mergeCells && column >= 0 && column < m_mergeColumn.size() && m_mergeColumn[column];
    if (!merging && !m_mergeCells)
        return; // nothing was ever merged in a grid that does not merge
    // All spans in the column are cleared first, so runs are always rebuilt from the current
    // texts.
    for (int r = 0; r < rowCount(); ++r)
        if (rowSpan(r, column) > 1)
            setSpan(r, column, 1, 1);
    if (!merging)
        return;
    // The scan runs over all rows, header rows included, and equal empty texts count as a run.
    // Texts A,A,B,B,B,C give spans over rows 0–1 and 2–4, and row 5 alone.
    for (int first = 0; first < rowCount();) {
        int last = first;
        while (last + 1 < rowCount() && text(last + 1, column) == text(first, column))
            ++last;
        if (last > first)
            setSpan(first, column, last - first + 1, 1);
        first = last + 1;
    }
}

bool Grid::isAnswerCell(int row, int column) const
{
    // Unlike isHeaderCell, this also checks the upper bounds, so it is false outside the grid.
    return row >= m_headerRows && column >= m_headerColumns && row < rowCount() && column < columnCount();
}

void Grid::select(int row, int column)
{
    // Headers and positions outside the grid are refused without any effect.
    if (!isAnswerCell(row, column))
        return;
    // The edit is stored before the move, so currentCellMoved fires with the old cell's text
    // already in place.
    commitEdit();
    setCurrentCell(row, column);
}

QLineEdit *Grid::activeEditor() const
{
    // The view knows an open editor by its cell until the editor is closed.
    return m_editIndex.isValid() ? qobject_cast<QLineEdit *>(indexWidget(m_editIndex)) : nullptr;
}

QString Grid::editText() const
{
    const QLineEdit *editor = activeEditor();
    return editor ? editor->text() : QString();
}

bool Grid::isEditing() const
{
    return activeEditor() != nullptr;
}

void Grid::commitEdit()
{
    if (QLineEdit *editor = activeEditor()) {
        // commitData writes the text through setModelData. NoHint closes the editor without moving
        // the current cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Grid::setEditMaxLength(int length)
{
    // The limit is at least 1. It is applied to an open editor now, and createEditor applies it to
    // later editors.
    m_maxLength = std::max(1, length);
    if (QLineEdit *editor = activeEditor())
        editor->setMaxLength(m_maxLength);
}

QChar Grid::filtered(const QKeyEvent *event, bool editing) const
{
    // Shortcuts (Ctrl+V, Alt+1, ...) are not typing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    QChar typed;
    // A key with exactly one character of text gives that character. Keys without one are mapped
    // to control characters, and any other key is discarded.
    if (event->text().size() == 1) {
        typed = event->text().at(0);
    } else {
        switch (event->key()) {
        case Qt::Key_Backspace:
            typed = typedChar(ControlKey::Backspace);
            break;
        case Qt::Key_Tab:
            typed = typedChar(ControlKey::Tab);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            typed = typedChar(ControlKey::Enter);
            break;
        case Qt::Key_Escape:
            typed = typedChar(ControlKey::Escape);
            break;
        default:
            return {};
        }
    }
    // The filter may swap the character; a filter that maps 'a' to '1' makes a typed a act as 1.
    return m_keyFilter ? m_keyFilter(typed, editing) : typed;
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    // The event is always accepted, so no key reaches the parent widget, for example a dialog's
    // default button.
    event->accept();
    if (leavesTheGrid(event)) {
        // QWidget's version is called directly, bypassing the item view's override, which would
        // move between cells while tab-key navigation is on.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (isNavigationKey(event->key())) {
        // moveCursor keeps the result inside the answer cells, and select stores any open edit
        // before the move.
        const QModelIndex target = moveCursor(event->key() == Qt::Key_Up           ? MoveUp
                                                  : event->key() == Qt::Key_Down   ? MoveDown
                                                  : event->key() == Qt::Key_Left   ? MoveLeft
                                                  : event->key() == Qt::Key_Right  ? MoveRight
                                                  : event->key() == Qt::Key_Home   ? MoveHome
                                                  : event->key() == Qt::Key_End    ? MoveEnd
                                                  : event->key() == Qt::Key_PageUp ? MovePageUp
                                                                                   : MovePageDown,
                                              event->modifiers());
        if (target.isValid())
            select(target.row(), target.column());
        return;
    }
    // Grids that are only looked at, and a current header cell, ignore typing.
    if (!m_editable || !isAnswerCell(currentRow(), currentColumn()))
        return;
    // The filter is told no editor is open.
    const QChar typed = filtered(event, false);
    if (!isDigit(typed))
        return; // discarded: no keyboard search, no shortcut, nothing
    // If the filter kept the typed character, the original event goes to the editor. Otherwise a
    // copy carrying the filtered character opens the editor, so the editor receives that
    // character.
    if (typed == event->text().at(0)) {
        edit(currentIndex(), AnyKeyPressed, event);
    } else {
        QKeyEvent substitute(event->type(), event->key(), event->modifiers(), QString(typed));
        edit(currentIndex(), AnyKeyPressed, &substitute);
    }
}

bool Grid::editorKey(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab store the edit, then move the focus out of the grid. Returning
    // false swallows the key in the editor.
    if (leavesTheGrid(event)) {
        commitEdit();
        keyPressEvent(event);
        return false;
    }
    // Home and End stay with the editor, where they move the caret. Arrow and page keys move the
    // current cell, so Left and Right never move the caret.
    if (isNavigationKey(event->key()) && event->key() != Qt::Key_Home && event->key() != Qt::Key_End) {
        // The edit is stored, then the key moves the current cell as it does outside the editor.
        commitEdit();
        keyPressEvent(event);
        return false;
    }
    const QChar typed = filtered(event, true);
    // Enter stores the text and closes the editor; the current cell stays where it is.
    if (typed == typedChar(ControlKey::Enter)) {
        commitEdit();
        return false;
    }
    // Only Backspace and digits act in the editor; everything else, Escape included, is swallowed.
    // The validator and length limit still apply to what gets through.
    return typed == typedChar(ControlKey::Backspace) || isDigit(typed);
}

bool Grid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Header cells are never edited, whatever the trigger.
    if (!index.isValid() || isHeaderCell(index.row(), index.column()))
        return false;
    // A grid that is not editable only lets through a call with trigger NoEditTriggers.
    if (!m_editable && trigger != NoEditTriggers)
        return false;
    return QTableWidget::edit(index, trigger, event);
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int firstRow = m_headerRows;
    const int firstColumn = m_headerColumns;
    const int lastRow = rowCount() - 1;
    const int lastColumn = columnCount() - 1;
    // When there are no answer cells, the result is an invalid index, which every caller checks.
    if (firstRow > lastRow || firstColumn > lastColumn)
        return {};
    int r = currentRow();
    int c = currentColumn();
    // With no answer cell current (none yet, or a header cell), any action lands on the first
    // answer cell; focusInEvent relies on this.
    if (!isAnswerCell(r, c))
        return model()->index(firstRow, firstColumn);
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (action) {
    case MoveUp:
        // Moves are clamped and never wrap. With 2 header rows and 6 rows, MoveUp from row 2 stays
        // on row 2, and PageUp goes to row 2.
        r = std::max(firstRow, r - 1);
        break;
    case MoveDown:
        r = std::min(lastRow, r + 1);
        break;
    case MoveLeft:
        c = std::max(firstColumn, c - 1);
        break;
    case MoveRight:
        c = std::min(lastColumn, c + 1);
        break;
    case MoveHome:
        c = firstColumn;
        // Ctrl+Home goes to the top-left answer cell, Ctrl+End to the bottom-right one.
        if (ctrl)
            r = firstRow;
        break;
    case MoveEnd:
        c = lastColumn;
        if (ctrl)
            r = lastRow;
        break;
    case MovePageUp:
        r = firstRow;
        break;
    case MovePageDown:
        r = lastRow;
        break;
    // MoveNext and MovePrevious are the item view's Tab and Shift+Tab actions. They wrap across
    // rows: in a grid with answer columns 1–4, MoveNext from (2,4) goes to (3,1), and the last
    // cell stays put.
    case MoveNext:
        if (c < lastColumn)
            ++c;
        else if (r < lastRow)
            r += 1, c = firstColumn;
        break;
    case MovePrevious:
        if (c > firstColumn)
            --c;
        else if (r > firstRow)
            r -= 1, c = lastColumn;
        break;
    }
    return model()->index(r, c);
}

void Grid::focusInEvent(QFocusEvent *event)
{
    // Qt's item views repaint their whole area when the focus comes or goes;
    // nothing here is drawn by focus, and the focus goes to the cell editor and
    // back with every answer typed, so only the frame's own handling runs.
    QAbstractScrollArea::focusInEvent(event);
    // If no answer cell is current, focus lands on the first one; when the grid has no answer
    // cells, first is invalid and nothing changes.
    if (!isAnswerCell(currentRow(), currentColumn())) {
        const QModelIndex first = moveCursor(MoveNext, Qt::NoModifier);
        if (first.isValid())
            select(first.row(), first.column());
    }
}

void Grid::focusOutEvent(QFocusEvent *event)
{
    // Like focusInEvent, this skips the item view's repaint on focus changes.
    QAbstractScrollArea::focusOutEvent(event);
}

} // namespace norvalis
