/*
 * Draws the call table and handles its selection, by blocks of cells or by whole rows, with
 * copying and finding. The number column is shown by Frozen, a second view laid over the grid that
 * shares its model and selection and follows its scrolling and column width. Mouse events over it
 * reach eventFilter and become row selections in Number_Press and Number_Drag. Row_Mode and
 * Row_Anchor carry such a selection on to the next Shift click, drag or Shift key, while the
 * current cell is kept out of column 0. Set_Table gives both views the model; before it the row
 * commands, copying and finding do nothing.
 */
#include "windows/main/call_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "output/text/call_table.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/wait_cursor.h"

void Call_Cell_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  // Fills the copy with the cell's text, font and state from the model; the option passed in is
  // const and lacks the text.
  initStyleOption(&opt, index);
  const bool fixed = index.column() == 0;
  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette& pal = opt.palette;
  painter->save();
  // The number of a row selected whole is drawn on a darker button face.
  painter->fillRect(opt.rect, fixed ? (selected ? pal.mid() : pal.button()) : selected ? pal.highlight() : pal.base());
  painter->setClipRect(opt.rect);
  painter->setFont(opt.font);
  painter->setPen(fixed      ? pal.color(QPalette::ButtonText)
                  : selected ? pal.color(QPalette::HighlightedText)
                             : pal.color(QPalette::Text));
  painter->drawText(opt.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, opt.text);
  if (!fixed && (opt.state & QStyle::State_HasFocus)) {
    QPen pen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine);
    painter->setPen(pen);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is shrunk: a cell of 80 by 18 passes 79 by 17 and the frame ends on its last
    // pixel.
    painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

namespace {

// Both views get the same settings because they must stay aligned line by line: an equal, fixed
// row height and the same scroll unit.
void Setup_Common(QTableView* view) {
  view->setItemDelegate(new Call_Cell_Delegate(view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setTextElideMode(Qt::ElideNone);
  view->setWordWrap(false);
  view->setShowGrid(true);
  view->setCornerButtonEnabled(false);
  view->setContextMenuPolicy(Qt::NoContextMenu);
  view->setTabKeyNavigation(false);  // Tab leaves the table
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The vertical bar counts rows, so a value copied from one view's bar to the other's means the
  // same top row.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  QHeaderView* rows = view->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(Call_Grid::Row_Height);
  rows->setDefaultSectionSize(Call_Grid::Row_Height);
  rows->setSectionResizeMode(QHeaderView::Fixed);
}

}  // namespace

Call_Grid::Call_Grid(QWidget* parent) : QTableView(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  Setup_Common(this);
  Style_Header(horizontalHeader());
  setFocusPolicy(Qt::StrongFocus);
  // Must run before Clickable_Titles(Frozen), which needs the second view to exist.
  Setup_Frozen();
  Clickable_Titles(this);
  Clickable_Titles(Frozen);
}

void Call_Grid::Clickable_Titles(QTableView* view) {
  QHeaderView* header = view->horizontalHeader();
  header->setSectionsClickable(true);
  // A table view selects a column when its title is pressed: here a title click
  // only reports the column.
  disconnect(header, &QHeaderView::sectionPressed, view, nullptr);
  disconnect(header, &QHeaderView::sectionEntered, view, nullptr);
  // Both headers report to the same signal, so a click on the title of the number column, which
  // Frozen covers, arrives like one on any other title.
  connect(header, &QHeaderView::sectionClicked, this, &Call_Grid::Title_Clicked);
}

void Call_Grid::Style_Header(QHeaderView* header) {
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setMinimumSectionSize(2);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  header->setTextElideMode(Qt::ElideNone);
  header->setFixedHeight(Row_Height);
  // Drawn like the fixed column: button face, grid lines, text 2 pixels in.
  header->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: palette(button); color: palette(button-text);"
                     " border: none; border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid);"
                     " padding-left: 1px; padding-top: 1px; }"));
}

