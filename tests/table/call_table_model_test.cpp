// The call table model over the record store: row counts, numbering, cells on demand,
// the notices a view gets, and the display texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "common/sort_by_key.h"
#include "data/cp1251.h"
#include "data/record_store.h"
#include "edge/call_table_model.h"
#include "processing/sort_job.h"
#include "processing/tariff_core.h"

namespace call_table_model_test {
namespace {

// Counts the model's notices to a view.
struct Notices {
  int resets = 0;
  int changes = 0;
  explicit Notices(Call_Table_Model& model) {
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++changes; });
  }
};

void Expect_Empty_Row_1(const Call_Table_Model& model) {
  ASSERT_EQ(model.Row_Count(), 2);
  ASSERT_EQ(model.rowCount(), 1);
  for (const std::string& cell : model.Row(1)) EXPECT_EQ(cell, "");
  for (int c = 0; c < Col_Count; ++c) EXPECT_TRUE(model.Cell_Text(c, 1).isEmpty()) << c;
  Call_Table_Rows rows(model);  // the report reads the one empty row too
  Row_Buffer buffer;
  ASSERT_TRUE(rows.Next(buffer));
  for (const std::string_view cell : buffer.Cells) EXPECT_TRUE(cell.empty());
  EXPECT_FALSE(rows.Next(buffer));
}

// A complete record (122 characters); module and type given, the rest fixed.
std::string Record(const std::string& module, const std::string& list_out = "4567890", const std::string& type = "ис") {
  return Utf8_To_1251(module + " " + type +
                      " + 1 15.12.2026 10:15:30 00:00:00:07 15.12.2026 10:15:37 00:00:03:12 АК123 " + list_out +
                      " 7 ИК045 84951234567               ");
}

TEST(Call_Table_Model, Start_State_Is_Title_Row_And_One_Empty_Row) {
  Call_Table_Model model;
  model.Table_Setup();
  EXPECT_TRUE(model.Is_Set_Up());
  Expect_Empty_Row_1(model);
  EXPECT_EQ(model.columnCount(), 16);
  for (int c = 0; c < Col_Count; ++c) {
    EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString().toStdString(), std::string(Col_Title[c]));
    EXPECT_EQ(Call_Table_Model::Column_Width(c), Col_Width[c]);
    EXPECT_EQ(model.flags(model.index(0, c)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("№"));
  EXPECT_EQ(model.Memory_Bytes(), 0u);
}

TEST(Call_Table_Model, One_Record_Gives_Row_Count_Two_Numbered_One) {
  Call_List list;
  Call_List_Add(list, Record("A1"));
  Call_Table_Model model;
  model.Table_Setup();
  Notices notices(model);
  model.Table_Fill(list);
  EXPECT_EQ(model.Row_Count(), 2);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.Cell_Text(0, 1), "1");
  EXPECT_EQ(model.Cell_Text(1, 1), "A1");
  EXPECT_EQ(model.data(model.index(0, 15)).toString(), "84951234567");
  // Row 1 changed from empty to a record: the view hears of it.
  EXPECT_EQ(notices.resets + notices.changes, 1);
}

TEST(Call_Table_Model, Empty_Record_Shows_Only_Its_Number) {
  Call_List list;
  Call_List_Add(list, "");
  Call_Table_Model model;
  model.Table_Fill(list);
  const Row_Cells row = model.Row(1);
  EXPECT_EQ(row[0], "1");
  for (int c = 1; c < Col_Count; ++c) EXPECT_EQ(row[c], "") << c;
}

TEST(Call_Table_Model, Record_Of_127_Characters_Is_Split_In_Full) {
  // A complete record whose last value is 31 characters long reaches position 127;
  // the store keeps 127 characters of a longer line, and only those reach the table.
  const std::string record = Record("A1").substr(0, 96) + std::string(31, '9');
  ASSERT_EQ(record.size(), 127u);
  Call_List list;
  Call_List_Add(list, record);
  Call_List_Add(list, record + "876");
  Call_Table_Model model;
  model.Table_Fill(list);
  ASSERT_EQ(model.Row_Count(), 3);
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(model.Cell_Bytes(0, row), std::to_string(row));
    EXPECT_EQ(model.Cell_Bytes(14, row), Utf8_To_1251("ИК045"));
    EXPECT_EQ(model.Cell_Bytes(15, row), std::string(31, '9'));
  }
}

