#pragma once
// A date picker: a short-date field with a drop-down month calendar. It shows and
// edits the date only; its value is a full date-time (days since 30 December 1899,
// time of day as the fraction) whose time of day stays when another date is picked.
// Dates are written in the interface's Russian formats whatever the system locale.
// The picker is one stop of the Tab order: Tab and Shift+Tab leave it, the Left and
// Right arrow keys move between its day, month and year, and so does typing: ".", "/"
// and "-" go on to the next part, so "01.10.2026" can be typed as it is written. A
// part that is full moves on by itself; a separator typed right after that does not
// move again.
#include <QDateEdit>
#include <QTime>

class Date_Picker : public QDateEdit {
  Q_OBJECT
 public:
  explicit Date_Picker(QWidget* parent = nullptr);

  // The full date-time value: the shown date with the kept time of day.
  double Value() const;
  void Set_Value(double value);
  // Date and time of day from a local date-time.
  void Set_Date_Time(const QDateTime& moment);

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QTime Kept_Time{0, 0};
  // The current part was entered by moving on from a full one, and nothing was typed
  // into it since.
  bool Moved_On = false;

  void Select_Section(int index);
};
