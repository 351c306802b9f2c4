#include "call_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "call_table.h"
#include "call_table_model.h"

void Call_Cell_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const bool fixed = index.column() == 0;
  const bool selected = !fixed && (opt.state & QStyle::State_Selected);
  const QPalette& pal = opt.palette;
  painter->save();
  painter->fillRect(opt.rect, fixed ? pal.button() : selected ? pal.highlight() : pal.base());
  painter->setClipRect(opt.rect);
  painter->setFont(opt.font);
  painter->setPen(fixed ? pal.color(QPalette::ButtonText)
                        : selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
  painter->drawText(opt.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, opt.text);
  if (!fixed && (opt.state & QStyle::State_HasFocus)) {
    QPen pen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine);
    painter->setPen(pen);
    painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

namespace {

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
  header->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background-color: palette(button); color: palette(button-text);"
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
  viewport()->stackUnder(Frozen);
  connect(Frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, Frozen->verticalScrollBar(), &QAbstractSlider::setValue);
  // Widening the number column in either header widens it in both.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column == 0 && Frozen->columnWidth(0) != size) Frozen->setColumnWidth(0, size);
    Place_Frozen();
  });
  connect(Frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column == 0 && columnWidth(0) != size) setColumnWidth(0, size);
  });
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
  Frozen->show();
}

void Call_Grid::Place_Frozen() {
  if (!Frozen) return;
  Frozen->setGeometry(frameWidth(), frameWidth(), columnWidth(0) + 1,
                      viewport()->height() + horizontalHeader()->height());
}

void Call_Grid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  Place_Frozen();
}

QModelIndex Call_Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = QTableView::moveCursor(action, modifiers);
  // Moving left must not hide the cell under the fixed column.
  if (action == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < columnWidth(0)) {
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
