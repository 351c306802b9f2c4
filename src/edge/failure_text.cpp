/*
 * Failures met while reading files become Russian message texts here. For day files, the problems
 * are first sorted into three lists of finished lines, then joined under titles, either in full or
 * cut to a limit. For a sheet, either the read failure or the list of its faults is told. Control
 * bytes in day file names and record texts are escaped before decoding, so they show as visible
 * text.
 */
#include "edge/failure_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include "data/cp1251.h"
#include "edge/code_page.h"

QString System_Reason(int error) {
  // Only the user-interface thread asks, so the C library's shared buffer is safe here.
  return QString::fromLocal8Bit(std::strerror(error));
}

// Error is read only for the remaining kinds; the two named here have a fixed wording and need no
// system error number.
QString Read_Failure_Reason(const Read_Failure& failure) {
  if (failure.What == Read_Failure::Kind::Not_A_File) return QStringLiteral("не является обычным файлом");
  if (failure.What == Read_Failure::Kind::Changed) return QStringLiteral("укорочен или заменён во время чтения");
  return System_Reason(failure.Error);
}

namespace {

// A text from a day file or its name, its control bytes escaped.
QString Shown_Bytes(const std::string& bytes) { return From_1251(Escape_Control_Bytes(bytes)); }

// One line a file, in the order the message names them.
struct Problem_Lines {
  QStringList Unreadable;
  QStringList Changed;  // shortened or replaced while read: what was read before counts
  QStringList Bad_Durations;
  qsizetype Size() const { return Unreadable.size() + Changed.size() + Bad_Durations.size(); }
};

// Unreadable days are split by their reason: a file that changed goes under its own title, because
// its earlier records still count.
Problem_Lines Lines_Of(const Day_Problems& problems) {
  Problem_Lines lines;
  for (const Unreadable_Day& day : problems.Unreadable)
    (day.Why.What == Read_Failure::Kind::Changed ? lines.Changed : lines.Unreadable)
        << QStringLiteral("%1: %2").arg(File_Name_Text(day.Path), Read_Failure_Reason(day.Why));
  for (const Bad_Duration_Day& day : problems.Bad_Durations) {
    lines.Bad_Durations << QStringLiteral("%1: строк %2, первая — строка %3, «%4»")
                               .arg(File_Name_Text(day.Path))
                               .arg(day.Count)
                               .arg(day.First_Line)
                               .arg(Shown_Bytes(day.First_Text));
  }
  return lines;
}

// The message with at most `listed` file lines (negative: all of them).
QString Message(const Problem_Lines& lines, qsizetype listed) {
  QStringList parts;
  // The room is shared by the three sections in order. With listed = 5 and 3, 4 and 2 lines, the
  // first shows 3, the second 2 and a count of 2 more, the third only its title and a count of 2.
  qsizetype room = listed < 0 ? lines.Size() : listed;
  const auto section = [&](const QString& title, const QStringList& files) {
    if (files.isEmpty()) return;
    const qsizetype shown = std::min(room, files.size());
    room -= shown;
    QStringList part{title};
    part << files.mid(0, shown);
    if (shown < files.size()) part << QStringLiteral("… и еще файлов: %1").arg(files.size() - shown);
    parts << part.join(u'\n');
  };
  section(QStringLiteral("Не удалось прочитать файлы данных (они учтены как пустые):"), lines.Unreadable);
  section(QStringLiteral("Файлы данных изменились во время чтения (учтены записи, прочитанные до изменения):"),
          lines.Changed);
  section(QStringLiteral("Продолжительность разговора не распознана (эти звонки учтены без продолжительности):"),
          lines.Bad_Durations);
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace

// The limit counts file lines, not titles. Full is filled only when Text had to be cut, so an
// empty Full means that Text already names every file.
Day_Problems_Text Day_Problems_Texts(const Day_Problems& problems) {
  const Problem_Lines lines = Lines_Of(problems);
  Day_Problems_Text text;
  if (lines.Size() <= Day_Problems_Listed) {
    text.Text = Message(lines, -1);
  } else {
    text.Text = Message(lines, Day_Problems_Listed) + QStringLiteral("\n\nПолный список — в подробностях.");
    text.Full = Message(lines, -1);
  }
  return text;
}

// Line breaks stay as they are, while other control characters become escapes: a tab turns into
// \x09. Text without any is returned as it came.
QString Shown_Text(const QString& text) {
  const auto control = [](QChar c) { return (c.unicode() < 0x20 && c != u'\n') || c.unicode() == 0x7F; };
  if (std::none_of(text.begin(), text.end(), control)) return text;
  QString shown;
  shown.reserve(text.size() + 8);
  for (const QChar c : text) {
    if (control(c))
      shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown += c;
  }
  return shown;
}

QString File_Name_Text(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(Escape_Control_Bytes(path)));
}

// A relative path is completed from the current directory, so the message names the full place;
// the file need not exist.
QString Native_Path(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// A read failure takes precedence: errors are then not looked at.
QString Sheet_Faults_Text(const QString& path, const std::optional<Read_Failure>& failure,
                          const std::vector<Sheet_Error>& errors) {
  if (failure)
    return QStringLiteral("Не удается прочитать файл \"%1\". %2").arg(Native_Path(path), Read_Failure_Reason(*failure));
  QStringList lines;
  lines << QStringLiteral("В файле \"%1\" ошибки, он не загружен:").arg(Native_Path(path));
  constexpr size_t Shown_Faults = 20;
  // A fault with a line number of zero or less is shown by its reason alone.
  for (size_t i = 0; i < errors.size() && i < Shown_Faults; ++i)
    lines << (errors[i].Line > 0 ? QStringLiteral("строка %1: %2").arg(errors[i].Line).arg(From_1251(errors[i].Reason))
                                 : From_1251(errors[i].Reason));
  // With 25 faults, 20 are listed and this line counts the other 5.
  if (errors.size() > Shown_Faults) lines << QStringLiteral("... и еще %1").arg(errors.size() - Shown_Faults);
  return lines.join(u'\n');
}