void Call_Grid::Setup_Frozen() {
  // A child of the grid rather than of its viewport, so scrolling the cells sideways does not
  // carry it away.
  Frozen = new QTableView(this);
  Setup_Common(Frozen);
  Style_Header(Frozen->horizontalHeader());
  // The grid keeps the keyboard focus, so the keys go on to its own handlers.
  Frozen->setFocusPolicy(Qt::NoFocus);
  Frozen->setFrameStyle(QFrame::NoFrame);
  Frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar is only hidden: its value still exists and ties the scrolling of the two views
  // together below.
  Frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A click or drag on the numbers selects rows (Number_Press, Number_Drag); a
  // number never becomes the current cell. The wheel still scrolls.
  Frozen->viewport()->installEventFilter(this);
  // The grid's viewport goes beneath, otherwise its own column 0 and scrolled cells would cover
  // the numbers.
  viewport()->stackUnder(Frozen);
  // The two connections form a circle that ends by itself, as valueChanged comes only with a real
  // change: the grid moves to 10, Frozen follows to 10, and setting the grid to 10 again emits
  // nothing.
  connect(Frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, Frozen->verticalScrollBar(), &QAbstractSlider::setValue);
  // Widening the number column in either header widens it in both.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column == 0 && Frozen->columnWidth(0) != size) Frozen->setColumnWidth(0, size);
    Place_Frozen();
  });
  // The width tests end the echo. Widening to 60 in Frozen sets the grid's column to 60; the
  // handler above then finds Frozen at 60 already and only places it anew.
  connect(Frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column == 0 && columnWidth(0) != size) setColumnWidth(0, size);
  });
}

void Call_Grid::Header_Fonts() {
  // A header with a style sheet does not hand its font down to its viewport, where
  // the titles are drawn: give it the grid's font.
  horizontalHeader()->viewport()->setFont(font());
  // The test covers a font change that arrives before Setup_Frozen has made the second view.
  if (Frozen) Frozen->horizontalHeader()->viewport()->setFont(font());
}

void Call_Grid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) Header_Fonts();
}

bool Call_Grid::eventFilter(QObject* watched, QEvent* event) {
  if (Frozen && watched == Frozen->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      // A quick second press arrives as a double click instead of a press. Without this case it
      // would be lost: two fast Ctrl clicks on a number would toggle its row only once.
      case QEvent::MouseButtonDblClick:
        // The grid takes the focus as from a click on any cell.
        if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
        Number_Press(*static_cast<QMouseEvent*>(event));
        // Consumed, so that Frozen does not run its own selection or make the number the current
        // cell.
        return true;
      case QEvent::MouseMove:
        Number_Drag(*static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseButtonRelease:
        return true;
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void Call_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Whatever put it there, the current cell leaves the number column for column 1.
  if (current.isValid() && current.column() == 0 && model() && model()->columnCount() > 1)
    selectionModel()->setCurrentIndex(model()->index(current.row(), 1), QItemSelectionModel::NoUpdate);
}

void Call_Grid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  // The base class has moved the current cell before it calls this for a Shift key. With the
  // anchor at row 4, two presses of Shift+Down bring the current cell to row 6 and select rows 4
  // to 6.
  if (Row_Mode && Row_Anchor >= 0 && currentIndex().isValid()) {
    // Shift and the keys after whole rows: the rows from the anchor to the current one.
    Select_Rows(Row_Anchor, currentIndex().row(), flags);
    return;
  }
  // A block dragged over the numbers ends at column 1.
  QRect r = rect;
  const int first = columnViewportPosition(1);
  // Both edges are limited because a drag to the left can leave its end in right(). With column 1
  // starting at 50, a drag from x 200 to x 10 ends at 50, still in column 1.
  if (r.left() < first) r.setLeft(first);
  if (r.right() < first) r.setRight(first);
  QTableView::setSelection(r, flags);
}

void Call_Grid::Set_Table(Call_Table_Model* model) {
  setModel(model);
  Frozen->setModel(model);
  // Has to follow both setModel calls, as each of them gives its view a new selection model.
  // Sharing one lets Frozen draw the numbers of selected rows as selected.
  Frozen->setSelectionModel(selectionModel());
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    // After a reset the old row numbers may stand for other calls, so a later Shift must not
    // extend from them.
    Row_Mode = false;
    Row_Anchor = -1;
  });
  for (int c = 0; c < Col_Count; ++c) {
    setColumnWidth(c, Call_Table_Model::Column_Width(c));
    Frozen->setColumnWidth(c, Call_Table_Model::Column_Width(c));
    // Frozen has the whole model but shows column 0 alone.
    Frozen->setColumnHidden(c, c != 0);
  }
  Place_Frozen();
  Header_Fonts();
  Frozen->show();
}

void Call_Grid::Place_Frozen() {
  if (!Frozen) return;
  // Starts inside the grid's frame and covers the title and the visible rows, but ends above the
  // horizontal scroll bar.
  Frozen->setGeometry(frameWidth(), frameWidth(), columnWidth(0) + 1,
                      viewport()->height() + horizontalHeader()->height());
}

void Call_Grid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  Place_Frozen();
}

