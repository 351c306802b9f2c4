/*
 * Turns a finished charges report into Windows-1251 text lines and CSV records, handed one at a
 * time to the caller's callback. Charges_Text_Lines fixes the order of the text and calls one
 * function per section; most sections describe their cells to a Text_Table, whose widths must be
 * complete before Lines writes the first row. Amounts stay whole kopecks until Put_Rubles writes
 * them, so rounding never enters the sums. The CSV functions use no Text_Table: text cells go
 * through Csv_Field, numbers are appended directly. Rows and records are views into buffers reused
 * for the next one, so a callback that keeps a text must copy it.
 */
#include "output/text/charges_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "data/cp1251.h"
#include "output/text/call_table_csv.h"
#include "processing/statistics.h"

namespace {

// The report's own texts, converted once from the UTF-8 of this source.
struct Charges_Texts {
  std::string Title = Utf8_To_1251("Стоимость звонков");
  std::string Plan = Utf8_To_1251("Тарифный план: ");
  std::string Directory = Utf8_To_1251("Справочник абонентов: ");
  std::string Too_Large =
      Utf8_To_1251("ВНИМАНИЕ: суммы превысили предел счета, стоимость ниже неверна. Проверьте цены тарифного плана.");
  std::string Subscribers = Utf8_To_1251("Абоненты");
  std::string Directions = Utf8_To_1251("Направления");
  std::string Departments = Utf8_To_1251("Отделы");
  std::string Totals = Utf8_To_1251("Итого");
  std::string Default_Prefix = Utf8_To_1251("по умолчанию");
  std::string No_Department = Utf8_To_1251("без отдела");
  std::string Unlisted = Utf8_To_1251("нет в справочнике");
  std::string Unrated_None = Utf8_To_1251("Звонков без тарифа нет.");
  // Starts with a blank and a dash because Unrated_Lines appends it to the counts on the same
  // line.
  std::string Unrated_Hint = Utf8_To_1251(" - дополните тарифный план:");
  std::string Unconverted = Utf8_To_1251("Продолжительность не распознана (не тарифицированы): ");
  std::array<std::string, 6> Subscriber_Titles = {Utf8_To_1251("Абонент"), Utf8_To_1251("Имя"),
                                                  Utf8_To_1251("Отдел"),   Utf8_To_1251("Звонков"),
                                                  Utf8_To_1251("Время"),   Utf8_To_1251("Стоимость, руб.")};
  std::array<std::string, 5> Direction_Titles = {Utf8_To_1251("Префикс"), Utf8_To_1251("Направление"),
                                                 Utf8_To_1251("Звонков"), Utf8_To_1251("Минут"),
                                                 Utf8_To_1251("Стоимость, руб.")};
  // The three titles after the first two are the extra columns of a banded plan. Their places must
  // match the column numbers that the cell function in Direction_Lines tests.
  std::array<std::string, 8> Banded_Direction_Titles = {
      Utf8_To_1251("Префикс"),     Utf8_To_1251("Направление"), Utf8_To_1251("Дни"),   Utf8_To_1251("Время"),
      Utf8_To_1251("Действует с"), Utf8_To_1251("Звонков"),     Utf8_To_1251("Минут"), Utf8_To_1251("Стоимость, руб.")};
  std::string Undated = Utf8_To_1251("  из них время звонка не распознано (не тарифицированы): ");
  std::array<std::string, 5> Department_Titles = {Utf8_To_1251("Отдел"), Utf8_To_1251("Абонентов"),
                                                  Utf8_To_1251("Звонков"), Utf8_To_1251("Время"),
                                                  Utf8_To_1251("Стоимость, руб.")};
  std::array<std::string, 2> Unrated_Titles = {Utf8_To_1251("Номер"), Utf8_To_1251("Звонков")};
};

const Charges_Texts& Charges_Words() {
  static const Charges_Texts texts;
  // Built on the first call, so the conversions do not depend on the order in which global objects
  // are initialised; later calls get the same object.
  return texts;
}

std::string Count(int64_t n) { return std::to_string(n); }

// Kopecks as rubles (Rubles_Text) written at out, which has room for 40 bytes; returns
// the number of bytes written.
size_t Put_Rubles(char* out, int64_t kopecks, Money_Form form) {
  const bool negative = kopecks < 0;
  // Negating as unsigned gives the right size even for the smallest int64_t, where -kopecks would
  // overflow.
  const uint64_t size = negative ? 0 - static_cast<uint64_t>(kopecks) : static_cast<uint64_t>(kopecks);
  char digits[24];
  const size_t count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, size / 100).ptr - digits);
  char* p = out;
  if (negative) *p++ = '-';
  // A blank goes in where the digits still to come are a multiple of three, but not before the
  // first. 123456789 kopecks are 1234567 rubles: blanks before digits 1 and 4 give "1 234 567,89".
  // The longest result is a sign, 17 digits, 5 blanks and 3 bytes of kopecks, 26 in all, within
  // the 40 bytes of room.
  for (size_t i = 0; i < count; ++i) {
    // Russian: a blank between every three digits from the right.
    if (form == Money_Form::Russian && i > 0 && (count - i) % 3 == 0) *p++ = ' ';
    *p++ = digits[i];
  }
  *p++ = form == Money_Form::Plain ? '.' : ',';
  *p++ = static_cast<char>('0' + size % 100 / 10);
  *p++ = static_cast<char>('0' + size % 10);
  return static_cast<size_t>(p - out);
}

