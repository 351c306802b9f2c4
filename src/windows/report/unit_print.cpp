// The report window: the report text in a fixed-pitch font, with print, save as,
// select all and copy.
#include "windows/report/unit_print.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "edge/failure_text.h"
#include "windows/shared/error_box.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/save_folders.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/window_fonts.h"
#include "windows/shared/window_keys.h"

namespace {

constexpr int Stored_Left = 329;
constexpr int Stored_Top = 130;
constexpr int Stored_Width = 952;  // outer size, frame included
constexpr int Stored_Height = 656;

QFont Report_Font() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(8);
  font.setKerning(false);
  return font;
}

QAction* Make_Action(QObject* parent, const char* name, const QString& caption, const QKeySequence& shortcut,
                     const QString& hint) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  // A hint "short|long": the short part is the tool tip, the long part the status tip.
  if (!hint.isEmpty()) {
    action->setToolTip(hint.section(u'|', 0, 0));
    action->setStatusTip(hint.section(u'|', 1));
  }
  return action;
}

// The report's lines as the page printer reads them: the text of the moment, edits
// included.
class Report_Page_Text : public Page_Text {
 public:
  explicit Report_Page_Text(const Report_View& view) : View(view) {}
  int Count() const override { return View.Is_Empty() ? 0 : View.Line_Count(); }
  QString Line(int index) const override { return View.Line_Text(index); }
  int Shown_Length(int index) const override {
    const std::string_view line = View.Text_Lines().Line(index);
    const size_t last = line.find_last_not_of(' ');
    return last == std::string_view::npos ? 0 : int(last + 1);
  }

 private:
  const Report_View& View;
};

// The call table in the text: its two heading lines, where they stand as the report
// wrote them (the text may have been edited), and the rows after them to the end.
std::vector<Text_Table_Span> Report_Tables(const Report_View& view) {
  if (view.Is_Empty()) return {};
  const Report_Store& lines = view.Text_Lines();
  const std::array<std::string_view, 2> headings = Report_Heading_Lines();
  for (int i = 0, count = lines.Count(); i + 1 < count; ++i)
    if (lines.Line(i) == headings[0] && lines.Line(i + 1) == headings[1]) return {{i, 2, count}};
  return {};
}

}  // namespace