QModelIndex Call_Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = QTableView::moveCursor(action, modifiers);
  // Left from column 1, Home and a first move into the table stop at column 1.
  if (current.isValid() && current.column() == 0 && model()->columnCount() > 1)
    current = model()->index(current.row(), 1);
  // Moving left must not hide the cell under the fixed column.
  if (action == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < columnWidth(0)) {
    // Negative by as much as the fixed column hides: a cell at 30 beside a number column 50 wide
    // gives -20, and the bar goes back by 20 pixels. This relies on horizontal scrolling by
    // pixels.
    const int x = visualRect(current).topLeft().x() - columnWidth(0);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x);
  }
  return current;
}

void Call_Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.column() > 0) {
    QTableView::scrollTo(index, hint);
  } else if (index.isValid()) {
    // Column 0 is always in view: only the row matters.
    QTableView::scrollTo(model()->index(index.row(), 1), hint);
  }
}

// ---------------------------------------------------------------- whole rows

void Call_Grid::mousePressEvent(QMouseEvent* event) {
  // Cleared before the base class handles the press, which can call setSelection and would there
  // extend the rows.
  Row_Mode = false;  // a click on a cell starts a block of cells
  QTableView::mousePressEvent(event);
}

// Takes the two rows in either order and limits them to the table: 9 and 4 in a table of 8 rows
// select rows 4 to 7. The flags decide what happens to the earlier selection. Row_Anchor is left
// to the caller.
void Call_Grid::Select_Rows(int first, int last, QItemSelectionModel::SelectionFlags flags) {
  if (!model() || model()->rowCount() == 0) return;
  const int top = std::clamp(std::min(first, last), 0, model()->rowCount() - 1);
  const int bottom = std::clamp(std::max(first, last), 0, model()->rowCount() - 1);
  // A single range from the number to the last column, so selecting a million rows costs no more
  // than selecting one.
  const QItemSelection rows(model()->index(top, 0), model()->index(bottom, model()->columnCount() - 1));
  selectionModel()->select(rows, flags);
  Row_Mode = true;
}

void Call_Grid::Make_Current_Row(int row) {
  // Keeps the column of the current cell. Without one it takes the first column visible beside the
  // numbers; columnAt gives -1 where there is none, which the next line raises to 1.
  int column = currentIndex().isValid() ? currentIndex().column() : columnAt(columnWidth(0) + 1);
  column = std::max(column, 1);
  selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
}