// Seconds as Sec_To_Dur writes them, at out (room for 40 bytes); returns the number
// of bytes written. The many subscribers' rows write theirs without a string each.
size_t Put_Duration(char* out, int64_t seconds) {
  // The remainders below would be negative too and give no valid digits, so negative durations
  // take the slower way through Sec_To_Dur.
  if (seconds < 0) {
    const std::string text = Sec_To_Dur(seconds);
    std::copy(text.begin(), text.end(), out);
    return text.size();
  }
  // 90061 seconds are 1 day and a rest of 3661, which the loop splits into 1, 1 and 1:
  // "1:01:01:01".
  const int64_t days = seconds / 86400, rest = seconds % 86400;
  char* p = std::to_chars(out, out + 24, days).ptr;
  // Hours stay below 24, minutes and seconds below 60, so two digits are enough for a part.
  for (const int64_t part : {rest / 3600, rest % 3600 / 60, rest % 60}) {
    *p++ = ':';
    *p++ = static_cast<char>('0' + part / 10);
    *p++ = static_cast<char>('0' + part % 10);
  }
  return static_cast<size_t>(p - out);
}

bool Is_Control(char c) {
  // Where char is signed, the Cyrillic letters of Windows-1251 are negative and would count as
  // control bytes without this cast.
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// The width of a text cell as the text shows it (Shown_Cell).
size_t Shown_Width(std::string_view cell) {
  // A control byte is shown as four characters, three more than it takes in the cell: 5 bytes with
  // one control byte are 8 wide. This must agree with Shown_Cell, or the columns no longer line
  // up.
  const auto controls = static_cast<size_t>(std::count_if(cell.begin(), cell.end(), Is_Control));
  return std::min(cell.size() + 3 * controls, Charges_Text_Column_Max);
}

// A text cell as the text shows it: its control bytes written as \xNN, so that nothing
// from a directory, a plan or a day file acts on a terminal, and cut to
// Charges_Text_Column_Max characters, the last one "…". The cell itself when it needs
// neither, else written into room.
std::string_view Shown_Cell(std::string_view cell, std::string& room) {
  // The result views either the caller's cell or room, so it holds only while both are unchanged.
  if (cell.size() <= Charges_Text_Column_Max && std::none_of(cell.begin(), cell.end(), Is_Control)) return cell;
  // Cutting first keeps the work small for a very long cell. Nothing visible is lost, since a byte
  // gives at least one character.
  room = Escape_Control_Bytes(cell.substr(0, Charges_Text_Column_Max));
  // Both tests are needed: escaping can make a short cell too long, and a long cell without
  // control bytes has already been cut to exactly the maximum, which alone would not show that
  // something is missing.
  if (room.size() > Charges_Text_Column_Max || cell.size() > Charges_Text_Column_Max) {
    // One place is kept for the ellipsis, so the result is exactly Charges_Text_Column_Max long.
    // The cut may fall inside a \xNN.
    room.resize(Charges_Text_Column_Max - 1);
    room += '\x85';  // "…"
  }
  return room;
}

// A table of text: the titles, the rows, the totals row; columns apart by two blanks,
// numbers to the right, texts as Shown_Cell shows them. The widths come from the
// titles, the totals and what Widen and Measure add; Lines then asks each cell once.
class Text_Table {
 public:
  // Columns before first_number are texts, set to the left and passed through Shown_Cell; those
  // from it on are numbers, set to the right and written as given. The titles are copied, so the
  // caller's array need not outlive the constructor.
  Text_Table(const std::string* titles, size_t columns, size_t first_number)
      : Titles(titles, titles + columns), First_Number(first_number), Widths(columns) {
    for (size_t c = 0; c < columns; ++c) Widths[c] = Titles[c].size();
  }

  // A width only grows, so the calls may come in any order, but they must come before Lines.
  void Widen(size_t column, size_t width) { Widths[column] = std::max(Widths[column], width); }
  // Widens a column to a cell's text, as shown.
  void Widen_Text(size_t column, std::string_view cell) { Widen(column, Shown_Width(cell)); }

  // Widens every column to the widest of its cells.
  template <class Cell>
  void Measure(size_t rows, Cell cell) {
    // Asks for each cell once, and Lines asks again. That suits short tables; the long ones call
    // Widen with the extremes instead.
    for (size_t r = 0; r < rows; ++r)
      for (size_t c = 0; c < Widths.size(); ++c) {
        // decltype(auto) keeps a string returned by value alive in this variable and leaves a
        // returned reference uncopied. The view made on the next line therefore points at
        // something that still exists.
        decltype(auto) value = cell(r, c);
        Widen_Text(c, std::string_view(value));
      }
  }

  // Writes the title row, the rows and the totals row to line. totals needs one text per column,
  // empty where there is nothing to add up.
  template <class Cell>
  void Lines(size_t rows, Cell cell, const std::vector<std::string>& totals,
             const std::function<void(std::string_view)>& line) {
    // The totals are often the widest numbers, and they must count before the title row goes out,
    // since a written line is not changed later.
    for (size_t c = 0; c < Widths.size(); ++c) Widen_Text(c, totals[c]);
    line(Row([&](size_t c) -> const std::string& { return Titles[c]; }));
    for (size_t r = 0; r < rows; ++r) line(Row([&](size_t c) -> decltype(auto) { return cell(r, c); }));
    line(Row([&](size_t c) -> const std::string& { return totals[c]; }));
  }

 private:
  // The row's text, written into Line (the view lasts until the next row): the many
  // subscribers' rows are written with copies, not appended cell by cell.
  template <class Text>
  std::string_view Row(Text text) {
    size_t n = 0;
    for (size_t c = 0; c < Widths.size(); ++c) {
      decltype(auto) value = text(c);
      // The view may point into Room, which the next text cell overwrites, so the bytes are copied
      // into Line within this same pass.
      const std::string_view t = c < First_Number ? Shown_Cell(value, Room) : std::string_view(value);
      // The minimum keeps the unsigned subtraction from wrapping when a cell is wider than its
      // column; such a cell is written whole with no padding.
      const size_t pad = Widths[c] - std::min(Widths[c], t.size());
      // Room for the gap, the padding and the text. Growing to twice the need makes resizes rare,
      // and p is taken afterwards because a resize can move the buffer.
      if (Line.size() < n + 2 + pad + t.size()) Line.resize(2 * (n + 2 + pad + t.size()));
      char* p = Line.data() + n;
      if (c > 0) p = std::fill_n(p, 2, ' ');
      // Numbers get their padding in front, texts behind. A number "12" in a later column of width
      // 7 comes out as two blanks of gap, five of padding, then "12".
      if (c >= First_Number) p = std::fill_n(p, pad, ' ');
      p = std::copy(t.begin(), t.end(), p);
      if (c < First_Number) p = std::fill_n(p, pad, ' ');
      // Kept as an offset, not a pointer, so that it survives a resize for the next column.
      n = static_cast<size_t>(p - Line.data());
    }
    while (n > 0 && Line[n - 1] == ' ') --n;
    return {Line.data(), n};
  }

  std::vector<std::string> Titles;
  size_t First_Number;  // the columns from this one on are numbers
  std::vector<size_t> Widths;
  std::string Room;        // a shown cell that is not the cell itself
  // Its size is the room available, not the row's length; Row keeps the length in n.
  std::vector<char> Line;  // the row being written
};

// The subscribers may be many: their widths come from the longest texts and the
// largest numbers, without writing every cell twice.
void Subscriber_Lines(const Charges_Report& report, const std::function<void(std::string_view)>& line) {
  const Charges_Texts& t = Charges_Words();
  const Charges_Result& r = report.Result;
  line(t.Subscribers);
  Text_Table table(t.Subscriber_Titles.data(), t.Subscriber_Titles.size(), 3);
  // Starting from zero makes an empty list of subscribers give the widths of "0"-sized values,
  // with no special case.
  int64_t calls = 0, least_seconds = 0, most_seconds = 0, kopecks = 0;
  for (const Subscriber_Charges& s : r.Subscribers) {
    table.Widen_Text(0, s.Number);
    table.Widen_Text(1, Subscriber_Name(report, s));
    table.Widen_Text(2, Subscriber_Department(report, s));
    calls = std::max(calls, s.Calls);
    least_seconds = std::min(least_seconds, s.Seconds);
    most_seconds = std::max(most_seconds, s.Seconds);
    kopecks = std::max(kopecks, s.Kopecks);
  }
  table.Widen(3, Count(calls).size());
  // Both ends are measured because a negative duration with its sign may be longer than the
  // largest positive one.
  table.Widen(4, std::max(Sec_To_Dur(least_seconds).size(), Sec_To_Dur(most_seconds).size()));
  // A larger amount never has fewer digits or blanks, so the largest one gives the width for the
  // amounts from zero up.
  table.Widen(5, Rubles_Text(kopecks, Money_Form::Russian).size());
  // The cells of a row are written into these and handed on as views.
  char calls_text[24], cost_text[40], time_text[40];
  table.Lines(
      r.Subscribers.size(),
      [&](size_t row, size_t column) -> std::string_view {
        const Subscriber_Charges& s = r.Subscribers[row];
        switch (column) {
          case 0:
            return s.Number;
          case 1:
            return Subscriber_Name(report, s);
          case 2:
            return Subscriber_Department(report, s);
          case 3:
            // Each number column has its own buffer, overwritten at the next row. This is enough
            // because Row copies a cell before it asks for the next.
            return {calls_text,
                    static_cast<size_t>(std::to_chars(calls_text, calls_text + 24, s.Calls).ptr - calls_text)};
          case 4:
            return {time_text, Put_Duration(time_text, s.Seconds)};
          default:
            return {cost_text, Put_Rubles(cost_text, s.Kopecks, Money_Form::Russian)};
        }
      },
      {t.Totals, "", "", Count(r.Calls), Sec_To_Dur(r.Seconds), Rubles_Text(r.Kopecks, Money_Form::Russian)}, line);
}

void Direction_Lines(const Charges_Report& report, const std::function<void(std::string_view)>& line) {
  const Charges_Texts& t = Charges_Words();
  const Charges_Result& r = report.Result;
  line(t.Directions);
  // The billed seconds are added up and turned into minutes once, so the total may differ from the
  // sum of the rounded rows: two directions of 10 seconds show 0,17 each, their total 0,33.
  int64_t billed = 0;
  for (const Direction_Charges& d : r.Directions) billed += d.Billed_Seconds;
  // A banded plan's lines differ by their days, time and date too: those come after
  // the direction.
  const bool banded = report.Plan.Banded();
  const size_t bands = banded ? 3 : 0;
  // With bands the table has 8 columns and the numbers start at column 5; without them it has 5
  // and they start at 2.
  Text_Table table(banded ? t.Banded_Direction_Titles.data() : t.Direction_Titles.data(), 5 + bands, 2 + bands);
  const auto cell = [&](size_t row, size_t column) -> std::string {
    const Direction_Charges& d = r.Directions[row];
    // Directions and the plan's rates are matched by position, so both must be in the same order.
    const Tariff_Rate& rate = report.Plan.Rates()[row];
    // Without bands this range is empty and the test is never true.
    if (column >= 2 && column < 2 + bands)
      return column == 2 ? rate.Days_Text : column == 3 ? rate.Time_Text : rate.Valid_From_Text;
    // Moves the number columns of a banded table back to the plain numbering: column 5 becomes
    // case 2, the calls.
    switch (column < 2 ? column : column - bands) {
      case 0:
        return Prefix_Text(rate);
      case 1:
        return rate.Name;
      case 2:
        return Count(d.Calls);
      case 3:
        return Minutes_Text(d.Billed_Seconds);
      default:
        return Rubles_Text(d.Kopecks, Money_Form::Russian);
    }
  };
  std::vector<std::string> totals = {t.Totals, "", Count(r.Rated_Calls), Minutes_Text(billed),
                                     Rubles_Text(r.Kopecks, Money_Form::Russian)};
  // Fills the band columns of the totals with empty texts, so that Lines finds one total per
  // column. For a plain plan it inserts nothing.
  totals.insert(totals.begin() + 2, bands, std::string());
  table.Measure(r.Directions.size(), cell);
  table.Lines(r.Directions.size(), cell, totals, line);
}

void Department_Lines(const Charges_Report& report, const std::function<void(std::string_view)>& line) {
  const Charges_Texts& t = Charges_Words();
  const Charges_Result& r = report.Result;
  line(t.Departments);
  Text_Table table(t.Department_Titles.data(), t.Department_Titles.size(), 1);
  const auto cell = [&](size_t row, size_t column) -> std::string {
    const Department_Charges& d = r.Departments[row];
    switch (column) {
      case 0:
        return Department_Text(d);
      case 1:
        return Count(d.Subscribers);
      case 2:
        return Count(d.Calls);
      case 3:
        return Sec_To_Dur(d.Seconds);
      default:
        return Rubles_Text(d.Kopecks, Money_Form::Russian);
    }
  };
  table.Measure(r.Departments.size(), cell);
  // The totals come from the result's own sums, and the number of subscribers from the length of
  // their list, not from adding up the department rows.
  table.Lines(r.Departments.size(), cell,
              {t.Totals, Count(static_cast<int64_t>(r.Subscribers.size())), Count(r.Calls), Sec_To_Dur(r.Seconds),
               Rubles_Text(r.Kopecks, Money_Form::Russian)},
              line);
}

void Unrated_Lines(const Charges_Report& report, const std::function<void(std::string_view)>& line) {
  const Charges_Texts& t = Charges_Words();
  const Charges_Result& r = report.Result;
  // This single line is what lets Charges_Text_Lines see that the section holds no table.
  if (r.Unrated_Calls == 0) {
    line(t.Unrated_None);
    return;
  }
  line(Utf8_To_1251("Без тарифа: звонков ") + Count(r.Unrated_Calls) + Utf8_To_1251(", номеров ") +
       Count(static_cast<int64_t>(r.Unrated.size())) + t.Unrated_Hint);
  // This line stands between the section's first line and the column titles, so a recorded line
  // range includes it.
  if (r.Undated_Calls > 0) line(t.Undated + Count(r.Undated_Calls));
  Text_Table table(t.Unrated_Titles.data(), t.Unrated_Titles.size(), 1);
  int64_t most = 0;
  for (const Unrated_Number& u : r.Unrated) {
    table.Widen_Text(0, u.Number);
    most = std::max(most, u.Calls);
  }
  table.Widen(1, Count(most).size());
  char calls_text[24];
  table.Lines(
      r.Unrated.size(),
      [&](size_t row, size_t column) -> std::string_view {
        if (column == 0) return r.Unrated[row].Number;
        return {calls_text,
                static_cast<size_t>(std::to_chars(calls_text, calls_text + 24, r.Unrated[row].Calls).ptr - calls_text)};
      },
      {t.Totals, Count(r.Unrated_Calls)}, line);
}

// The comparison's tables: subscribers (with names and departments when there is a
// directory) and departments, this period's calls and cost, the other's, the change.
void Comparison_Lines(const Charges_Report& report, const std::function<void(std::string_view)>& line,
                      const std::function<void(const std::function<void()>&)>& table) {
  // The comparison must be present; Charges_Text_Lines checks that before calling.
  const Charges_Comparison& c = *report.Comparison;
  // The order must match number_titles below, as cells and titles are paired only by position.
  const auto numbers = [](const Compared_Charges& row) {
    return std::vector<std::string>{Count(row.Calls),
                                    Rubles_Text(row.Kopecks, Money_Form::Russian),
                                    Count(row.Other_Calls),
                                    Rubles_Text(row.Other_Kopecks, Money_Form::Russian),
                                    Rubles_Text(row.Change_Kopecks(), Money_Form::Russian),
                                    Percent_Change_Text(row.Change_Tenths_Percent())};
  };
  static const std::vector<std::string> number_titles = {
      Utf8_To_1251("Звонков"),         Utf8_To_1251("Стоимость, руб."),
      Utf8_To_1251("Звонков там"),     Utf8_To_1251("Стоимость там, руб."),
      Utf8_To_1251("Изменение, руб."), Utf8_To_1251("Изменение, %")};
  // titles is taken by value because the number titles are appended to it. The function given to
  // table refers to these parameters, so table must run it at once and not keep it.
  const auto section = [&](const std::string& title, std::vector<std::string> titles,
                           const std::vector<Compared_Charges>& rows, auto texts) {
    table([&] {
      line(title);
      // Taken before the number titles are added: it is both the count of text columns and the
      // first number column.
      const size_t text_columns = titles.size();
      titles.insert(titles.end(), number_titles.begin(), number_titles.end());
      Text_Table t(titles.data(), titles.size(), text_columns);
      const auto cell = [&](size_t row, size_t column) -> std::string {
        if (column < text_columns) return texts(rows[row])[column];
        return numbers(rows[row])[column - text_columns];
      };
      // Both sections end with the same overall totals. Blank texts are put in front for the text
      // columns, and the first of them then becomes the word for the total.
      std::vector<std::string> totals = numbers(c.Totals);
      totals.insert(totals.begin(), text_columns, std::string());
      totals[0] = Charges_Words().Totals;
      t.Measure(rows.size(), cell);
      t.Lines(rows.size(), cell, totals, line);
    });
  };
  line(Utf8_To_1251("Сравнение с периодом ") + report.Other_Period);
  line("");
  const auto subscriber = [&](const Compared_Charges& row) {
    // A negative Entry means that the subscriber has no directory entry; the name cell is then
    // empty.
    const Subscriber_Entry* entry =
        report.Directory && row.Entry >= 0 ? &report.Directory->Entries()[static_cast<size_t>(row.Entry)] : nullptr;
    return std::vector<std::string>{row.Name, entry ? entry->Name : std::string()};
  };
  section(Charges_Words().Subscribers, {Utf8_To_1251("Абонент"), Utf8_To_1251("Имя")}, c.Subscribers, subscriber);
  // Departments come from the directory, so without one the comparison ends after the subscribers.
  if (!report.Directory) return;
  line("");
  // Only the two fields that Department_Text reads are filled in, so that unlisted and unnamed
  // departments are worded as in the departments table.
  const auto department = [](const Compared_Charges& row) {
    Department_Charges d;
    d.Name = row.Name;
    d.Listed = row.Listed;
    return std::vector<std::string>{Department_Text(d)};
  };
  section(Charges_Words().Departments, {Utf8_To_1251("Отдел")}, c.Departments, department);
}

void Total_Lines(const Charges_Result& r, const std::function<void(std::string_view)>& line) {
  const Charges_Texts& t = Charges_Words();
  line(t.Totals);
  line(Utf8_To_1251("исходящих звонков: ") + Count(r.Calls));
  line(Utf8_To_1251("  тарифицировано: ") + Count(r.Rated_Calls) + Utf8_To_1251(" (из них бесплатных: ") +
       Count(r.Free_Calls) + ")");
  line(Utf8_To_1251("  без тарифа: ") + Count(r.Unrated_Calls));
  line(Utf8_To_1251("  продолжительность не распознана: ") + Count(r.Unconverted_Calls));
  line(Utf8_To_1251("время разговоров: ") + Sec_To_Dur(r.Seconds));
  line(Utf8_To_1251("стоимость, руб.: ") + Rubles_Text(r.Kopecks, Money_Form::Russian));
}

// The title record of a CSV, its titles (the machine's or the spreadsheet's) one field each.
template <class Titles>
void Title_Record(std::string& s, const Titles& titles, char separator) {
  // Appends to s without clearing it, so the caller passes an empty string.
  for (size_t c = 0; c < titles.size(); ++c) {
    if (c > 0) s += separator;
    Csv_Field(s, std::string_view(titles[c]), separator);
  }
}

}  // namespace

