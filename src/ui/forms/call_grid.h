#pragma once
// The call table's view: a grid over Call_Table_Model with one fixed title row (the
// horizontal header) and one fixed number column (column 0, kept in view while the
// table scrolls sideways by a second view laid over the first), both in the
// button-face colour. Rows are 18 pixels and cannot be resized; columns can be
// widened but not moved; nothing can be edited; cell texts start 2 pixels right of
// and below the cell's top-left corner and are clipped, never shortened or wrapped.
// The title row uses the grid's own font. The current cell stays in columns 1 to
// 15: the keys do not move it into the number column and a click on a number
// leaves it where it is.
#include <QStyledItemDelegate>
#include <QTableView>

class Call_Table_Model;

class Call_Cell_Delegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class Call_Grid : public QTableView {
  Q_OBJECT
 public:
  static constexpr int Row_Height = 18;

  explicit Call_Grid(QWidget* parent = nullptr);
  // Shows the model; its column widths come from Col_Width.
  void Set_Table(Call_Table_Model* model);
  QTableView* Fixed_Column() const { return Frozen; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  QTableView* Frozen = nullptr;
  void Setup_Frozen();
  void Place_Frozen();
  void Style_Header(QHeaderView* header);
  void Header_Fonts();
};
