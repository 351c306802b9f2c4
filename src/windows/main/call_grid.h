#pragma once
// The call table's view: a grid over Call_Table_Model with one fixed title row (the
// horizontal header) and one fixed number column (column 0, kept in view while the
// table scrolls sideways by a second view laid over the first), both in the
// button-face colour. Rows are 18 pixels and cannot be resized; columns can be
// widened but not moved; nothing can be edited; cell texts start 2 pixels right of
// and below the cell's top-left corner and are clipped, never shortened or wrapped.
// The title row uses the grid's own font. The current cell stays in columns 1 to
// 15: the keys do not move it into the number column.
//
// Selecting: a block of cells with the mouse or Shift and the keys; whole rows by a
// click on their numbers (Shift extends from the row clicked last, Ctrl adds or
// removes a row, dragging over the numbers extends; Shift and the keys then extend
// by whole rows), Ctrl+A every row. Ctrl+C copies the selection as tab-separated
// text, one line per row (Call_Table_Model::Cells_Text). A click on a column title
// only reports the column (Title_Clicked); dragging a title's border still widens
// the column.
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

  // The selected cells as tab-separated text: the rows that hold selected cells in
  // table order, the columns that hold selected cells (whole rows: all sixteen). With
  // nothing selected, the current cell; with no current cell either, empty.
  QString Selection_Text() const;
  // Selection_Text to the clipboard (nothing when it is empty); a shortage of memory
  // is told and leaves the clipboard as it was.
  void Copy_Selection();
  // Looks for `text` (either case of a letter) from the current row on, forward or
  // backward, round the end of the table: from the row after (or before) the current
  // one, or from the current row itself when include_current. A row found becomes
  // the current row, selected whole and scrolled into view, the current cell where
  // the text begins. False when no row holds it.
  bool Find(const QString& text, bool forward, bool include_current);
  // Row `row` (model numbering) becomes the current row, selected whole and scrolled
  // into view, as a row found is.
  void Show_Row(int row);

 signals:
  // A click on the title of column `column` (not the end of a drag of its border).
  void Title_Clicked(int column);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 public slots:
  // Every row, whole.
  void selectAll() override;

 private:
  QTableView* Frozen = nullptr;
  // The selection is whole rows (numbers clicked, Ctrl+A, a row found): Shift and the
  // keys extend it by rows from Row_Anchor (a model row).
  bool Row_Mode = false;
  int Row_Anchor = -1;

  void Number_Press(const QMouseEvent& event);
  void Number_Drag(const QMouseEvent& event);
  void Select_Rows(int first, int last, QItemSelectionModel::SelectionFlags flags);
  // Row `row` (model numbering) becomes the current row; the current cell keeps its
  // column (the first column in view when there is none).
  void Make_Current_Row(int row);
  void Clickable_Titles(QTableView* view);
  void Setup_Frozen();
  void Place_Frozen();
  void Style_Header(QHeaderView* header);
  void Header_Fonts();
};