std::string Rubles_Text(int64_t kopecks, Money_Form form) {
  char text[40];
  return {text, Put_Rubles(text, kopecks, form)};
}

// A negative time counts as zero. 100 seconds give (10000 + 30) / 60 = 167 hundredths.
std::string Minutes_Text(int64_t seconds) {
  // Hundredths of a minute: seconds * 100 / 60, half up.
  const int64_t hundredths = (std::max<int64_t>(seconds, 0) * 100 + 30) / 60;
  // Hundredths of a minute have two decimals just as kopecks do, so 167 is written as "1,67".
  return Rubles_Text(hundredths, Money_Form::Russian);
}

std::string Prefix_Text(const Tariff_Rate& rate) {
  return rate.Prefix.empty() ? Charges_Words().Default_Prefix : rate.Prefix;
}

std::string Department_Text(const Department_Charges& department) {
  // Tested before the name, so an unlisted department gets this text whatever its name holds.
  if (!department.Listed) return Charges_Words().Unlisted;
  return department.Name.empty() ? Charges_Words().No_Department : department.Name;
}

const std::string& Subscriber_Name(const Charges_Report& report, const Subscriber_Charges& subscriber) {
  // A static empty string, because the function returns a reference that must outlive the call. A
  // name found below belongs to the directory and lasts no longer than that.
  static const std::string Nothing;
  if (!report.Directory || subscriber.Entry < 0) return Nothing;
  return report.Directory->Entries()[static_cast<size_t>(subscriber.Entry)].Name;
}

