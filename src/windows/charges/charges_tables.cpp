/*
 * Shows the outcome of a charges computation in four tabs under a summary line. Show fills the
 * four models from Shown; cells are not stored but worked out from the outcome when a view asks,
 * so the outcome has to stay in place until the tables are shown anew or cleared. With a
 * comparison in Shown, the subscriber table and, given a directory, the department table take
 * another form built by Show_Compared. Find_Next walks the subscriber table in the order on
 * screen.
 */
#include "windows/charges/charges_tables.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/cp1251.h"
#include "edge/code_page.h"
#include "output/text/charges_text.h"
#include "processing/statistics.h"
#include "windows/charges/charges_model.h"

namespace {

// A Windows-1251 text of the text layer.
QString T(const std::string& bytes) { return From_1251(bytes); }
QString Count_Text(int64_t n) { return QString::number(n); }
QString Money(int64_t kopecks) { return T(Rubles_Text(kopecks, Money_Form::Russian)); }
QString Time(int64_t seconds) { return T(Sec_To_Dur(seconds)); }

// The worker's orders as the model takes them: views of the outcome's, which stays
// while the tables show it (a comparison shown or dropped shows the tables again).
template <class Order, size_t N>
std::vector<std::span<const uint32_t>> Orders(const std::array<Order, N>& orders) {
  // Makes one view per column in the array's sequence, so the outcome's order arrays have to
  // follow the columns as the Show_ methods list them.
  return {orders.begin(), orders.end()};
}

// The compared rows' six numbers: calls and cost, the other period's, the change.
constexpr int Compared_Numbers = 6;
// k counts the number columns from 0, after the text columns. The cases here, those of
// Compared_Key and the titles in Show_Compared go by the same sequence, so a change to one needs
// the other two.
QString Compared_Text(const Compared_Charges& c, int k) {
  switch (k) {
    case 0:
      return Count_Text(c.Calls);
    case 1:
      return Money(c.Kopecks);
    case 2:
      return Count_Text(c.Other_Calls);
    case 3:
      return Money(c.Other_Kopecks);
    case 4:
      return Money(c.Change_Kopecks());
    default:
      return T(Percent_Change_Text(c.Change_Tenths_Percent()));
  }
}
// The value a number column sorts by (an empty percent first).
std::pair<bool, int64_t> Compared_Key(const Compared_Charges& c, int k) {
  switch (k) {
    case 0:
      return {true, c.Calls};
    case 1:
      return {true, c.Kopecks};
    case 2:
      return {true, c.Other_Calls};
    case 3:
      return {true, c.Other_Kopecks};
    case 4:
      return {true, c.Change_Kopecks()};
    default: {
      // false sorts before true, so a row without a percent, {false, 0}, stands before one of
      // -1000 tenths, {true, -1000}. The other columns give true throughout and are ordered by the
      // value alone.
      const std::optional<int64_t> tenths = c.Change_Tenths_Percent();
      return {tenths.has_value(), tenths.value_or(0)};
    }
  }
}

// A comparison's table: its text columns (texts(row, column)), then the six numbers;
// each column's order computed here, equal rows in the comparison's order.
void Show_Compared(Charges_Table_Model& model, std::vector<Charges_Table_Model::Column> columns,
                   const std::vector<Compared_Charges>& rows, const Compared_Charges& totals,
                   std::function<QString(const Compared_Charges&, int)> texts) {
  const int text_columns = static_cast<int>(columns.size());
  for (const char* title :
       {"Звонков", "Стоимость, руб.", "Звонков там", "Стоимость там, руб.", "Изменение, руб.", "Изменение, %"})
    columns.push_back({QString::fromUtf8(title), true});
  std::vector<std::vector<uint32_t>> orders(columns.size());
  for (size_t column = 0; column < columns.size(); ++column) {
    std::vector<uint32_t>& order = orders[column];
    order.resize(rows.size());
    // Starting from the comparison's own sequence is what lets the stable sort leave equal rows in
    // it.
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Negative for a text column. With three text columns, column 2 gives -1, column 3 gives 0
    // (calls) and column 8 gives 5 (percent).
    const int k = static_cast<int>(column) - text_columns;
    if (k < 0)
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return texts(rows[a], static_cast<int>(column)) < texts(rows[b], static_cast<int>(column));
      });
    else
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return Compared_Key(rows[a], k) < Compared_Key(rows[b], k); });
  }
  QStringList total_texts;
  total_texts << QStringLiteral("Итого: %1").arg(rows.size());
  // Blanks keep the totals in step with the columns: three text columns give the count, two blanks
  // and six numbers, nine texts for nine columns.
  for (int i = 1; i < text_columns; ++i) total_texts << QString();
  for (int k = 0; k < Compared_Numbers; ++k) total_texts << Compared_Text(totals, k);
  // The orders are local, so this calls the overload that keeps them. The rows are captured by
  // reference, so the comparison they belong to has to outlive the table; texts is copied, being a
  // parameter of this function.
  model.Set_Table(
      std::move(columns), rows.size(),
      [&rows, texts, text_columns](size_t row, int column) {
        return column < text_columns ? texts(rows[row], column) : Compared_Text(rows[row], column - text_columns);
      },
      std::move(orders), total_texts);
}

}  // namespace