TEST(Call_Table_Model, Reset_Then_Fill_From_An_Empty_Store_Leaves_One_Empty_Row) {
  Call_List list;
  for (int i = 0; i < 3; ++i) Call_List_Add(list, Record("A" + std::to_string(i)));
  Call_Table_Model model;
  model.Table_Setup();
  model.Table_Fill(list);
  ASSERT_EQ(model.Row_Count(), 4);
  EXPECT_GT(model.Memory_Bytes(), 0u);

  Notices notices(model);
  model.Table_Reset();
  EXPECT_EQ(notices.resets, 1);
  Expect_Empty_Row_1(model);
  EXPECT_EQ(model.Memory_Bytes(), 0u);
  Call_List_Free(list);
  model.Table_Fill(list);  // an empty store changes nothing
  EXPECT_EQ(notices.resets, 1);
  EXPECT_EQ(notices.changes, 0);
  Expect_Empty_Row_1(model);
}

TEST(Call_Table_Model, Empty_Store_Keeps_What_The_Table_Shows) {
  Call_List filled, empty;
  Call_List_Add(filled, Record("B7"));
  Call_Table_Model model;
  model.Table_Fill(filled);
  model.Table_Fill(empty);
  EXPECT_EQ(model.Row_Count(), 2);
  EXPECT_EQ(model.Cell_Text(1, 1), "B7");
}

TEST(Call_Table_Model, After_A_Sort_Rows_Are_Renumbered_In_The_New_Order) {
  // Module keys 20, 10, 20, 10 in R1..R4 (the calling list number tells them apart).
  Call_List list;
  const std::vector<std::pair<std::string, std::string>> records{
      {"20", "0000001"}, {"10", "0000002"}, {"20", "0000003"}, {"10", "0000004"}};
  for (const auto& [module, id] : records) Call_List_Add(list, Record(module, id));
  Call_Table_Model model;
  model.Table_Setup();
  model.Table_Fill(list);

  Sort_By_Key(list, 1);
  // Until the table is filled again it shows the old order.
  EXPECT_EQ(model.Cell_Text(12, 1), "0000001");

  Notices notices(model);
  model.Table_Fill(list);
  EXPECT_EQ(notices.resets, 0);  // the same rows: the view keeps its place
  EXPECT_EQ(notices.changes, 1);
  ASSERT_EQ(model.Row_Count(), 5);
  const std::vector<std::string> want_ids{"0000002", "0000004", "0000001", "0000003"};
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(model.Cell_Text(0, row), QString::number(row));
    EXPECT_EQ(model.Cell_Text(1, row), row <= 2 ? "10" : "20");
    EXPECT_EQ(model.Cell_Bytes(12, row), want_ids[row - 1]);
  }

  // Column 0 brings the read order back, numbered from the top again.
  Sort_By_Key(list, 0);
  model.Table_Fill(list);
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(model.Cell_Text(0, row), QString::number(row));
    EXPECT_EQ(model.Cell_Bytes(12, row), records[row - 1].second);
  }
}

TEST(Call_Table_Model, Display_Text_Is_Decoded_From_Windows1251) {
  Call_List list;
  Call_List_Add(list, Record("A1", "4567890", "вх"));
  Call_Table_Model model;
  model.Table_Fill(list);
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8("вх"));
  EXPECT_EQ(model.data(model.index(0, 11)).toString(), QString::fromUtf8("АК123"));
  EXPECT_EQ(model.Cell_Bytes(11, 1),
            "\xC0\xCA"
            "123");
  EXPECT_FALSE(model.data(model.index(0, 2), Qt::EditRole).isValid());
}