// A window of the dialog kind with an owner, not a stay-on-top one: the window system
// keeps it above its owner only (on X11 it is transient for the main window, which the
// plain window kind is not), so that it never hides the windows opened after it. It
// keeps the buttons of a main window: it can be resized, maximized and minimized.
TForm_Print::TForm_Print(QWidget* owner)
    : QMainWindow(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                             Qt::WindowCloseButtonHint) {
  Add_Font_Substitutes();
  setObjectName(QStringLiteral("Form_Print"));
  setWindowTitle(QStringLiteral("Тарификация АТСКЭ \"Эльтор\". Отчет"));
  setFont(Window_Font());
  setWindowModality(Qt::NonModal);
  move(Stored_Left, Stored_Top);
  resize(Stored_Width, Stored_Height);

  P_Text = new QWidget(this);
  P_Text->setObjectName(QStringLiteral("P_Text"));
  auto* layout = new QVBoxLayout(P_Text);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  RE_Print = new Report_View(P_Text);
  RE_Print->setObjectName(QStringLiteral("RE_Print"));
  RE_Print->setFrameShape(QFrame::NoFrame);
  RE_Print->setFont(Report_Font());
  layout->addWidget(RE_Print);
  setCentralWidget(P_Text);
  RE_Print->setFocus();

  EditSelectAll1 =
      Make_Action(this, "EditSelectAll1", QStringLiteral("&Выбрать всё"), QKeySequence(Qt::CTRL | Qt::Key_A),
                  QStringLiteral("Select All|Selects the entire document"));
  EditCopy1 = Make_Action(this, "EditCopy1", QStringLiteral("&Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                          QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"));
  FileSaveAs1 = Make_Action(this, "FileSaveAs1", QStringLiteral("&Сохранить как..."), QKeySequence(),
                            QStringLiteral("Save As|Saves the active file with a new name"));
  PrintDlg1 =
      Make_Action(this, "PrintDlg1", QStringLiteral("&Печать..."), QKeySequence(Qt::CTRL | Qt::Key_P), QString());
  FileSavePdf1 = Make_Action(this, "FileSavePdf1", QStringLiteral("Сохранить как &PDF..."), QKeySequence(), QString());

  // The menus are windows of their own and would take the application's menu font:
  // they are given the window's font.
  menuBar()->setFont(Window_Font());
  M_File = menuBar()->addMenu(QStringLiteral("&Файл"));
  M_File->setObjectName(QStringLiteral("M_File"));
  M_File->addAction(PrintDlg1);
  M_File->addAction(FileSaveAs1);
  M_File->addAction(FileSavePdf1);
  M_Edit = menuBar()->addMenu(QStringLiteral("&Правка"));
  M_Edit->setObjectName(QStringLiteral("M_Edit"));
  M_Edit->addAction(EditSelectAll1);
  M_Edit->addAction(EditCopy1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(EditSelectAll1);
  PopupMenu1->addAction(EditCopy1);
  for (QMenu* menu : {M_File, M_Edit, PopupMenu1}) menu->setFont(Window_Font());
  // The pop-up menu shows the keys of its commands too, whatever the desktop's habit.
  for (QAction* action : {EditSelectAll1, EditCopy1}) action->setShortcutVisibleInContextMenu(true);
  RE_Print->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RE_Print, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(RE_Print->viewport()->mapToGlobal(pos)); });

  connect(EditSelectAll1, &QAction::triggered, this, &TForm_Print::EditSelectAll1Execute);
  connect(EditCopy1, &QAction::triggered, this, &TForm_Print::EditCopy1Execute);
  connect(FileSaveAs1, &QAction::triggered, this, &TForm_Print::FileSaveAs1Execute);
  connect(PrintDlg1, &QAction::triggered, this, &TForm_Print::PrintDlg1Execute);
  Save_Pdf = new Pdf_Export(this, QStringLiteral("отчет.pdf"));
  Save_Pdf->Error_Box = [this](const QString& message) { Show_Error(message); };
  connect(FileSavePdf1, &QAction::triggered, this,
          [this] { Save_Pdf->Run([this](const QString& path) { return Write_Pdf_File(path); }); });

  connect(RE_Print, &Report_View::Copy_Available, this, &TForm_Print::Update_Edit_Actions);
  connect(RE_Print, &Report_View::Text_Changed, this, &TForm_Print::Update_Edit_Actions);
  Update_Edit_Actions();

  Close_On_Escape(*this);

  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
}

TForm_Print::~TForm_Print() = default;

void TForm_Print::Update_Edit_Actions() {
  EditCopy1->setEnabled(RE_Print->Has_Selection());
  EditSelectAll1->setEnabled(!RE_Print->Is_Empty());
}

void TForm_Print::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; it lives as long as the program.
  event->accept();
}

bool TForm_Print::event(QEvent* event) {
  const bool result = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      Fit_Frame();
      break;
    default:
      break;
  }
  return result;
}

void TForm_Print::Fit_Frame() {
  // The stored size is the outer one. The frame is known only once the window
  // system has framed the window (with a window manager, some time after the first
  // show): take it off the client size then, once.
  if (Frame_Fitted || !isVisible()) return;
  QWindow* window = windowHandle();
  if (!window) return;
  const QMargins m = window->frameMargins();
  if (m.isNull()) return;
  Frame_Fitted = true;
  resize(Stored_Width - m.left() - m.right(), Stored_Height - m.top() - m.bottom());
}

void TForm_Print::Show_Error(const QString& message) {
  Tell(*this, Error_Box, message, {false, QGuiApplication::applicationDisplayName()});
}

void TForm_Print::EditSelectAll1Execute() { RE_Print->Select_All(); }

void TForm_Print::EditCopy1Execute() {
  Run_Command(
      QStringLiteral("копирования текста"),
      [this] {
        Trap.Pass();
        RE_Print->Copy();
      },
      [this](const QString& message) { Show_Error(message); });
}

void TForm_Print::PrintDlg1Execute() {
  if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(Printer.get(), this);
  const QCheckBox* laid_out = Add_Layout_Choice(dialog, Print_Layout);
  const bool ok = Print_Dialog_Run ? Print_Dialog_Run(dialog) : dialog.exec() == QDialog::Accepted;
  if (!ok) return;
  Print_Layout = Layout_Chosen(*laid_out);
  PrintDlg1Accept();
}