const std::string& Subscriber_Department(const Charges_Report& report, const Subscriber_Charges& subscriber) {
  static const std::string Nothing;
  if (!report.Directory || subscriber.Entry < 0) return Nothing;
  return report.Directory->Entries()[static_cast<size_t>(subscriber.Entry)].Department;
}

// When tables is given, the first and last line numbers of each table's section are added to it,
// counted from 1 over the whole text; what it already holds is kept.
void Charges_Text_Lines(const Report_Snapshot& snapshot, const Charges_Report& report,
                        const std::function<void(std::string_view)>& out, std::vector<Charges_Table_Lines>* tables) {
  const Charges_Texts& t = Charges_Words();
  // A table's section is its title, the column titles, the rows and the totals row
  // (the section of the calls without a rate is one line when there are none).
  size_t count = 0;
  const std::function<void(std::string_view)> counted = [&](std::string_view s) {
    ++count;
    out(s);
  };
  // Without tables the caller's function is used directly and count stays 0, which saves a second
  // call per line.
  const std::function<void(std::string_view)>& line = tables ? counted : out;
  const auto table = [&](auto&& section) {
    const size_t first = count;
    section();
    // A table has at least a title, column titles and totals, so a section of one or two lines is
    // not recorded. With 10 lines written before and a section of 7, first is 10, count is 17 and
    // the range is 11 to 17.
    if (tables && count > first + 2) tables->push_back({first + 1, count});
  };
  // The head goes through line, not out, so that its lines are counted too and the recorded
  // numbers fit the whole text.
  Report_Head_Lines(snapshot, line);
  line("");
  line(t.Title);
  // This line does not pass through a Text_Table, so the name's control bytes are escaped here.
  line(t.Plan + Escape_Control_Bytes(report.Plan_Name));
  if (report.Directory) line(t.Directory + Escape_Control_Bytes(report.Directory_Name));
  if (report.Result.Too_Large) line(t.Too_Large);
  line("");
  table([&] { Subscriber_Lines(report, line); });
  line("");
  table([&] { Direction_Lines(report, line); });
  if (report.Directory) {
    line("");
    table([&] { Department_Lines(report, line); });
  }
  if (report.Comparison) {
    line("");
    // table is handed on instead of wrapped around the call, so each of the comparison's tables
    // gets a range of its own.
    Comparison_Lines(report, line, table);
  }
  line("");
  Total_Lines(report.Result, line);
  line("");
  table([&] { Unrated_Lines(report, line); });
  if (report.Result.Unconverted_Calls > 0) {
    line("");
    line(t.Unconverted + Count(report.Result.Unconverted_Calls));
  }
}