TEST(Call_Table_Model, Find_Row_Looks_In_Records_And_Numbers_Without_Regard_To_Case) {
  Call_List list;
  Call_List_Add(list, Record("A1"));
  Call_List_Add(list, Record("B2", "1112223", "вх"));
  Call_List_Add(list, Record("C3"));
  Call_List_Add(list, Record("Ёж", "5550001", "тр"));
  Call_List_Add(list, "");
  Call_List_Add(list, std::string("ab\0cd", 5));
  Call_Table_Model model;
  model.Table_Fill(list);
  struct Case {
    const char* Needle;
    int From;
    bool Forward;
    int Row;
  };
  const Case cases[] = {
      {"b2", 1, true, 2},
      {"b2", 3, true, 2},  // round the end
      {"4567890", 1, true, 1},
      {"4567890", 2, true, 3},
      {"4567890", 2, false, 1},
      {"4567890", 4, true, 1},
      {"ВХ", 1, true, 2},
      {"ёЖ", 1, true, 4},
      {"ЁЖ ТР", 6, false, 4},
      {"5", 5, true, 5},  // the empty record by its number
      {"6", 6, true, 6},
      {"ab", 1, true, 6},
      {"cd", 1, true, 0},  // behind a zero byte
      {"15.12.2026 10:15:37 00", 2, true, 2},
      {"нет такого", 1, true, 0},
      {"", 1, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model.Find_Row(Utf8_To_1251(c.Needle), c.From, c.Forward), c.Row)
        << c.Needle << " from " << c.From << (c.Forward ? " forward" : " backward");
  }
  // Where the text begins: the module, the call type, the row number.
  EXPECT_EQ(model.Find_Column(2, "b2"), 1);
  EXPECT_EQ(model.Find_Column(4, Utf8_To_1251("ТР")), 2);
  EXPECT_EQ(model.Find_Column(6, "6"), 0);
  EXPECT_EQ(model.Find_Column(1, "b2"), -1);
}

// A sorted table's rows lie all over the store; a search that reads the store in its own
// order must find the rows that a search through the table's rows alone finds.
TEST(Call_Table_Model, Find_Row_Over_A_Shuffled_Table_Finds_What_The_Plain_Search_Finds) {
  Call_List list;
  const int count = 3 * Call_Table_Model::Find_Probe_Rows;
  for (int i = 0; i < count; ++i) {
    if (i % 500 == 7) {
      Call_List_Add(list, i % 1000 == 7 ? std::string("ab") : std::string());  // short records share marks
    } else {
      Call_List_Add(list, Record("N" + std::to_string(i), "4567890", i % 3 == 0 ? "вх" : "ис"));
    }
  }
  std::vector<const Record_Slot*> rows;
  list.Walk([&](const Record_Slot* slot) { rows.push_back(slot); });
  std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
  Call_Table_Model by_store;
  by_store.Table_Fill_Rows(rows, &list);
  Call_Table_Model plain;  // without its store: the rows one by one in table order
  plain.Table_Fill_Rows(rows);

  const char* const needles[] = {"n2345", "N1 ", "ВХ", "ab", "2999", "n30", "нет такого", ""};
  for (const char* needle : needles) {
    const std::string bytes = Utf8_To_1251(needle);
    const int first = plain.Find_Row(bytes, 1, true);
    // From just after a match forward and just before it backward: every other row
    // is looked at before the match is found again.
    for (const int from : {1, count / 2, count, first + 1, first - 1}) {
      for (const bool forward : {true, false}) {
        const int row = plain.Find_Row(bytes, from, forward);
        EXPECT_EQ(by_store.Find_Row(bytes, from, forward), row)
            << needle << " from " << from << (forward ? " forward" : " backward");
        if (row != 0) {
          EXPECT_GE(plain.Find_Column(row, bytes), 0) << needle;
        }
      }
    }
    EXPECT_EQ(first != 0, std::string_view(needle) != "нет такого" && *needle) << needle;
  }
}

TEST(Call_Table_Model, Reads_Back_Through_The_Report_Interface) {
  Call_List list;
  for (int i = 0; i < 12; ++i) Call_List_Add(list, Record("M" + std::to_string(i % 10)));
  Call_Table_Model model;
  model.Table_Fill(list);
  ASSERT_EQ(model.Row_Count(), 13);
  // Interleaved reads of different rows (the one-row cache must not mix them up).
  for (int row : {12, 1, 10, 1, 12}) {
    EXPECT_EQ(model.Cell_Text(0, row), QString::number(row));
    EXPECT_EQ(model.Row(row)[0], std::to_string(row));
    EXPECT_EQ(model.Row(row)[1], "M" + std::to_string((row - 1) % 10));
  }
  // The report's forward reading gives the same cells, row after row, then no more.
  Call_Table_Rows rows(model);
  EXPECT_EQ(rows.Row_Count(), 13);
  Row_Buffer buffer;
  for (int row = 1; row <= 12; ++row) {
    ASSERT_TRUE(rows.Next(buffer)) << row;
    const Row_Cells expected = model.Row(row);
    for (int c = 0; c < Col_Count; ++c) EXPECT_EQ(buffer.Cells[c], expected[c]) << row << " " << c;
  }
  EXPECT_FALSE(rows.Next(buffer));
  EXPECT_FALSE(rows.Next(buffer));
  // Outside the table: empty texts, no failure.
  EXPECT_TRUE(model.Cell_Text(16, 1).isEmpty());
  EXPECT_TRUE(model.Cell_Text(0, 13).isEmpty());
  EXPECT_TRUE(model.Cell_Text(0, 0).isEmpty());
}

