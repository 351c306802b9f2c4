/*
 * Flattens the rules and their findings into one table, keeping a single number a row whose sign
 * tells the row's kind. Reset builds the numbers from Shown, Finding_At and Rule_At decode them,
 * and Cell makes the text from whichever applies. The numbers index into Shown.Outcome, so Reset
 * has to run again whenever the outcome is replaced.
 */
#include "windows/alerts/alerts_model.h"

#include <QDate>
#include <QFont>
#include <QTime>

#include "edge/code_page.h"
#include "edge/failure_text.h"

namespace {
QString Day_Text(int64_t day) {
  if (day <= 0) return {};
  // Days are counted from 30.12.1899: 1 is 31.12.1899 and 45292 is 01.01.2024. Zero and below
  // count as no date and leave the cell empty.
  return QDate(1899, 12, 30).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
}

QString Kind_Text(Alert_Kind kind) {
  switch (kind) {
    case Alert_Kind::Time:
      return QStringLiteral("время");
    case Alert_Kind::Long:
      return QStringLiteral("длинный звонок");
    case Alert_Kind::Burst:
      return QStringLiteral("серия звонков");
    case Alert_Kind::Volume:
      return QStringLiteral("объем за день");
    default:
      return QStringLiteral("всплеск");
  }
}
}  // namespace

Alerts_Model::Alerts_Model(const Alerts_Shown& shown, QObject* parent) : QAbstractTableModel(parent), Shown(shown) {}

void Alerts_Model::Reset() {
  beginResetModel();
  Rows.clear();
  if (Shown.Has) {
    const Alerts_Result& result = Shown.Outcome.Result;
    Rows.reserve(result.Findings.size() + Shown.Outcome.Rules->size());
    size_t next = 0;
    // One walk over both lists; next never goes back, so the findings must come grouped in
    // ascending rule order. With three rules and findings of rules 0, 0 and 2, Rows becomes -1, 0,
    // 1, -2, -3, 2. A rule without findings still gets its row.
    for (size_t rule = 0; rule < Shown.Outcome.Rules->size(); ++rule) {
      // The extra -1 keeps rule 0 apart from finding 0.
      Rows.push_back(-1 - static_cast<int64_t>(rule));
      while (next < result.Findings.size() && result.Findings[next].Rule == rule)
        Rows.push_back(static_cast<int64_t>(next++));
    }
  }
  endResetModel();
}

// Null also for a row out of range. The pointer leads into Shown.Outcome and lasts only until that
// outcome is replaced.
const Alert_Finding* Alerts_Model::Finding_At(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= Rows.size() || Rows[static_cast<size_t>(row)] < 0) return nullptr;
  return &Shown.Outcome.Result.Findings[static_cast<size_t>(Rows[static_cast<size_t>(row)])];
}

int Alerts_Model::Rule_At(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= Rows.size() || Rows[static_cast<size_t>(row)] >= 0) return -1;
  // The encoding is its own inverse: rule 2 is stored as -3, and -1 - (-3) gives 2 back.
  return static_cast<int>(-1 - Rows[static_cast<size_t>(row)]);
}

int Alerts_Model::Rule_Row(size_t rule) const {
  for (size_t row = 0; row < Rows.size(); ++row)
    if (Rows[row] == -1 - static_cast<int64_t>(rule)) return static_cast<int>(row);
  // Reached when the rule has no row, as after a Reset without an outcome.
  return -1;
}

int Alerts_Model::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int Alerts_Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Column_Count; }

QVariant Alerts_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[Column_Count] = {"Правило / абонент", "Имя", "Отдел", "Дата", "Время", "Номер",
                                                   "Звонков",           "Суть"};
  return section >= 0 && section < Column_Count ? QString::fromUtf8(titles[section]) : QVariant();
}

QVariant Alerts_Model::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return Cell(index.row(), index.column());
  if (role == Qt::FontRole && Rule_At(index.row()) >= 0) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role == Qt::TextAlignmentRole && index.column() == 6)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QString Alerts_Model::Cell(int row, int column) const {
  if (const int rule = Rule_At(row); rule >= 0) {
    const Alert_Rule& r = (*Shown.Outcome.Rules)[static_cast<size_t>(rule)];
    const Alerts_Result& result = Shown.Outcome.Result;
    // Both vectors are checked for length first: a rule past the end of Not_Checked passes as
    // checked, and one past the end of Counts gets an empty count.
    const bool not_checked = static_cast<size_t>(rule) < result.Not_Checked.size() && result.Not_Checked[rule];
    if (column == 0) return Shown_Text(From_1251(r.Name)) + QStringLiteral(" (") + Kind_Text(r.Kind) + u')';
    if (column == 6)
      return static_cast<size_t>(rule) < result.Counts.size() ? QString::number(result.Counts[rule]) : QString();
    if (column == 7 && not_checked) return QStringLiteral("не проверялось");
    return {};
  }
  const Alert_Finding* finding = Finding_At(row);
  if (!finding) return {};
  const Alerts_Report report = Shown.Report();
  // A finding may have no calls behind it; its time and number are then blank, while the date and
  // the count come from the finding itself.
  const Alert_Call* first = finding->Behind.empty() ? nullptr : &finding->Behind.front();
  switch (column) {
    case 0:
      return Shown_Text(From_1251(finding->Subscriber));
    case 1:
      return Shown_Text(From_1251(Finding_Name(report, *finding)));
    case 2:
      return Shown_Text(From_1251(Finding_Department(report, *finding)));
    case 3:
      return Day_Text(finding->Day);
    case 4:
      // Time is in seconds from midnight: 3661 shows as 01:01:01. A negative one is left blank.
      return first && first->Time >= 0 ? QTime(0, 0).addSecs(first->Time).toString(QStringLiteral("HH:mm:ss"))
                                       : QString();
    case 5:
      return first ? Shown_Text(From_1251(first->Number)) : QString();
    case 6:
      return QString::number(finding->Calls);
    default:
      return Shown_Text(From_1251(Finding_Summary(report, *finding)));
  }
}
