#include "windows/shared/date_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "data/date_time.h"
#include "edge/report_text_qt.h"

Date_Picker::Date_Picker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  const QLocale locale = Interface_Locale();
  setLocale(locale);
  calendarWidget()->setLocale(locale);
  calendarWidget()->setFirstDayOfWeek(locale.firstDayOfWeek());
  // The short date format; a two-digit year is shown with four digits, so that a
  // typed year is never taken for one of another century.
  QString format = locale.dateFormat(QLocale::ShortFormat);
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  setDisplayFormat(format);
  setMinimumDate(QDate(100, 1, 1));
  lineEdit()->installEventFilter(this);
}

double Date_Picker::Value() const {
  const QDate d = date();
  Civil_Date_Time dt;
  dt.Year = d.year();
  dt.Month = d.month();
  dt.Day = d.day();
  dt.Hour = Kept_Time.hour();
  dt.Minute = Kept_Time.minute();
  dt.Second = Kept_Time.second();
  dt.Msec = Kept_Time.msec();
  return Encode_Date_Time(dt);
}

void Date_Picker::Set_Value(double value) {
  const Civil_Date_Time dt = Decode_Date_Time(value);
  Kept_Time = QTime(dt.Hour, dt.Minute, dt.Second, dt.Msec);
  Entry.Active = false;  // a date set replaces one being typed
  setDate(QDate(dt.Year, dt.Month, dt.Day));
}

void Date_Picker::Set_Date_Time(const QDateTime& moment) {
  Kept_Time = moment.time();
  Entry.Active = false;
  setDate(moment.date());
}

bool Date_Picker::focusNextPrevChild(bool next) {
  // Tab leaves the picker from any section (the date edit would step through them), so
  // the date edit's own override is passed over on purpose.
  return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call)
}

namespace {

// No Ctrl, Alt or Meta: the key types a character.
bool Plain_Key(const QKeyEvent* event) {
  return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// ".", "/" or "-" typed without Ctrl, Alt or Meta (the keypad's too).
bool Is_Separator(const QKeyEvent* event) {
  const QString text = event->text();
  return Plain_Key(event) && text.size() == 1 && (text[0] == u'.' || text[0] == u'/' || text[0] == u'-');
}

// A digit typed without Ctrl, Alt or Meta (the keypad's too).
bool Is_Digit(const QKeyEvent* event) {
  const QString text = event->text();
  return Plain_Key(event) && text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
}

// A key that only modifies others (Shift for a separator on some layouts).
bool Is_Modifier(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

// Another printable character typed without Ctrl, Alt or Meta: no date has it.
bool Is_Other_Character(const QKeyEvent* event) {
  const QString text = event->text();
  return Plain_Key(event) && text.size() == 1 && text[0].isPrint();
}

// How many digits a part has when full.
int Part_Digits(QDateTimeEdit::Section section) { return section == QDateTimeEdit::YearSection ? 4 : 2; }

// A part is full when it has all its digits, or when its first digit cannot begin a
// longer one (a day from 4, a month from 2).
bool Part_Full(QDateTimeEdit::Section section, const QString& part) {
  if (part.size() >= Part_Digits(section)) return true;
  if (part.size() != 1) return false;
  if (section == QDateTimeEdit::DaySection) return part[0] > u'3';
  if (section == QDateTimeEdit::MonthSection) return part[0] > u'1';
  return false;
}

}  // namespace

void Date_Picker::Select_Section(int index) {
  // Stops at the first and the last part; the part's text is selected, so that typing
  // replaces it.
  if (index >= 0 && index < sectionCount()) setCurrentSectionIndex(index);
  setSelectedSection(currentSection());
}

void Date_Picker::Begin_Typing() {
  Entry.Active = true;
  Entry.Before = date();
  Entry.Section = std::max(0, currentSectionIndex());
  Entry.Typed = {};
  for (int i = 0; i < 3 && i < sectionCount(); ++i) Entry.Part[static_cast<size_t>(i)] = sectionText(sectionAt(i));
}

void Date_Picker::Type_Digit(QChar digit) {
  if (!Entry.Active) Begin_Typing();
  const auto s = static_cast<size_t>(Entry.Section);
  const Section section = sectionAt(Entry.Section);
  QString& part = Entry.Part[s];
  if (!Entry.Typed[s] || part.size() >= Part_Digits(section)) part.clear();
  part += digit;
  Entry.Typed[s] = true;
  Moved_On = false;
  const bool full = Part_Full(section, part);
  const bool last = Entry.Section + 1 >= sectionCount();
  if (full && !last) {
    ++Entry.Section;
    Moved_On = true;
  }
  if (const QDate typed = Typed_Date(); typed.isValid()) setDate(typed);
  if (full && last) {
    End_Typing();
  } else {
    Show_Typing();
  }
}

void Date_Picker::Type_Separator() {
  // After a part that moved on by itself the separator only confirms the move.
  if (!Entry.Active) {
    if (!Moved_On) Select_Section(currentSectionIndex() + 1);
  } else {
    if (!Moved_On && Entry.Section + 1 < sectionCount()) ++Entry.Section;
    Show_Typing();
  }
  Moved_On = false;
}

QString Date_Picker::Typed_Text() const {
  // The format's separator is its first character that is not a letter.
  QChar separator = u'.';
  for (QChar c : displayFormat()) {
    if (!c.isLetter()) {
      separator = c;
      break;
    }
  }
  QString text;
  for (int i = 0; i < 3 && i < sectionCount(); ++i) {
    if (i > 0) text += separator;
    text += Entry.Part[static_cast<size_t>(i)];
  }
  return text;
}

QDate Date_Picker::Typed_Date() const {
  int day = 0, month = 0, year = 0;
  for (int i = 0; i < 3 && i < sectionCount(); ++i) {
    bool ok = false;
    const int value = Entry.Part[static_cast<size_t>(i)].toInt(&ok);
    if (!ok) return {};
    const Section section = sectionAt(i);
    if (section == DaySection) day = value;
    if (section == MonthSection) month = value;
    if (section == YearSection) year = value;
  }
  const QDate typed(year, month, day);
  if (!typed.isValid() || typed < minimumDate() || typed > maximumDate()) return {};
  return typed;
}

void Date_Picker::Show_Typing() {
  // The field shows the parts as typed, which may not make a date yet ("31.06" on
  // the way to "31.12"); the date edit does not read this text (its signals are held).
  QLineEdit* edit = lineEdit();
  const QSignalBlocker hold(edit);
  edit->setText(Typed_Text());
  int start = 0;
  for (int i = 0; i < Entry.Section; ++i) start += static_cast<int>(Entry.Part[static_cast<size_t>(i)].size()) + 1;
  const auto s = static_cast<size_t>(Entry.Section);
  if (Entry.Typed[s]) {
    edit->setCursorPosition(start + static_cast<int>(Entry.Part[s].size()));
  } else {
    edit->setSelection(start, static_cast<int>(Entry.Part[s].size()));
  }
}

void Date_Picker::End_Typing() {
  if (!Entry.Active) return;
  Entry.Active = false;
  if (const QDate typed = Typed_Date(); typed.isValid()) {
    setDate(typed);
  } else {
    setDate(Entry.Before);
    Last_Refusal = QStringLiteral("Даты %1 нет: оставлена прежняя дата %2.")
                       .arg(Typed_Text(), locale().toString(Entry.Before, displayFormat()));
    QApplication::beep();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), Last_Refusal, this);
  }
  Show_Value();
}

