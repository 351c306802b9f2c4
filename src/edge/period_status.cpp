/*
 * Words the outcome of a job by comparing the core's first, current and end dates and its file
 * counters. Period_Status gathers the sentences that apply and joins them with blanks, so no
 * remark gives an empty text; Missing_Days_Text words the gaps for it.
 */
#include "edge/period_status.h"

#include <QStringList>

#include <cmath>
#include <string>

#include "data/date_time.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"

namespace {

QString Date_Text(double day) { return QString::fromStdString(Format_Dd_Mm_Yyyy(day)); }

}  // namespace

QString Period_Status(const Tariff_Core& core) {
  QStringList parts;
  if (const std::optional<double>& end = core.Reversed_End())
    parts << QStringLiteral("Конец периода (%1) раньше его начала: прочитан только день %2.")
                 .arg(Date_Text(*end), Date_Text(core.First_Date()));
  // Both ends count, and a fraction of a day is dropped: a difference of 2.5 gives 3 days.
  const double days = std::trunc(core.End_Date() - core.First_Date()) + 1;
  // The current day is not counted as read: first day 100, current 103 and end 109 give "3 из 10".
  if (core.Cur_Date() <= core.End_Date())  // stopped before the end
    parts << QStringLiteral("Остановлено: прочитано дней %1 из %2.")
                 .arg(static_cast<qint64>(std::trunc(core.Cur_Date() - core.First_Date())))
                 .arg(static_cast<qint64>(days));
  const Missing_Days& missing = core.Days_Without_File();
  if (core.Stats().Files_Read == 0) {
    // The folder is likely the wrong one.
    parts << QStringLiteral("В папке %1 нет ни одного файла данных за период.").arg(File_Name_Text(core.Tariff_Dir()));
  } else if (!missing.Empty()) {
    const QString text =
        QStringLiteral("Период: %1 дн., %2").arg(static_cast<qint64>(days)).arg(Missing_Days_Text(missing));
    // The shortened form already ends in an ellipsis, so it gets no full stop.
    parts << (missing.All_Named() ? text + u'.' : text);
  }
  return parts.join(u' ');
}

// "нет файлов за 05.07–26.12.2026 (175 дн.)"; with more ranges than are named, the
// first ones and how many days there are in all.
QString Missing_Days_Text(const Missing_Days& missing) {
  const QString named = QString::fromUtf8(missing.Named_Text("\u2013"));
  if (missing.All_Named()) return QStringLiteral("нет файлов за %1 (%2 дн.)").arg(named).arg(missing.Days);
  return QStringLiteral("нет файлов за %1 дн. (промежутков: %2), первые: %3, \u2026")
      .arg(missing.Days)
      .arg(missing.Ranges)
      .arg(named);
}
