// The report window: showing, the edit commands, saving and printing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/cp1251.h"
#include "data/date_time.h"
#include "report_fixture.h"
#include "windows/report/unit_print.h"

namespace unit_print_test {
namespace {

// Drives the report window without a user: table rows and a snapshot go in, and the checks read
// back the window's text, a saved file, a PDF or the recorded error messages. The rows come from a
// made-up table, and the expected text comes from the same line builder run separately with the
// same snapshot. The fixture replaces the error box and the dialogs with functions, so a test sets
// the answer first and then triggers the command. Most tests first build a report, since the
// commands work on the text the window holds.
struct Fake_Table {
  int Rows = 1;  // record rows; with 1 and Empty the one empty row of a new table
  bool Empty = true;
  // The rows, read from the start.
  test_files::Cells_Rows Source() const {
    // The count includes the title row, as the table's row count does, so 3 record rows make 4.
    // The flag is captured by value, so the returned source does not refer back to this table.
    return test_files::Cells_Rows(Rows + 1, [empty = Empty](int row) -> Row_Cells {
      if (empty) return Row_Cells{};
      // Sixteen cells, one for each column. Cyrillic is converted because cells hold Windows-1251
      // bytes. The times agree with each other: dialled at 14:00:00, waited 7 seconds, talked from
      // 14:00:07. Only the row number differs from row to row.
      return {
          std::to_string(row), "01",          Utf8_To_1251("вн"),    "+",          "1",           "12.05.2006",
          "14:00:00",          "00:00:00:07", "12.05.2006",          "14:00:07",   "00:00:01:05", Utf8_To_1251("АК123"),
          "4567890",           "7",           Utf8_To_1251("ИК045"), "84951234567"};
    });
  }
};

// Gives the expected lines without the window. Each call takes a new source, because a source is
// read forward once, and copies each line, because the callback is handed only a view.
std::vector<std::string> Report_Lines(const Report_Snapshot& s, const Fake_Table& table) {
  std::vector<std::string> lines;
  test_files::Cells_Rows rows = table.Source();
  Report_Build_Lines(s, rows, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

void Build(const Report_Snapshot& s, const Fake_Table& table, TForm_Print& form) {
  test_files::Cells_Rows rows = table.Source();
  Report_Build(s, rows, form);
}

// The bytes a saved report holds: every line followed by CR LF.
QByteArray Saved_Bytes(const std::vector<std::string>& lines) {
  QByteArray bytes;
  // The length is passed explicitly, so a zero byte within a line would not cut it short. The last
  // line gets its CR LF too.
  for (const auto& l : lines) bytes += QByteArray(l.data(), qsizetype(l.size())) + "\r\n";
  return bytes;
}

// A file that cannot be opened reads as empty, so comparing it with non-empty content fails the
// test.
QByteArray Read_File(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void Write_File(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // The assertion leaves only this helper; the calling test goes on. The file is closed when the
  // helper returns, so the test can read or replace it at once.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Waits up to 60 seconds and returns standard output only. A program that does not start gives an
// empty text, which the callers' checks on the output then reject.
QString Run_Program(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A form whose error box records its messages.
struct Form_Fixture : testing::Test {
  // Declared before the form, so it is built first and destroyed last. The form, a member and not
  // a heap object, has then already left its parent's child list and is not deleted a second time.
  QWidget Owner;
  TForm_Print Form{&Owner};
  std::vector<QString> Errors;
  QTemporaryDir Dir;
  Form_Fixture() {
    Form.Error_Box = [this](const QString& message) {
      // The wait cursor of a command is gone before its error box shows.
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
      Errors.push_back(message);
    };
    // A test that reaches the print dialog without setting its own answer gets this exception
    // instead of a dialog waiting for a user. The return type is spelled out because a body that
    // only throws would otherwise be deduced as returning void.
    Form.Print_Dialog_Run = [](QPrintDialog&) -> bool { throw std::logic_error("no dialog here"); };
  }
  QString Path(const QString& name) const { return Dir.filePath(name); }
  // The save dialog answered with `name` typed in the test's folder.
  void Answer_Save_With(const QString& name) {
    // The name is captured by copy, since the function runs later, when the command is triggered.
    // Returning true stands for the dialog being accepted.
    Form.Save_Dialog_Run = [this, name](QFileDialog& dialog) {
      dialog.setDirectory(Dir.path());
      dialog.selectFile(name);
      return true;
    };
  }
};

using Report_Window = Form_Fixture;

TEST_F(Report_Window, Created_Hidden_With_Its_Stored_Settings) {
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.windowTitle(), QString::fromUtf8("Тарификация АТСКЭ \"Эльтор\". Отчет"));
  EXPECT_EQ(Form.parentWidget(), &Owner);
  EXPECT_TRUE(Form.isWindow());
  EXPECT_EQ(Form.windowModality(), Qt::NonModal);
  // This is the family that was asked for, not the one the system matched, so the check holds on a
  // machine without that font.
  EXPECT_EQ(Form.RE_Print->font().family(), QString("Courier New"));
  EXPECT_EQ(Form.RE_Print->font().pointSize(), 8);
  EXPECT_EQ(Form.RE_Print->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(Form.RE_Print->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(Form.RE_Print->parentWidget(), Form.P_Text);
  EXPECT_EQ(Form.centralWidget(), Form.P_Text);

  struct Action_Case {
    QAction* Action;
    const char* Name;
    const char* Caption;
    QKeySequence Shortcut;
  };
  const Action_Case cases[] = {
      {Form.EditSelectAll1, "EditSelectAll1", "&Выбрать всё", QKeySequence("Ctrl+A")},
      {Form.EditCopy1, "EditCopy1", "&Копировать", QKeySequence("Ctrl+C")},
      {Form.FileSaveAs1, "FileSaveAs1", "&Сохранить как...", QKeySequence()},
      {Form.PrintDlg1, "PrintDlg1", "&Печать...", QKeySequence("Ctrl+P")},
      {Form.FileSavePdf1, "FileSavePdf1", "Сохранить как &PDF...", QKeySequence()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Action->objectName(), QString(c.Name));
    EXPECT_EQ(c.Action->text(), QString::fromUtf8(c.Caption)) << c.Name;
    EXPECT_EQ(c.Action->shortcut(), c.Shortcut) << c.Name;
  }
  EXPECT_EQ(Form.EditCopy1->statusTip(), QString("Copies the selection and puts it on the Clipboard"));
  EXPECT_EQ(Form.M_File->title(), QString::fromUtf8("&Файл"));
  EXPECT_EQ(Form.M_Edit->title(), QString::fromUtf8("&Правка"));
  // List equality also checks the order of the menu entries.
  EXPECT_EQ(Form.M_File->actions(), (QList<QAction*>{Form.PrintDlg1, Form.FileSaveAs1, Form.FileSavePdf1}));
  EXPECT_EQ(Form.M_Edit->actions(), (QList<QAction*>{Form.EditSelectAll1, Form.EditCopy1}));
  // The context menu holds the very same action objects as the edit menu, so enabling or disabling
  // a command shows in both.
  EXPECT_EQ(Form.PopupMenu1->actions(), (QList<QAction*>{Form.EditSelectAll1, Form.EditCopy1}));
  EXPECT_EQ(Form.RE_Print->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(Report_Window, Build_Shows_The_Report_And_Close_Only_Hides) {
  Fake_Table table;
  Build(Snapshot(), table, Form);
  ASSERT_TRUE(Form.isVisible());
  EXPECT_EQ(Form.frameGeometry().topLeft(), QPoint(329, 130));
  EXPECT_EQ(Form.frameGeometry().size(), QSize(952, 656));
  QString expected;
  for (const auto& l : Report_Lines(Snapshot(), table)) expected += QString::fromStdString(Cp1251_To_Utf8(l)) + "\n";
  // The window's text has a line break between lines but none after the last.
  expected.chop(1);
  EXPECT_EQ(Form.RE_Print->toPlainText(), expected);

  Form.move(400, 200);
  // The first showing used the stored position. After the user moves the window, closing and
  // building again must keep the new place.
  const QPoint where = Form.pos();
  EXPECT_TRUE(Form.close());
  EXPECT_FALSE(Form.isVisible());

  table.Empty = false;
  table.Rows = 3;
  Build(Snapshot(), table, Form);
  EXPECT_TRUE(Form.isVisible());
  EXPECT_EQ(Form.pos(), where);
  // Three records give 16 lines: one for each record and 13 others. Text left over from the first
  // report would make the count larger.
  EXPECT_EQ(Form.RE_Print->Line_Count(), 13 + 3);
}

// Above its owner only: not a stay-on-top window, so that a window opened later (the
// traffic window, a dialog) is not hidden behind it.
TEST_F(Report_Window, Stays_Above_The_Main_Window_Without_Blocking_It) {
  EXPECT_FALSE(Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(Form.windowType(), Qt::Dialog);  // transient for its owner on every window system
  EXPECT_TRUE(Form.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
  // A widget has a window handle only once its native window exists. Without this the owner's
  // handle below would be null and there would be nothing to compare with.
  Owner.show();
  Fake_Table table;
  Build(Snapshot(), table, Form);
  ASSERT_TRUE(Form.isVisible());
  // It belongs to the main window (its window is transient for the owner's) and is
  // not modal: the main window stays usable.
  ASSERT_NE(Form.windowHandle(), nullptr);
  EXPECT_EQ(Form.windowHandle()->transientParent(), Owner.windowHandle());
  EXPECT_EQ(Form.windowHandle()->modality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QPushButton button(QStringLiteral("ok"), &Owner);
  // A child added to a parent that is already visible stays hidden until it is shown itself.
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Form.isVisible());
  // The stored size is the outer one, frame included.
  EXPECT_EQ(Form.frameGeometry().size(), QSize(952, 656));
  // Upper limits and not exact sizes: the frame takes its share of the outer size, but a platform
  // may draw no frame at all.
  EXPECT_LE(Form.size().width(), 952);
  EXPECT_LE(Form.size().height(), 656);
}

TEST_F(Report_Window, Menus_Use_The_Window_Font) {
  const QFont expected(QStringLiteral("MS Sans Serif"), 8);
  QWidget* const widgets[] = {&Form, Form.menuBar(), Form.M_File, Form.M_Edit, Form.PopupMenu1};
  for (QWidget* w : widgets) {
    EXPECT_EQ(w->font().family(), expected.family()) << w->metaObject()->className();
    EXPECT_EQ(w->font().pointSize(), 8) << w->metaObject()->className();
  }
  // The menus' font is the window's, whatever the application gives menus.
  EXPECT_EQ(QFontInfo(Form.M_File->font()).pixelSize(), QFontInfo(Form.font()).pixelSize());
}

TEST_F(Report_Window, Copy_Needs_A_Selection_And_Select_All_Needs_Text) {
  EXPECT_FALSE(Form.EditSelectAll1->isEnabled());
  EXPECT_FALSE(Form.EditCopy1->isEnabled());
  Fake_Table table;
  Build(Snapshot(), table, Form);
  EXPECT_TRUE(Form.EditSelectAll1->isEnabled());
  EXPECT_FALSE(Form.EditCopy1->isEnabled());

  Form.EditSelectAll1->trigger();
  EXPECT_TRUE(Form.EditCopy1->isEnabled());
  // Emptied first, so that text from an earlier copy cannot make the check pass.
  QApplication::clipboard()->clear();
  Form.EditCopy1->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), Form.RE_Print->toPlainText());

  Form.RE_Print->Clear();
  Form.RE_Print->Built();
  EXPECT_FALSE(Form.EditSelectAll1->isEnabled());
  EXPECT_FALSE(Form.EditCopy1->isEnabled());
}

TEST_F(Report_Window, Save_As_Writes_Windows1251_With_CR_LF_And_Replaces_On_The_Same_Name) {
  Fake_Table table;
  const Report_Snapshot s = Snapshot();
  Build(s, table, Form);
  // Typed without an extension; the file appears as report.txt because the dialog adds its default
  // suffix.
  Answer_Save_With("report");
  Form.FileSaveAs1->trigger();
  ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
  const QByteArray saved = Read_File(Path("report.txt"));
  EXPECT_EQ(saved, Saved_Bytes(Report_Lines(s, table)));
  // The report of an empty table ends in blanks, and saving must not trim them.
  EXPECT_TRUE(saved.endsWith(QByteArray(110, ' ') + "\r\n"));
  EXPECT_TRUE(saved.startsWith("\xD2\xE0\xF0\xE8\xF4"));  // "Тариф" in Windows-1251

  // The dialog remembers the name chosen last; the same name again replaces the file
  // (the confirmation is the dialog's own).
  Form.RE_Print->Set_Caret(Form.RE_Print->Text_Lines().End());
  ASSERT_TRUE(Form.RE_Print->Insert_Text(QString::fromUtf8("\nдобавлено ")));
  QStringList offered;
  // Leaves the selection alone, so the save goes to the name the dialog itself offered.
  Form.Save_Dialog_Run = [&](QFileDialog& dialog) {
    offered = dialog.selectedFiles();
    EXPECT_EQ(dialog.defaultSuffix(), QString("txt"));
    EXPECT_EQ(dialog.nameFilters(), QStringList{QString::fromUtf8("Текстовый файл TXT (*.txt)")});
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    return true;
  };
  Form.FileSaveAs1->trigger();
  EXPECT_EQ(offered, QStringList{Path("report.txt")});
  EXPECT_EQ(Read_File(Path("report.txt")),
            Saved_Bytes(Report_Lines(s, table)) + Utf8_To_1251("добавлено ").c_str() + "\r\n");
  EXPECT_TRUE(Errors.empty());

  // Cancel writes nothing.
  Write_File(Path("report.txt"), "old");
  Form.Save_Dialog_Run = [](QFileDialog&) { return false; };
  Form.FileSaveAs1->trigger();
  EXPECT_EQ(Read_File(Path("report.txt")), QByteArray("old"));
}

TEST_F(Report_Window, Save_That_Cannot_Create_The_File_Shows_Why) {
  Fake_Table table;
  Build(Snapshot(), table, Form);
  ASSERT_TRUE(QDir(Dir.path()).mkdir("folder"));
  // Two different reasons to fail: the parent folder does not exist, and the path is itself a
  // folder.
  const QString cases[] = {Path("missing/report.txt"), Path("folder")};
  for (const QString& path : cases) {
    // Cleared on each pass, so that the count of one holds for this path alone.
    Errors.clear();
    EXPECT_FALSE(Form.Save_Text(path));
    ASSERT_EQ(Errors.size(), 1u);
    const QString prefix = QStringLiteral("Не удается создать файл \"") + QDir::toNativeSeparators(path) + "\". ";
    EXPECT_TRUE(Errors[0].startsWith(prefix)) << Errors[0].toStdString();
    EXPECT_GT(Errors[0].size(), prefix.size()) << "the system's reason is missing";
  }
  EXPECT_FALSE(QFileInfo::exists(Path("missing")));
  EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
  EXPECT_TRUE(QDir(Path("folder")).isEmpty());
}

TEST_F(Report_Window, Write_Failure_Keeps_The_Old_File) {
  Fake_Table table;
  table.Empty = false;
  table.Rows = 2000;  // about 220 KB
  Build(Snapshot(), table, Form);
  const QString path = Path("report.txt");
  Write_File(path, "the old report\r\n");

  // The file size limit makes the writes fail part of the way through.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write return an error, which the save can report.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  // Only the soft limit goes down, to 65,536 bytes against a report of about 220 KB. The hard
  // limit stays, so the old value can be set again without privileges.
  limit.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool saved = Form.Save_Text(path);
  // Restored before any check, because the limit and the signal setting belong to the whole
  // process and would reach the later tests and the test output.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(
      Errors[0].startsWith(QStringLiteral("Не удается записать файл \"") + QDir::toNativeSeparators(path) + "\". "))
      << Errors[0].toStdString();
  EXPECT_EQ(Read_File(path), QByteArray("the old report\r\n"));
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"report.txt"});  // no leftovers
}

// A printer that cannot be used (here a PDF file in a folder that does not exist) is
// told in a Russian sentence; nothing is written.
TEST_F(Report_Window, Unusable_Printer_Is_Told_In_Russian) {
  Fake_Table table;
  Build(Snapshot(), table, Form);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path("missing/report.pdf"));
  EXPECT_FALSE(Form.Print_Text(printer));
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], QStringLiteral("Не удается напечатать отчет: принтер недоступен."));
  EXPECT_FALSE(QFileInfo::exists(Path("missing")));
}

TEST_F(Report_Window, Prints_To_Pdf_As_One_Job_Of_Full_Pages) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
    GTEST_SKIP() << "pdftotext or pdfinfo is not installed";
  Fake_Table table;
  table.Empty = false;
  table.Rows = 250;
  const Report_Snapshot s = Snapshot();
  Build(s, table, Form);
  const QString pdf = Path("report.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  ASSERT_TRUE(Form.Print_Text(printer));
  ASSERT_TRUE(Errors.empty());

  const QString info = Run_Program("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Title: +Тарификация\n"))) << info.toStdString();
  const QRegularExpressionMatch pages = QRegularExpression("Pages: +(\\d+)").match(info);
  ASSERT_TRUE(pages.hasMatch());
  const int page_count = pages.captured(1).toInt();

  // The text read back, page by page: every line in order, no header or footer.
  const QString text = Run_Program("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
  QStringList page_texts = text.split(u'\f');
  // The page texts end with a form feed, so the split leaves an empty piece after the last page;
  // it must go before the pieces are counted against the page count.
  if (page_texts.size() > 1 && page_texts.back().trimmed().isEmpty()) page_texts.removeLast();
  ASSERT_EQ(page_texts.size(), page_count);
  QStringList printed;
  std::vector<int> per_page;
  for (const QString& page : page_texts) {
    QStringList lines = page.split(u'\n');
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    per_page.push_back(int(lines.size()));
    // The layout output only approximates column spacing, so runs of blanks are reduced to one
    // here and in the expected lines.
    for (const QString& l : lines) printed << l.trimmed().simplified();
  }
  QStringList expected;
  for (const auto& l : Report_Lines(s, table)) expected << QString::fromStdString(Cp1251_To_Utf8(l)).simplified();
  EXPECT_EQ(printed, expected);
  // Courier New 8 pt on a full A4 page without margins: about 88 lines a page.
  ASSERT_GE(page_count, 2);
  EXPECT_GT(per_page[0], 80) << per_page[0];
  // The last page is left out, as it may be partly filled.
  for (int i = 1; i + 1 < page_count; ++i) EXPECT_EQ(per_page[i], per_page[0]);
  // Rounds up: 250 records and 13 other lines are 263, and at 88 a page (263 + 87) / 88 gives 3
  // pages.
  EXPECT_EQ(page_count, (int(expected.size()) + per_page[0] - 1) / per_page[0]);
}

TEST_F(Report_Window, Print_Command_Prints_Only_On_Ok) {
  Fake_Table table;
  Build(Snapshot(), table, Form);
  // Set before the command runs, so that the job goes to a PDF file in the test's folder.
  Form.Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  Form.Printer->setOutputFormat(QPrinter::PdfFormat);
  Form.Printer->setOutputFileName(Path("job.pdf"));
  // Cancel is tried first; after an accepted job the file would exist and its absence could not be
  // checked.
  Form.Print_Dialog_Run = [](QPrintDialog&) { return false; };
  Form.PrintDlg1->trigger();
  EXPECT_FALSE(QFileInfo::exists(Path("job.pdf")));
  Form.Print_Dialog_Run = [](QPrintDialog&) { return true; };
  Form.PrintDlg1->trigger();
  EXPECT_TRUE(QFileInfo::exists(Path("job.pdf")));
  EXPECT_EQ(Form.Printer->docName(), QString::fromUtf8("Тарификация"));
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace unit_print_test

int main(int argc, char** argv) {
  // Listing the tests runs without the tests' environment: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must exist before any test creates a widget, and reads the platform variable while it is
  // constructed, so the variable is set first.
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