void Date_Picker::Show_Value() {
  // The date edit shows its value again, on the part typed into.
  {
    const QSignalBlocker hold(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
  }
  Select_Section(Entry.Section);
}

void Date_Picker::Cancel_Typing() {
  if (!Entry.Active) return;
  Entry.Active = false;
  setDate(Entry.Before);
  Show_Value();
}

void Date_Picker::keyPressEvent(QKeyEvent* event) {
  Fresh = false;
  if (Is_Digit(event)) {
    Type_Digit(event->text()[0]);
    event->accept();
    return;
  }
  if (Is_Separator(event)) {
    Type_Separator();
    event->accept();
    return;
  }
  const bool left = event->key() == Qt::Key_Left;
  if ((left || event->key() == Qt::Key_Right) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    Moved_On = false;
    if (Entry.Active) {
      // Back or on to another part while typing: typing there replaces it.
      Entry.Section = std::clamp(Entry.Section + (left ? -1 : 1), 0, sectionCount() - 1);
      Entry.Typed[static_cast<size_t>(Entry.Section)] = false;
      Show_Typing();
    } else {
      Select_Section(currentSectionIndex() + (left ? -1 : 1));
    }
    event->accept();
    return;
  }
  if (Entry.Active && event->key() == Qt::Key_Escape) {
    Cancel_Typing();
    event->accept();
    return;
  }
  if (Is_Other_Character(event)) {  // a letter or a blank changes nothing
    event->accept();
    return;
  }
  if (Is_Modifier(event)) {  // neither ends the typing nor moves
    QDateEdit::keyPressEvent(event);
    return;
  }
  End_Typing();
  const int before = currentSectionIndex();
  QDateEdit::keyPressEvent(event);
  Moved_On = currentSectionIndex() != before;
}

void Date_Picker::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  // Back from the calendar or from another window the part stays as it was.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  Moved_On = false;
  Fresh = reason == Qt::MouseFocusReason;  // the click that brings the focus is on its way
  Select_Section(0);
}

void Date_Picker::focusOutEvent(QFocusEvent* event) {
  // Going to the calendar or to another window does not end the typing.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) End_Typing();
  QDateEdit::focusOutEvent(event);
}

void Date_Picker::mousePressEvent(QMouseEvent* event) {
  End_Typing();  // the calendar's button
  QDateEdit::mousePressEvent(event);
}

void Date_Picker::wheelEvent(QWheelEvent* event) {
  End_Typing();
  QDateEdit::wheelEvent(event);
}

bool Date_Picker::eventFilter(QObject* watched, QEvent* event) {
  // The text field's own mouse handling puts a text cursor where the mouse is; once
  // the button is released, the part to type into is selected whole instead.
  if (watched == lineEdit()) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) End_Typing();
    if (type == QEvent::MouseButtonDblClick) Whole_Click = true;
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
      Moved_On = false;
      Select_Section(Fresh || Whole_Click ? 0 : currentSectionIndex());
      Fresh = false;
      Whole_Click = false;
    }
  }
  return QDateEdit::eventFilter(watched, event);
}