void Call_Grid::Number_Press(const QMouseEvent& event) {
  if (!model() || event.button() != Qt::LeftButton) return;
  const int row = Frozen->rowAt(event.position().toPoint().y());
  if (row < 0) return;
  const Qt::KeyboardModifiers keys = event.modifiers();
  const bool add = keys & Qt::ControlModifier;
  if ((keys & Qt::ShiftModifier) && (Row_Anchor >= 0 || currentIndex().isValid())) {
    // From the row clicked last (or the current row); with Ctrl too, added to what is
    // selected.
    const int anchor = Row_Anchor >= 0 ? Row_Anchor : currentIndex().row();
    // The anchor is read before this call, which moves the current row: read afterwards, it would
    // be the clicked row itself.
    Make_Current_Row(row);
    Select_Rows(anchor, row, add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    // The anchor stays while Shift is used: a click on row 3, then Shift clicks on 7 and 5, select
    // 3 to 7 and then 3 to 5.
    Row_Anchor = anchor;
    return;
  }
  Make_Current_Row(row);
  // With Ctrl a selected row is taken out again, yet it still becomes the anchor for the next
  // Shift click.
  Select_Rows(row, row, add ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect);
  Row_Anchor = row;
}

void Call_Grid::Number_Drag(const QMouseEvent& event) {
  if (!(event.buttons() & Qt::LeftButton) || !Row_Mode || Row_Anchor < 0) return;
  const int row = Frozen->rowAt(event.position().toPoint().y());
  if (row < 0 || row == currentIndex().row()) return;
  Make_Current_Row(row);
  // SelectCurrent replaces just the latest range, so a drag can shrink and rows added before it
  // stay. With rows 2 and 3 selected, a Ctrl press on 8 dragged to 10 and back to 9 leaves 2, 3, 8
  // and 9.
  Select_Rows(Row_Anchor, row, QItemSelectionModel::SelectCurrent);
}

void Call_Grid::selectAll() {
  if (!model() || model()->rowCount() == 0) return;
  // The current cell does not move, so a Shift key pressed next selects from the first row to the
  // row it moves to.
  Row_Anchor = 0;
  Select_Rows(0, model()->rowCount() - 1, QItemSelectionModel::ClearAndSelect);
}

void Call_Grid::keyPressEvent(QKeyEvent* event) {
  // Handled before the base class, whose own copy takes the current cell alone.
  if (event == QKeySequence::Copy) {
    Copy_Selection();
    event->accept();
    return;
  }
  // A move without Shift leaves whole rows for the cell it moves to.
  if (!(event->modifiers() & Qt::ShiftModifier) && event != QKeySequence::SelectAll) Row_Mode = false;
  QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- copying

QString Call_Grid::Selection_Text() const {
  const auto* table = qobject_cast<const Call_Table_Model*>(model());
  if (!table) return QString();
  const QItemSelection selection = selectionModel()->selection();
  std::vector<Call_Table_Model::Row_Run> runs;
  if (selection.isEmpty()) {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return QString();
    // A run counts rows from 1, both ends included, and holds its columns as bits: the cell in
    // model row 4 and column 3 becomes 5, 5 and mask 8.
    runs.push_back({current.row() + 1, current.row() + 1, static_cast<uint16_t>(1u << current.column())});
    return table->Cells_Text(runs);
  }
  // The rows cut where any range begins or ends; each piece takes the columns of the
  // ranges over it.
  std::vector<int> cuts;
  // Rows 0 to 4 in columns 0 and 1 with rows 3 to 6 in column 5 give the cuts 0, 3, 5, 7. The runs
  // are then rows 1 to 3 with mask 3, rows 4 and 5 with mask 35, and rows 6 and 7 with mask 32.
  for (const QItemSelectionRange& range : selection) {
    cuts.push_back(range.top());
    cuts.push_back(range.bottom() + 1);
  }
  std::sort(cuts.begin(), cuts.end());
  // Ranges that share an edge repeat a cut, and a repeated cut would make a run that ends before
  // it starts.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    uint16_t columns = 0;
    for (const QItemSelectionRange& range : selection) {
      // No range begins or ends inside a piece, so its first row answers for all its rows.
      if (range.top() > cuts[i] || range.bottom() < cuts[i]) continue;
      for (int c = range.left(); c <= range.right(); ++c) columns |= static_cast<uint16_t>(1u << c);
    }
    // A mask of zero is a gap between separate ranges and is not copied.
    if (columns != 0) runs.push_back({cuts[i] + 1, cuts[i + 1], columns});
  }
  return table->Cells_Text(runs);
}

void Call_Grid::Copy_Selection() {
  std::optional<Wait_Cursor> wait(std::in_place);  // a million rows take a moment
  Run_Command(
      QStringLiteral("копирования строк"),
      [this] {
        const QString text = Selection_Text();
        if (!text.isEmpty()) QApplication::clipboard()->setText(text);
      },
      [&](const QString& message) {
        // The wait cursor must go before the box opens, since the box stays until the user answers
        // it.
        wait.reset();
        QMessageBox::critical(this, QStringLiteral("Ошибка"), message);
      });
}

// ---------------------------------------------------------------- finding

bool Call_Grid::Find(const QString& text, bool forward, bool include_current) {
  const auto* table = qobject_cast<const Call_Table_Model*>(model());
  const std::optional<std::string> needle = To_1251_Exact(text);
  if (!table || !needle || needle->empty()) return false;
  const int rows = table->Row_Count_M() - 1;
  // Rows are counted from 1 here, as Find_Row does, which leaves 0 to mean no current row.
  const int current = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
  int from = 0;
  if (current == 0) {
    from = forward ? 1 : rows;
  } else if (include_current) {
    from = current;
  } else {
    // Goes round the ends: of 10 rows, a forward search from row 10 starts at 1 and a backward one
    // from row 1 starts at 10.
    from = forward ? (current == rows ? 1 : current + 1) : (current == 1 ? rows : current - 1);
  }
  const int row = table->Find_Row(*needle, from, forward);
  if (row == 0) return false;
  const int column = table->Find_Column(row, *needle);
  // Back to the model's count from 0. Without a matching column right of the numbers the current
  // column is kept, and at least column 1 is taken.
  const QModelIndex found = model()->index(row - 1, column >= 1 ? column : std::max(1, currentIndex().column()));
  selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
  // The found row becomes the anchor, so a Shift click or key extends from it.
  Row_Anchor = row - 1;
  Select_Rows(row - 1, row - 1, QItemSelectionModel::ClearAndSelect);
  scrollTo(found);
  return true;
}

void Call_Grid::Show_Row(int row) {
  if (!model() || row < 0 || row >= model()->rowCount()) return;
  // The row counts from 0 here, unlike in Find_Row. An invalid current index has column -1, which
  // becomes 1.
  const QModelIndex shown = model()->index(row, std::max(1, currentIndex().column()));
  selectionModel()->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
  Row_Anchor = row;
  Select_Rows(row, row, QItemSelectionModel::ClearAndSelect);
  scrollTo(shown);
}
