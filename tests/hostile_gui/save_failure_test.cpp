// Saving the report (as text or as PDF) into a place that does not take it: the error
// box names the file and the system's reason, nothing is written, and a file already
// there keeps its content. Read-only places do not stop root, so those cases skip under root.
// A disk that refuses the writes of the saved report or the exported table (also as a
// workbook): the system's reason is told.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/cells_rows.h"
#include "data/date_time.h"
#include "output/xlsx/call_table_xlsx.h"
#include "windows/report/unit_print.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/xlsx_export.h"

namespace save_failure_test {
namespace {

// A call table of one row.
test_files::Cells_Rows One_Row() { return test_files::Cells_Rows({Row_Cells{"1", "01", "xx", "+"}}); }

QByteArray Read_File(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool Write_File(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QFileDevice::Permissions Read_Only = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions Writable = Read_Only | QFileDevice::WriteOwner;

struct Save_Case {
  const char* Name;
  // Prepares the place in dir and returns the path to save to.
  std::function<QString(const QString& dir)> Place;
  bool Needs_Permissions;  // read-only places: meaningless for root
  // A file whose content must stay (relative to dir), or empty.
  const char* Kept_File;
  // Where the failure shows: at creating the file, or (a name the folder cannot
  // hold, found only when the finished file gets its name) at completing it.
  const char* Message_Start = "Не удается создать файл";
};

// The report into a file: as text ("Сохранить как...") and as PDF ("Сохранить как
// PDF..."); false when the error box was told why.
struct Saver {
  const char* Suffix;  // of the case's name
  bool (*Save)(TForm_Print& form, const QString& path);
};

const Saver Savers[] = {
    {"", [](TForm_Print& form, const QString& path) { return form.Save_Text(path); }},
    {"_pdf",
     [](TForm_Print& form, const QString& path) {
       const QString error = form.Write_Pdf_File(path);
       if (!error.isEmpty()) form.Error_Box(error);
       return error.isEmpty();
     }},
};

class Save_Failure : public ::testing::TestWithParam<std::tuple<Save_Case, Saver>> {
 protected:
  QTemporaryDir Dir;
  QWidget Owner;
  TForm_Print Form{&Owner};
  std::vector<QString> Errors;

  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Form.Error_Box = [this](const QString& message) { Errors.push_back(message); };
    Report_Snapshot s;
    s.Built_At = Civil_Date_Time{2006, 5, 12, 14, 30, 5, 0};
    s.Long_Time = "14:30:05";
    s.Period_Start = s.Period_End = Encode_Date(2006, 5, 12);
    test_files::Cells_Rows rows = One_Row();
    Report_Build(s, rows, Form);
  }
  void TearDown() override {
    // Give everything its write permission back so that the folder can be removed.
    QFile::setPermissions(Dir.filePath("locked"), Writable);
    QFile::setPermissions(Dir.filePath("locked/report.txt"), Writable);
    QFile::setPermissions(Dir.filePath("report.txt"), Writable);
  }
};

TEST_P(Save_Failure, Shows_Why_And_Keeps_The_Old_File) {
  const auto& [c, saver] = GetParam();
  const QString path = c.Place(Dir.path());
  if (c.Needs_Permissions && geteuid() == 0)
    GTEST_SKIP() << "root writes into read-only places; the case cannot be shown here";
  const QStringList before = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

  EXPECT_FALSE(saver.Save(Form, path));
  ASSERT_EQ(Errors.size(), 1u);
  const QString prefix = QString(c.Message_Start) + " \"" + QDir::toNativeSeparators(path) + "\". ";
  EXPECT_TRUE(Errors[0].startsWith(prefix)) << Errors[0].toStdString();
  EXPECT_GT(Errors[0].size(), prefix.size()) << "the system's reason is missing";

  if (*c.Kept_File) {
    EXPECT_EQ(Read_File(Dir.filePath(c.Kept_File)), QByteArray("old report\r\n"));
  }
  // Nothing new next to the target (no temporary file left behind).
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

const Save_Case Save_Cases[] = {
    {"missing_folder", [](const QString& d) { return d + "/missing/report.txt"; }, false, ""},
    {"onto_a_directory",
     [](const QString& d) {
       QDir(d).mkdir("report.txt");
       return d + "/report.txt";
     },
     false, ""},
    {"below_a_file",
     [](const QString& d) {
       Write_File(d + "/report.txt", "old report\r\n");
       return d + "/report.txt/inner.txt";
     },
     false, "report.txt"},
    {"name_too_long", [](const QString& d) { return d + "/" + QString(300, 'r') + ".txt"; }, false, "",
     "Не удается записать файл"},
    {"read_only_folder_new_file",
     [](const QString& d) {
       QDir(d).mkdir("locked");
       QFile::setPermissions(d + "/locked", Read_Only);
       return d + "/locked/report.txt";
     },
     true, ""},
    {"read_only_folder_existing_file",
     [](const QString& d) {
       QDir(d).mkdir("locked");
       Write_File(d + "/locked/report.txt", "old report\r\n");
       QFile::setPermissions(d + "/locked", Read_Only);
       return d + "/locked/report.txt";
     },
     true, "locked/report.txt"},
    {"read_only_file",
     [](const QString& d) {
       Write_File(d + "/report.txt", "old report\r\n");
       QFile::setPermissions(d + "/report.txt", QFileDevice::ReadOwner);
       return d + "/report.txt";
     },
     true, "report.txt"},
};

INSTANTIATE_TEST_SUITE_P(Places, Save_Failure,
                         ::testing::Combine(::testing::ValuesIn(Save_Cases), ::testing::ValuesIn(Savers)),
                         [](const ::testing::TestParamInfo<std::tuple<Save_Case, Saver>>& info) {
                           return std::string(std::get<0>(info.param).Name) + std::get<1>(info.param).Suffix;
                         });

// --- a disk that refuses the writes ---

// The report window's save (text and PDF) and the CSV export: a write the system refuses is told
// with the system's own reason (a full disk: "No space left on device", the file size
// limit: "File too large"), and a file already there keeps its content.
struct Write_Case {
  const char* Name;
  // Writes `rows` to path; false with the message in error.
  bool (*Save)(TForm_Print& form, Row_Source& rows, const QString& path, QString& error);
  const char* Message_Start;
};

struct Refusal {
  const char* Name;
  int Error;             // the reason told
  bool File_Size_Limit;  // a real limit of the process (else the writes' test hook)
};

class Refused_Write : public ::testing::TestWithParam<std::tuple<Write_Case, Refusal>> {
 protected:
  QTemporaryDir Dir;
  QWidget Owner;
  TForm_Print Form{&Owner};
};

// About 230 KB of rows, more than the file size limit lets through.
test_files::Cells_Rows Many_Rows() {
  return test_files::Cells_Rows(2001, [](int row) {
    Row_Cells cells;
    cells[0] = std::to_string(row);
    for (int c = 1; c < Col_Count; ++c) cells[c] = "cell" + std::to_string(c);
    return cells;
  });
}

TEST_P(Refused_Write, Tells_The_Systems_Reason_And_Keeps_The_Old_File) {
  const auto& [command, refusal] = GetParam();
  const QString path = Dir.filePath("saved.txt");
  ASSERT_TRUE(Write_File(path, "old file\r\n"));
  test_files::Cells_Rows rows = Many_Rows();

  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  if (refusal.File_Size_Limit) {
    struct rlimit limit = old_limit;
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  } else {
    Saving_File::Fail_Writes_With(refusal.Error);
  }
  QString error;
  const bool saved = command.Save(Form, rows, path, error);
  Saving_File::Fail_Writes_With(0);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  const QString expected = QString(command.Message_Start) + " \"" + QDir::toNativeSeparators(path) + "\". " +
                           QString::fromLocal8Bit(std::strerror(refusal.Error));
  EXPECT_EQ(error, expected);
  EXPECT_EQ(Read_File(path), QByteArray("old file\r\n"));
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"saved.txt"}) << "no temporary file left";
}

const Write_Case Write_Cases[] = {
    {"report_save",
     [](TForm_Print& form, Row_Source& rows, const QString& path, QString& error) {
       Report_Snapshot s;
       s.Built_At = Civil_Date_Time{2006, 5, 12, 14, 30, 5, 0};
       s.Long_Time = "14:30:05";
       s.Period_Start = s.Period_End = Encode_Date(2006, 5, 12);
       Report_Build(s, rows, form);
       form.Error_Box = [&](const QString& message) { error = message; };
       return form.Save_Text(path);
     },
     "Не удается записать файл"},
    {"csv_export",
     [](TForm_Print&, Row_Source& rows, const QString& path, QString& error) {
       return Save_Table_Csv(rows, path, error);
     },
     "Не удается записать файл"},
    {"report_pdf",
     [](TForm_Print& form, Row_Source& rows, const QString& path, QString& error) {
       Report_Snapshot s;
       s.Built_At = Civil_Date_Time{2006, 5, 12, 14, 30, 5, 0};
       s.Long_Time = "14:30:05";
       s.Period_Start = s.Period_End = Encode_Date(2006, 5, 12);
       Report_Build(s, rows, form);
       error = form.Write_Pdf_File(path);
       return error.isEmpty();
     },
     "Не удается записать файл"},
};

const Refusal Refusals[] = {
    {"disk_full", ENOSPC, false},
    {"input_output_error", EIO, false},
    {"file_size_limit", EFBIG, true},
};

const auto Case_Name = [](const ::testing::TestParamInfo<std::tuple<Write_Case, Refusal>>& info) {
  return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
};

INSTANTIATE_TEST_SUITE_P(Commands, Refused_Write,
                         ::testing::Combine(::testing::ValuesIn(Write_Cases), ::testing::ValuesIn(Refusals)),
                         Case_Name);

// "Экспорт в Excel...": libxlsxwriter spools the rows to temporary files that the
// process's limit refuses long before the workbook is packed; the hook of the saved
// files does not reach it.
const Write_Case Workbook_Cases[] = {
    {"xlsx_export",
     [](TForm_Print&, Row_Source& rows, const QString& path, QString& error) {
       return Save_Xlsx(
           path, [&rows](Xlsx_Book& book) { Table_Xlsx_Sheets(book, rows, Report_Snapshot{}); }, error);
     },
     "Не удается записать файл"},
};

INSTANTIATE_TEST_SUITE_P(Workbook, Refused_Write,
                         ::testing::Combine(::testing::ValuesIn(Workbook_Cases), ::testing::Values(Refusals[2])),
                         Case_Name);

}  // namespace
}  // namespace save_failure_test

int main(int argc, char** argv) {
  // Listing the tests runs without the tests' environment: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