Charges_Tables::Charges_Tables(Charges_Shown& shown, QWidget* parent) : QWidget(parent), Shown(shown) {
  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setWordWrap(true);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  Subscriber_Model = new Charges_Table_Model(this);
  Direction_Model = new Charges_Table_Model(this);
  Department_Model = new Charges_Table_Model(this);
  Unrated_Model = new Charges_Table_Model(this);
  Subscriber_View = New_Table(Subscriber_Model, "Subscriber_View", "Subscriber_Model");
  QTableView* directions = New_Table(Direction_Model, "Direction_View", "Direction_Model");
  QTableView* departments = New_Table(Department_Model, "Department_View", "Department_Model");
  QTableView* unrated_view = New_Table(Unrated_Model, "Unrated_View", "Unrated_Model");

  Find_Edit = new QLineEdit(this);
  Find_Edit->setObjectName(QStringLiteral("Find_Edit"));
  Find_Edit->setPlaceholderText(QStringLiteral("номер или имя; Enter - следующий"));
  Find_Edit->setClearButtonEnabled(true);
  connect(Find_Edit, &QLineEdit::textEdited, this, [this](const QString& text) {
    // A new text searches from the top of the table.
    Subscriber_View->setCurrentIndex(QModelIndex());
    Find_Next(text);
  });
  // Enter leaves the current row set, so the search goes on below the last match, unlike typing,
  // which starts over.
  connect(Find_Edit, &QLineEdit::returnPressed, this, [this] { Find_Next(Find_Edit->text()); });

  auto* subscribers = new QWidget(this);
  auto* subscribers_layout = new QVBoxLayout(subscribers);
  auto* find = new QHBoxLayout;
  find->addWidget(new QLabel(QStringLiteral("Найти:"), subscribers));
  find->addWidget(Find_Edit, 1);
  subscribers_layout->addLayout(find);
  subscribers_layout->addWidget(Subscriber_View, 1);

  auto* unrated = new QWidget(this);
  auto* unrated_layout = new QVBoxLayout(unrated);
  auto* hint = new QLabel(QStringLiteral("Номера, которым не подходит ни один тариф: их звонки не оценены. "
                                         "Добавьте в тарифный план их префиксы или тариф по умолчанию "
                                         "(пустой префикс)."),
                          unrated);
  hint->setWordWrap(true);
  unrated_layout->addWidget(hint);
  unrated_layout->addWidget(unrated_view, 1);

  Tabs = new QTabWidget(this);
  Tabs->setObjectName(QStringLiteral("Tabs"));
  // Show addresses the tabs by position: 2 is the departments, 3 the unrated numbers. Moving a tab
  // here means changing those indexes too.
  Tabs->addTab(subscribers, QStringLiteral("Абоненты"));
  Tabs->addTab(directions, QStringLiteral("Направления"));
  Tabs->addTab(departments, QStringLiteral("Отделы"));
  Tabs->addTab(unrated, QStringLiteral("Без тарифа"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Summary);
  layout->addWidget(Tabs, 1);
}

QTableView* Charges_Tables::New_Table(Charges_Table_Model* model, const char* name, const char* model_name) {
  model->setObjectName(QString::fromLatin1(model_name));
  auto* view = new QTableView(this);
  view->setObjectName(QString::fromLatin1(name));
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  // A fixed height spares the view from measuring rows by their contents, which matters with very
  // long tables.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  // Enabling sorting makes the view sort at once by the indicator's column. With -1 set first, the
  // model ignores that request and the rows stay in data order until a title is clicked.
  view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view->setSortingEnabled(true);
  view->horizontalHeader()->setSectionsClickable(true);
  view->horizontalHeader()->setStretchLastSection(true);
  return view;
}

// Drops the cell functions and order views that point into Shown, so it has to run before the
// outcome they read is replaced or freed. The summary and the tab titles keep their text until the
// next Show.
void Charges_Tables::Clear() {
  for (Charges_Table_Model* model : {Subscriber_Model, Direction_Model, Department_Model, Unrated_Model})
    model->Clear();
}

// Call it when the outcome holds a plan, since Show_Directions reads through that pointer. The
// summary and the count in the tab title are those of the outcome's own period, even while a
// comparison is shown.
void Charges_Tables::Show() {
  Show_Subscribers();
  Show_Directions();
  Show_Departments();
  Show_Unrated();
  const Charges_Result& r = Shown.Outcome.Result;
  Tabs->setTabEnabled(2, Shown.Outcome.Directory != nullptr);
  Tabs->setTabText(
      3, r.Unrated_Calls > 0 ? QStringLiteral("Без тарифа (%1)").arg(r.Unrated_Calls) : QStringLiteral("Без тарифа"));
  QString summary = QStringLiteral(
                        "Исходящих звонков: %1; тарифицировано: %2 (бесплатных: %3); без тарифа: %4; "
                        "продолжительность не распознана: %5. Время разговоров: %6. Стоимость: %7 руб.")
                        .arg(r.Calls)
                        .arg(r.Rated_Calls)
                        .arg(r.Free_Calls)
                        .arg(r.Unrated_Calls)
                        .arg(r.Unconverted_Calls)
                        .arg(Time(r.Seconds), Money(r.Kopecks));
  if (r.Too_Large)
    summary =
        QStringLiteral("Суммы превысили предел счета, стоимость неверна: проверьте цены тарифного плана. ") + summary;
  Summary->setText(summary);
}

// The plain form has 6 columns and the compared one 3 + 6 = 9, so switching between them makes the
// model drop the sort, while showing the same form again keeps it.
void Charges_Tables::Show_Subscribers() {
  const Charges_Result& r = Shown.Outcome.Result;
  const Subscriber_Directory* directory = Shown.Outcome.Directory.get();
  if (Shown.Comparison) {
    Show_Compared(*Subscriber_Model, {{QStringLiteral("Абонент")}, {QStringLiteral("Имя")}, {QStringLiteral("Отдел")}},
                  Shown.Comparison->Subscribers, Shown.Comparison->Totals,
                  [directory](const Compared_Charges& c, int column) {
                    // A negative Entry means the subscriber is not in the directory; the name and
                    // department then stay blank while the first column is still filled.
                    const Subscriber_Entry* e =
                        directory && c.Entry >= 0 ? &directory->Entries()[static_cast<size_t>(c.Entry)] : nullptr;
                    if (column == 0) return T(c.Name);
                    return e ? T(column == 1 ? e->Name : e->Department) : QString();
                  });
    return;
  }
  // Gives null for a subscriber without an entry. It is copied into the cell function below and
  // holds the bare directory pointer, which the outcome keeps alive.
  const auto entry = [directory](const Subscriber_Charges& s) -> const Subscriber_Entry* {
    return directory && s.Entry >= 0 ? &directory->Entries()[static_cast<size_t>(s.Entry)] : nullptr;
  };

  Subscriber_Model->Set_Table({{QStringLiteral("Абонент")},
                               {QStringLiteral("Имя")},
                               {QStringLiteral("Отдел")},
                               {QStringLiteral("Звонков"), true},
                               {QStringLiteral("Время разговоров"), true},
                               {QStringLiteral("Стоимость, руб."), true}},
                              r.Subscribers.size(),
                              [&r, entry](size_t row, int column) -> QString {
                                const Subscriber_Charges& s = r.Subscribers[row];
                                // The Sc_ values have to match the sequence of the titles above;
                                // the last column, the cost, is the default.
                                switch (column) {
                                  case Sc_Number:
                                    return T(s.Number);
                                  case Sc_Name:
                                    return entry(s) ? T(entry(s)->Name) : QString();
                                  case Sc_Department:
                                    return entry(s) ? T(entry(s)->Department) : QString();
                                  case Sc_Calls:
                                    return Count_Text(s.Calls);
                                  case Sc_Seconds:
                                    return Time(s.Seconds);
                                  default:
                                    return Money(s.Kopecks);
                                }
                              },
                              Orders(Shown.Outcome.Subscriber_Order),
                              {QStringLiteral("Итого: %1").arg(r.Subscribers.size()),
                               {},
                               {},
                               Count_Text(r.Calls),
                               Time(r.Seconds),
                               Money(r.Kopecks)});
}

void Charges_Tables::Show_Directions() {
  const Charges_Result& r = Shown.Outcome.Result;
  const Tariff_Plan& plan = *Shown.Outcome.Plan;
  // The result's Seconds go into the talk time columns, not this one, so the billed total is added
  // up from the directions.
  int64_t billed = 0;
  for (const Direction_Charges& d : r.Directions) billed += d.Billed_Seconds;
  Direction_Model->Set_Table(
      {{QStringLiteral("Префикс")},
       {QStringLiteral("Направление")},
       {QStringLiteral("Звонков"), true},
       {QStringLiteral("Минут"), true},
       {QStringLiteral("Стоимость, руб."), true}},
      r.Directions.size(),
      [&r, &plan](size_t row, int column) -> QString {
        const Direction_Charges& d = r.Directions[row];
        switch (column) {
          case 0:
            // Directions run parallel to the plan's rates, so the same row finds the prefix and
            // the name. That is why the plan comes from the outcome: one loaded since may have
            // other rates at these positions.
            return T(Prefix_Text(plan.Rates()[row]));
          case 1:
            return T(plan.Rates()[row].Name);
          case 2:
            return Count_Text(d.Calls);
          case 3:
            return T(Minutes_Text(d.Billed_Seconds));
          default:
            return Money(d.Kopecks);
        }
      },
      Orders(Shown.Outcome.Direction_Order),
      {QStringLiteral("Итого"), {}, Count_Text(r.Rated_Calls), T(Minutes_Text(billed)), Money(r.Kopecks)});
}

void Charges_Tables::Show_Departments() {
  const Charges_Result& r = Shown.Outcome.Result;
  const Subscriber_Directory* directory = Shown.Outcome.Directory.get();
  // A comparison without a directory falls through to the plain table, whose tab Show disables and
  // whose totals row is left out.
  if (Shown.Comparison && directory) {
    Show_Compared(*Department_Model, {{QStringLiteral("Отдел")}}, Shown.Comparison->Departments,
                  Shown.Comparison->Totals, [](const Compared_Charges& c, int) {
                    // Department_Text takes a Department_Charges, so one is filled with just the
                    // name and Listed; compared rows are thus worded by the same function as plain
                    // ones.
                    Department_Charges d;
                    d.Name = c.Name;
                    d.Listed = c.Listed;
                    return T(Department_Text(d));
                  });
    return;
  }
  Department_Model->Set_Table(
      {{QStringLiteral("Отдел")},
       {QStringLiteral("Абонентов"), true},
       {QStringLiteral("Звонков"), true},
       {QStringLiteral("Время разговоров"), true},
       {QStringLiteral("Стоимость, руб."), true}},
      r.Departments.size(),
      [&r](size_t row, int column) -> QString {
        const Department_Charges& d = r.Departments[row];
        switch (column) {
          case 0:
            return T(Department_Text(d));
          case 1:
            return Count_Text(d.Subscribers);
          case 2:
            return Count_Text(d.Calls);
          case 3:
            return Time(d.Seconds);
          default:
            return Money(d.Kopecks);
        }
      },
      Orders(Shown.Outcome.Department_Order),
      directory ? QStringList{QStringLiteral("Итого"), Count_Text(static_cast<int64_t>(r.Subscribers.size())),
                              Count_Text(r.Calls), Time(r.Seconds), Money(r.Kopecks)}
                : QStringList{});
}

// Has no compared form: it lists the outcome's own period even while a comparison is shown.
// Without unrated numbers the totals are empty too, and the table has no row at all.
void Charges_Tables::Show_Unrated() {
  const Charges_Result& r = Shown.Outcome.Result;
  Unrated_Model->Set_Table(
      {{QStringLiteral("Номер")}, {QStringLiteral("Звонков"), true}}, r.Unrated.size(),
      [&r](size_t row, int column) -> QString {
        return column == 0 ? T(r.Unrated[row].Number) : Count_Text(r.Unrated[row].Calls);
      },
      Orders(Shown.Outcome.Unrated_Order),
      r.Unrated.empty() ? QStringList{} : QStringList{QStringLiteral("Итого"), Count_Text(r.Unrated_Calls)});
}

// Searches from the row after the current one, wraps round at the end and makes the first match
// current, from where the next call goes on. Returns the row as it stands on screen, not the data
// row, or -1 when nothing matches, the text is blank or there is no outcome yet.
int Charges_Tables::Find_Next(const QString& text) {
  if (!Shown.Has) return -1;
  // Needle and data are both lower-cased in Windows-1251, so case does not matter in the match.
  const std::string needle = Cp1251_Lower(To_1251(text.trimmed()));
  // An empty needle would be a prefix of every number and so match the first row tried.
  if (needle.empty()) return -1;
  const Charges_Vector<Subscriber_Charges>& subscribers = Shown.Outcome.Result.Subscribers;
  const Subscriber_Directory* directory = Shown.Outcome.Directory.get();
  // The rows shown: the subscribers, or with a comparison those of either period.
  const auto number_and_entry = [&](size_t i) -> std::pair<const std::string&, int32_t> {
    if (Shown.Comparison) return {Shown.Comparison->Subscribers[i].Name, Shown.Comparison->Subscribers[i].Entry};
    return {subscribers[i].Number, subscribers[i].Entry};
  };
  const int rows = static_cast<int>(Shown.Comparison ? Shown.Comparison->Subscribers.size() : subscribers.size());
  const QModelIndex current = Subscriber_View->currentIndex();
  const int from = current.isValid() ? current.row() + 1 : 0;
  for (int k = 0; k < rows; ++k) {
    // With 5 rows and row 3 current, from is 4 and the rows tried are 4, 0, 1, 2, 3: the current
    // row comes last, so a sole match is found again. With 0 rows the loop does not start and no
    // remainder is taken.
    const int row = (from + k) % rows;
    // Goes through the model's order, so the next match is the next one down the screen whatever
    // the sort.
    const auto [number, entry] = number_and_entry(static_cast<size_t>(Subscriber_Model->Data_Row(row)));
    // A number matches from its beginning, a name at any place: 12 finds 1234 but not 312, while a
    // middle part of a name is enough.
    bool match = Cp1251_Lower(number).starts_with(needle);
    if (!match && directory && entry >= 0)
      match = Cp1251_Lower(directory->Entries()[static_cast<size_t>(entry)].Name).find(needle) != std::string::npos;
    if (!match) continue;
    const QModelIndex index = Subscriber_Model->index(row, 0);
    Subscriber_View->setCurrentIndex(index);
    Subscriber_View->scrollTo(index);
    return row;
  }
  return -1;
}