void TForm_Print::PrintDlg1Accept() {
  if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  Print_Text(*Printer);
}

Page_Job TForm_Print::Print_Job(Page_Layout layout) {
  Page_Job job{QStringLiteral("Тарификация"), Report_Font(), layout, Report_Tables(*RE_Print), [this] { Trap.Pass(); }};
  return job;
}

bool TForm_Print::Print_Text(QPrinter& printer) {
  const Report_Page_Text text(*RE_Print);
  switch (Print_Pages(printer, text, Print_Job(Print_Layout))) {
    case Print_Outcome::Printed:
      return true;
    case Print_Outcome::Memory_Short:
      Show_Error(Memory_Short_Text(QStringLiteral("печати отчета")));
      return false;
    case Print_Outcome::Printer_Unusable:
      Show_Error(QStringLiteral("Не удается напечатать отчет: принтер недоступен."));
      return false;
    default:
      Show_Error(QStringLiteral("Не удалось напечатать отчет: принтер сообщил об ошибке."));
      return false;
  }
}

QString TForm_Print::Write_Pdf_File(const QString& path) {
  const Report_Page_Text text(*RE_Print);
  return Write_Pdf(path, text, Print_Job(Page_Layout::Laid_Out));
}

void TForm_Print::FileSaveAs1Execute() {
  FileSaveAs1BeforeExecute();
  const bool ok = Save_Dialog_Run ? Save_Dialog_Run(*SaveDialog) : SaveDialog->exec() == QDialog::Accepted;
  if (ok) FileSaveAs1Accept();
}

void TForm_Print::FileSaveAs1BeforeExecute() {
  SaveDialog->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog->setNameFilter(QStringLiteral("Текстовый файл TXT (*.txt)"));
  Start_In_Save_Folder(*SaveDialog, QStringLiteral("txt"), Last_Name);
}

void TForm_Print::FileSaveAs1Accept() {
  const QString path = SaveDialog->selectedFiles().value(0);
  if (path.isEmpty()) return;
  Last_Name = path;
  Note_Save_Folder(path, QStringLiteral("txt"));
  Save_Text(path);
}

bool TForm_Print::Save_Text(const QString& path) {
  QString message;
  Run_Command(
      QStringLiteral("сохранения отчета"),
      [&] { message = Save_Whole(path, [this](Saving_File& file) { return Write_Lines(file); }); },
      [&](const QString& text) { message = text; });
  // The wait cursor is gone before the error box shows.
  if (message.isEmpty()) return true;
  Show_Error(message);
  return false;
}

bool TForm_Print::Write_Lines(Saving_File& file) {
  // The lines are Windows-1251 bytes already: they go out in chunks of about a
  // megabyte, each followed by CR LF.
  const Report_Store& lines = RE_Print->Text_Lines();
  constexpr size_t Chunk_Size = 1 << 20;
  std::string chunk;
  chunk.reserve(Chunk_Size + 4096);
  const auto flush = [&] {
    Trap.Pass();
    const bool written = file.Write(chunk.data(), qint64(chunk.size()));
    chunk.clear();
    return written;
  };
  const int count = lines.Empty() ? 0 : lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view line = lines.Line(i);
    if (line.size() >= Chunk_Size) {
      if (!flush() || !file.Write(line.data(), qint64(line.size()))) return false;
    } else {
      chunk.append(line);
    }
    chunk.append("\r\n", 2);
    if (chunk.size() >= Chunk_Size && !flush()) return false;
  }
  return flush();
}

void Report_Build(const Report_Snapshot& snapshot, Row_Source& rows, TForm_Print& form) {
  // The lines go into a store of their own as they are built, and take the place of
  // the old report only when it is complete, so that a failure leaves the old one. A
  // row line takes 110 bytes or a few more: the room reserved is generous, since the
  // pages it does not fill are never touched.
  Trapped_Rows trapped(rows, form.Trap);
  Report_Store lines;
  const size_t row_count = size_t(std::max(0, rows.Row_Count()));
  lines.Reserve(row_count * 128 + 4096, row_count + 32);
  Report_Build_Lines(snapshot, trapped, [&](std::string_view line) { lines.Append(line); });
  Report_View& view = *form.RE_Print;
  view.Replace_Lines(std::move(lines));
  view.Built();
  form.show();
  form.raise();
  form.activateWindow();
}