std::string Percent_Change_Text(const std::optional<int64_t>& tenths) {
  // Without a percentage the cell stays empty, which keeps it apart from a change of zero, "0,0".
  if (!tenths) return {};
  const uint64_t size = *tenths < 0 ? 0 - static_cast<uint64_t>(*tenths) : static_cast<uint64_t>(*tenths);
  // The sign is written separately because the whole part can be zero: -5 tenths give "-0,5", and
  // 123 give "+12,3".
  return (*tenths > 0   ? "+"
          : *tenths < 0 ? "-"
                        : "") +
         std::to_string(size / 10) + ',' + static_cast<char>('0' + size % 10);
}

// The comparison must be present, since it is read without a test. Only its subscribers are
// written, not its departments or totals.
void Comparison_Csv_Records(const Charges_Report& report, Charges_Csv_Form form, char separator,
                            const std::function<void(std::string_view)>& record) {
  static constexpr std::array<std::string_view, 9> Machine_Titles = {
      "subscriber", "name", "department", "calls", "cost", "other_calls", "other_cost", "change", "change_percent"};
  static const std::array<std::string, 9> Spreadsheet_Titles = {Utf8_To_1251("Абонент"),
                                                                Utf8_To_1251("Имя"),
                                                                Utf8_To_1251("Отдел"),
                                                                Utf8_To_1251("Звонков"),
                                                                Utf8_To_1251("Стоимость, руб."),
                                                                Utf8_To_1251("Звонков там"),
                                                                Utf8_To_1251("Стоимость там, руб."),
                                                                Utf8_To_1251("Изменение, руб."),
                                                                Utf8_To_1251("Изменение, %")};
  const bool machine = form == Charges_Csv_Form::Machine;
  // Neither form puts blanks between thousands; they differ in the decimal sign, a point for the
  // machine and a comma for the spreadsheet.
  const Money_Form money = machine ? Money_Form::Plain : Money_Form::Comma;
  std::string s;
  if (machine)
    Title_Record(s, Machine_Titles, separator);
  else
    Title_Record(s, Spreadsheet_Titles, separator);
  record(s);
  for (const Compared_Charges& row : report.Comparison->Subscribers) {
    const Subscriber_Entry* entry =
        report.Directory && row.Entry >= 0 ? &report.Directory->Entries()[static_cast<size_t>(row.Entry)] : nullptr;
    s.clear();
    Csv_Field(s, row.Name, separator);
    s += separator;
    Csv_Field(s, entry ? std::string_view(entry->Name) : std::string_view(), separator);
    s += separator;
    Csv_Field(s, entry ? std::string_view(entry->Department) : std::string_view(), separator);
    std::string percent = Percent_Change_Text(row.Change_Tenths_Percent());
    // Percent_Change_Text writes a comma, so the machine's form changes it to the point that its
    // amounts use.
    if (machine) std::replace(percent.begin(), percent.end(), ',', '.');
    // Not passed through Csv_Field, which would take a signed number with decimals such as
    // "-12.30" for a formula and put an apostrophe before it.
    for (const std::string& cell :
         {Count(row.Calls), Rubles_Text(row.Kopecks, money), Count(row.Other_Calls),
          Rubles_Text(row.Other_Kopecks, money), Rubles_Text(row.Change_Kopecks(), money), percent}) {
      s += separator;
      s += cell;  // numbers, as the subscribers' CSV writes them
    }
    record(s);
  }
}

