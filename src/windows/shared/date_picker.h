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
//
// Typing always starts on a whole part, never at a text cursor inside one: entering
// the picker (Tab, Shift+Tab, a click anywhere in it) and a double-click select the
// day, a click into a picker that has the focus already selects the part clicked.
// The picker reads the typed digits itself: the field shows them as typed, and the
// value takes them as soon as the parts make a date. A date that does not exist
// ("31.02.2026") is refused when the typing ends (the year is full, the focus
// leaves, another key or a click): the date of before stays and a message under the
// field says so (Refused_Text()). Escape while typing brings the date of before back.
#include <QDate>
#include <QDateEdit>
#include <QString>
#include <QTime>
#include <array>

class Date_Picker : public QDateEdit {
  Q_OBJECT
 public:
  explicit Date_Picker(QWidget* parent = nullptr);

  // The full date-time value: the shown date with the kept time of day.
  double Value() const;
  void Set_Value(double value);
  // Date and time of day from a local date-time.
  void Set_Date_Time(const QDateTime& moment);

  // The message of the last refused date, empty before any (tests read it).
  QString Refused_Text() const { return Last_Refusal; }

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTime Kept_Time{0, 0};
  // The current part was entered by moving on from a full one, and nothing was typed
  // into it since.
  bool Moved_On = false;
  // The focus came with a click, and nothing was typed or clicked in the picker since.
  bool Fresh = false;
  // The click being made is a double-click.
  bool Whole_Click = false;

  // A date being typed: the parts as the field shows them, which of them were typed,
  // the part typed into and the date when the typing began.
  struct Typing {
    bool Active = false;
    std::array<QString, 3> Part;
    std::array<bool, 3> Typed{};
    int Section = 0;
    QDate Before;
  };
  Typing Entry;
  QString Last_Refusal;

  void Select_Section(int index);
  void Begin_Typing();
  void Type_Digit(QChar digit);
  void Type_Separator();
  // The typed parts as one text, with the format's separators.
  QString Typed_Text() const;
  // The date the typed parts make; an invalid date when they make none.
  QDate Typed_Date() const;
  void Show_Typing();
  // Ends the typing: the typed date taken, or refused and the date of before kept.
  void End_Typing();
  void Cancel_Typing();
  void Show_Value();
};