// ---------------------------------------------------------------- with the core

// The window's side towards the core with the real table model.
struct Model_View : Fake_View {
  Call_Table_Model Model;
  Model_View() { Model.Table_Setup(); }
  void Table_Reset() override {
    Fake_View::Table_Reset();
    Model.Table_Reset();
  }
  void Table_Fill(const Call_List& list) override {
    Model.Table_Fill(list);  // first: a failure records no fill
    Fake_View::Table_Fill(list);
  }
  void Table_Fill_Rows(const Call_List& list, std::vector<const Record_Slot*> rows) override {
    Model.Table_Fill_Rows(std::move(rows));
    Fake_View::Table_Fill(list);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> rows;
    char buffer[Call_Table_Model::Row_Text_Max];
    for (int row = 1; row < Model.Row_Count_M(); ++row) rows.emplace_back(Model.Row_Text(row, buffer));
    return rows;
  }
};

struct Table_Job : ::testing::Test {
  test_files::Temp_Dir dir;
  Model_View view;
  Tariff_Core core{view};
  void SetUp() override {
    core.Set_Tariff_Dir(dir.Prefix());
    test_files::Write_Day(dir, 2024, 2, 1, "2 b\r\n3 c\r\n1 a\r\n");
    view.Start = view.End = Encode_Date(2024, 2, 1);
  }
  void Run(Job_Kind kind) {
    core.Job_Start(kind, view.Period());
    for (int i = 0; i < 100 && core.Job_State() != jsIdle; ++i) {
      core.Job_Wait();
      core.Job_Tick();
    }
    ASSERT_EQ(core.Job_State(), jsIdle);
  }
};

// The snapshot's memory request fails: the memory message, the job ends, the store
// keeps every record and the table what it showed; the next job fills it.
TEST_F(Table_Job, Snapshot_Memory_Failure_Ends_The_Job_With_Nothing_Lost) {
  view.Model.Fail_Fills_After(0);
  Run(jsUpdate);
  EXPECT_EQ(view.Messages, std::vector<std::string>{Memory_Message()});
  EXPECT_FALSE(view.Running());
  EXPECT_EQ(core.List().Count, 3);
  EXPECT_EQ(view.Model.Row_Count_M(), 2) << "the table as the job's start left it";
  view.Model.Fail_Fills_After(-1);
  view.Groups[0] = true;
  Run(jsSort);
  EXPECT_EQ(view.Shown(), (std::vector<std::string>{"1 2 b", "2 3 c", "3 1 a"}));
  EXPECT_EQ(view.Messages.size(), 1u);
}

// While the sort job's worker writes the new order into the store, the table (and so
// a report built meanwhile) shows the rows as they stood before the job.
TEST_F(Table_Job, Table_Shows_The_Old_Order_Until_The_Sort_Job_Ends) {
  Run(jsUpdate);
  const std::vector<std::string> before = view.Shown();
  ASSERT_EQ(before, (std::vector<std::string>{"1 2 b", "2 3 c", "3 1 a"}));
  std::atomic<bool> written{false}, release{false};
  core.Sort_Job_Worker().Hook = [&](Sort_Worker::Stage stage, const std::atomic<bool>& cancel) {
    if (stage != Sort_Worker::Stage::Computed) return;
    written = true;
    while (!release && !cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  view.Groups[1] = true;
  core.Job_Start(jsSort, {});
  while (!written) std::this_thread::yield();
  for (int i = 0; i < 20; ++i) core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsSort);
  EXPECT_EQ(view.Shown(), before);
  release = true;
  for (int i = 0; i < 100 && core.Job_State() != jsIdle; ++i) {
    core.Job_Wait();
    core.Job_Tick();
  }
  EXPECT_EQ(view.Shown(), (std::vector<std::string>{"1 1 a", "2 2 b", "3 3 c"}));
}

}  // namespace
}  // namespace call_table_model_test