void Charges_Csv_Records(const Charges_Report& report, Charges_Csv_Form form, char separator,
                         const std::function<void(std::string_view)>& record) {
  static constexpr std::array<std::string_view, 6> Machine_Titles = {"subscriber", "name",    "department",
                                                                     "calls",      "seconds", "cost"};
  // The titles must stay in the order in which the loop below appends the fields.
  static const std::array<std::string, 6> Spreadsheet_Titles = {
      Utf8_To_1251("Абонент"), Utf8_To_1251("Имя"),      Utf8_To_1251("Отдел"),
      Utf8_To_1251("Звонков"), Utf8_To_1251("Время, с"), Utf8_To_1251("Стоимость, руб.")};
  const bool machine = form == Charges_Csv_Form::Machine;
  const Money_Form money = machine ? Money_Form::Plain : Money_Form::Comma;
  std::string s;
  if (machine)
    Title_Record(s, Machine_Titles, separator);
  else
    Title_Record(s, Spreadsheet_Titles, separator);
  record(s);
  for (const Subscriber_Charges& subscriber : report.Result.Subscribers) {
    s.clear();
    Csv_Field(s, subscriber.Number, separator);
    s += separator;
    Csv_Field(s, Subscriber_Name(report, subscriber), separator);
    s += separator;
    Csv_Field(s, Subscriber_Department(report, subscriber), separator);
    // One buffer serves the three numbers in turn, as each is appended before the next is written.
    char number[40];
    s += separator;
    s.append(number, std::to_chars(number, number + sizeof number, subscriber.Calls).ptr);
    s += separator;
    // The time is given as a plain count of seconds, not in the days and hours form of the text
    // tables.
    s.append(number, std::to_chars(number, number + sizeof number, subscriber.Seconds).ptr);
    s += separator;
    // Put_Rubles returns a length, whereas the two calls above pass append an end pointer; both
    // are valid forms of append.
    s.append(number, Put_Rubles(number, subscriber.Kopecks, money));
    record(s);
  }
}
