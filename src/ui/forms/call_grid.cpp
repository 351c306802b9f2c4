#include "ui/forms/call_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "ui/qt/call_table_model.h"
#include "ui/text/call_table.h"

void Call_Cell_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const bool fixed = index.column() == 0;
  const bool selected = !fixed && (opt.state & QStyle::State_Selected);
  const QPalette& pal = opt.palette;
  painter->save();
  painter->fillRect(opt.rect, fixed ? pal.button() : selected ? pal.highlight() : pal.base());
  painter->setClipRect(opt.rect);
  painter->setFont(opt.font);
  painter->setPen(fixed      ? pal.color(QPalette::ButtonText)
                  : selected ? pal.color(QPalette::HighlightedText)
                             : pal.color(QPalette::Text));
  painter->drawText(opt.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, opt.text);
  if (!fixed && (opt.state & QStyle::State_HasFocus)) {
    QPen pen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine);
    painter->setPen(pen);
    painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

namespace {

// Applied to both views alike: equal row heights and the same vertical scroll mode are what keep a
// number level with its row.
void Setup_Common(QTableView* view) {
  // The view does not take ownership of a delegate, so its parent is what deletes it.
  view->setItemDelegate(new Call_Cell_Delegate(view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // This mode limits what the view's own mouse and key handling selects. Select_Rows goes straight
  // to the selection model, which is how separate rows can be selected with Ctrl.
  view->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setTextElideMode(Qt::ElideNone);
  view->setWordWrap(false);
  view->setShowGrid(true);
  view->setCornerButtonEnabled(false);
  view->setContextMenuPolicy(Qt::NoContextMenu);
  view->setTabKeyNavigation(false);  // Tab leaves the table
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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
  Setup_Frozen();
}

void Call_Grid::Style_Header(QHeaderView* header) {
  header->setSectionsMovable(false);
  header->setSectionsClickable(false);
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
  Frozen = new QTableView(this);
  Setup_Common(Frozen);
  Style_Header(Frozen->horizontalHeader());
  Frozen->setFocusPolicy(Qt::NoFocus);
  Frozen->setFrameStyle(QFrame::NoFrame);
  Frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A click or drag on the numbers does not make a number the current cell; the
  // wheel still scrolls.
  Frozen->viewport()->installEventFilter(this);
  // Keeps the grid's scrolling cells beneath the number column.
  viewport()->stackUnder(Frozen);
  // The two connections do not loop for ever: valueChanged is emitted when the value really
  // changes, so the second setValue ends the exchange.
  connect(Frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, Frozen->verticalScrollBar(), &QAbstractSlider::setValue);
  // Widening the number column in either header widens it in both.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    // The width comparison stops the two headers from resizing each other in turn.
    if (column == 0 && Frozen->columnWidth(0) != size) Frozen->setColumnWidth(0, size);
    Place_Frozen();
  });
  connect(Frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    // Resizing the grid's column emits the signal handled above, and that handler fits Frozen to
    // the new width.
    if (column == 0 && columnWidth(0) != size) setColumnWidth(0, size);
  });
}

void Call_Grid::Header_Fonts() {
  // A header with a style sheet does not hand its font down to its viewport, where
  // the titles are drawn: give it the grid's font.
  horizontalHeader()->viewport()->setFont(font());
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
      case QEvent::MouseButtonDblClick:
        // The grid takes the focus as from a click on any cell; the current cell stays.
        if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        return true;
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

// Setting the current index calls this method again, but with column 1, so it ends after one extra
// call. NoUpdate leaves the selection as it is.
void Call_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Whatever put it there, the current cell leaves the number column for column 1.
  if (current.isValid() && current.column() == 0 && model() && model()->columnCount() > 1)
    selectionModel()->setCurrentIndex(model()->index(current.row(), 1), QItemSelectionModel::NoUpdate);
}

void Call_Grid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  // A block dragged over the numbers ends at column 1.
  QRect r = rect;
  const int first = columnViewportPosition(1);
  if (r.left() < first) r.setLeft(first);
  if (r.right() < first) r.setRight(first);
  QTableView::setSelection(r, flags);
}

void Call_Grid::Set_Table(Call_Table_Model* model) {
  setModel(model);
  Frozen->setModel(model);
  Frozen->setSelectionModel(selectionModel());
  for (int c = 0; c < Col_Count; ++c) {
    setColumnWidth(c, Call_Table_Model::Column_Width(c));
    Frozen->setColumnWidth(c, Call_Table_Model::Column_Width(c));
    Frozen->setColumnHidden(c, c != 0);
  }
  Place_Frozen();
  Header_Fonts();
  Frozen->show();
}

void Call_Grid::Place_Frozen() {
  if (!Frozen) return;
  // The height is the viewport plus the title row, without the horizontal scroll bar, so titles
  // and rows line up with the grid's.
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
    // x is negative here. With column 0 at 45 pixels and the cell's left edge at 20, it is -25:
    // the bar goes back by 25 and the cell starts at 45, just clear of the fixed column.
    const int x = visualRect(current).topLeft().x() - columnWidth(0);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x);
  }
  return current;
}

void Call_Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // An invalid index has column -1 and passes both branches without scrolling.
  if (index.column() > 0) {
    QTableView::scrollTo(index, hint);
  } else if (index.isValid()) {
    // Column 0 is always in view: only the row matters.
    QTableView::scrollTo(model()->index(index.row(), 1), hint);
  }
}
