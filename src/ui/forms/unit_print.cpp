// The report window: the report text in a fixed-pitch font, with print, save as,
// select all and copy.
#include "unit_print.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QShowEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Turns report lines of Windows-1251 bytes into text for an edit window, from which the text can
// be printed or saved. Report_Build passes each line through Text_Collector, which decodes it with
// the shared Cp1251_Tables, and sets the result as the window's whole text. Printing and saving
// read the edit control's document block by block, so changes typed by the user go into the
// output. Saving encodes with the reverse table of the same pair. Both outputs report failure
// through Error_Box if it is set, otherwise in a message box.
constexpr int Stored_Left = 329;
constexpr int Stored_Top = 130;
constexpr int Stored_Width = 952;   // outer size, frame included
constexpr int Stored_Height = 656;

// Windows-1251 byte -> character, and back; a character without a byte becomes '?'.
struct Cp1251_Tables {
  std::array<char16_t, 256> To_Unicode{};
  std::vector<char> From_Unicode = std::vector<char>(65536, '?');
  Cp1251_Tables() {
    QStringDecoder decoder("windows-1251");
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const QString s = decoder.decode(QByteArrayView(&byte, 1));
      To_Unicode[b] = s.size() == 1 ? s[0].unicode() : char16_t(0xFFFD);
    }
    // Going down from 255 lets the lowest byte win if two bytes decode to the same character.
    // Bytes without a character are skipped, so U+FFFD itself stays '?'. For example, byte 0xC0
    // decodes to U+0410, and entry 0x0410 then holds 0xC0.
    for (int b = 255; b >= 0; --b)
      if (To_Unicode[b] != 0xFFFD) From_Unicode[To_Unicode[b]] = static_cast<char>(b);
  }
};

// The tables are built on the first call and shared by the collector and Save_Text from then on.
const Cp1251_Tables& Tables() {
  static const Cp1251_Tables tables;
  return tables;
}

// Collects decoded lines, joined by '\n', into one text; the text grows in large
// steps and is cut to its length at the end.
class Text_Collector {
 public:
  explicit Text_Collector(qsizetype expected) { Text.resize(std::max<qsizetype>(expected, 4096)); }
  void Line(std::string_view bytes) {
    // A byte gives exactly one character, so the byte count is the character count; the extra one
    // is for '\n'. With Used at 10 and 5 bytes, need is 16, and Used ends at 16.
    const qsizetype need = Used + qsizetype(bytes.size()) + 1;
    // Must come before the pointer below is taken, since growing may move the buffer.
    if (need > Text.size()) Text.resize(std::max(need, Text.size() * 2));
    QChar* p = Text.data() + Used;
    // A flag is used rather than Used == 0, because an empty first line leaves Used at 0 and the
    // second line still needs its separator.
    if (!First) *p++ = u'\n';
    First = false;
    const auto& to = Tables().To_Unicode;
    for (unsigned char b : bytes) *p++ = QChar(to[b]);
    Used = p - Text.constData();
  }
  // Call once, after the last line: the text is moved out, while Used and First keep their old
  // values.
  QString Take() {
    Text.truncate(Used);
    return std::move(Text);
  }

 private:
  QString Text;
  qsizetype Used = 0;
  bool First = true;
};

QString Full_Name(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QFont Report_Font() {
  QFont font(QStringLiteral("Courier New"));
  // If the named font is missing, the hint steers the choice to another fixed-pitch one, which the
  // report's columns depend on.
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(8);
  return font;
}

QAction* Make_Action(QObject* parent, const char* name, const QString& caption,
                     const QKeySequence& shortcut, const QString& hint) {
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

}  // namespace

// The owner deletes this window with itself, while Qt::Window keeps it a separate top-level
// window. The actions are shared by the menu bar and the context menu, so enabling or disabling
// one affects both.
TForm_Print::TForm_Print(QWidget* owner) : QMainWindow(owner, Qt::Window) {
  setObjectName(QStringLiteral("Form_Print"));
  setWindowTitle(QStringLiteral("Тарификация АТСКЭ \"Эльтор\". Отчет"));
  move(Stored_Left, Stored_Top);
  resize(Stored_Width, Stored_Height);

  P_Text = new QWidget(this);
  P_Text->setObjectName(QStringLiteral("P_Text"));
  auto* layout = new QVBoxLayout(P_Text);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  RE_Print = new QPlainTextEdit(P_Text);
  RE_Print->setObjectName(QStringLiteral("RE_Print"));
  RE_Print->setFrameShape(QFrame::NoFrame);
  RE_Print->setFont(Report_Font());
  RE_Print->setLineWrapMode(QPlainTextEdit::NoWrap);
  RE_Print->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  RE_Print->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  RE_Print->setReadOnly(false);
  RE_Print->setMaximumBlockCount(0);
  layout->addWidget(RE_Print);
  setCentralWidget(P_Text);

  EditSelectAll1 = Make_Action(this, "EditSelectAll1", QStringLiteral("&Выбрать всё"),
                               QKeySequence(Qt::CTRL | Qt::Key_A),
                               QStringLiteral("Select All|Selects the entire document"));
  EditCopy1 = Make_Action(this, "EditCopy1", QStringLiteral("&Копировать"),
                          QKeySequence(Qt::CTRL | Qt::Key_C),
                          QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"));
  FileSaveAs1 = Make_Action(this, "FileSaveAs1", QStringLiteral("&Сохранить как..."),
                            QKeySequence(),
                            QStringLiteral("Save As|Saves the active file with a new name"));
  PrintDlg1 = Make_Action(this, "PrintDlg1", QStringLiteral("&Печать..."),
                          QKeySequence(Qt::CTRL | Qt::Key_P), QString());

  M_File = menuBar()->addMenu(QStringLiteral("&Файл"));
  M_File->setObjectName(QStringLiteral("M_File"));
  M_File->addAction(PrintDlg1);
  M_File->addAction(FileSaveAs1);
  M_Edit = menuBar()->addMenu(QStringLiteral("&Правка"));
  M_Edit->setObjectName(QStringLiteral("M_Edit"));
  M_Edit->addAction(EditSelectAll1);
  M_Edit->addAction(EditCopy1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(EditSelectAll1);
  PopupMenu1->addAction(EditCopy1);
  RE_Print->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RE_Print, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu1->popup(RE_Print->viewport()->mapToGlobal(pos));
  });

  connect(EditSelectAll1, &QAction::triggered, this, &TForm_Print::EditSelectAll1Execute);
  connect(EditCopy1, &QAction::triggered, this, &TForm_Print::EditCopy1Execute);
  connect(FileSaveAs1, &QAction::triggered, this, &TForm_Print::FileSaveAs1Execute);
  connect(PrintDlg1, &QAction::triggered, this, &TForm_Print::PrintDlg1Execute);

  connect(RE_Print, &QPlainTextEdit::copyAvailable, this, [this](bool yes) {
    // The signal only reports changes, so the state is kept for the updates that textChanged
    // starts.
    Copy_Available = yes;
    Update_Edit_Actions();
  });
  connect(RE_Print, &QPlainTextEdit::textChanged, this, &TForm_Print::Update_Edit_Actions);
  // None of the connected signals has fired yet, so the starting state is set directly.
  Update_Edit_Actions();

  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
}

TForm_Print::~TForm_Print() = default;

void TForm_Print::Update_Edit_Actions() {
  EditCopy1->setEnabled(Copy_Available);
  EditSelectAll1->setEnabled(!RE_Print->document()->isEmpty());
}

void TForm_Print::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; it lives as long as the program.
  event->accept();
}

void TForm_Print::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The size is corrected on the first show only; later shows keep the size the user gave the
  // window.
  if (Placed) return;
  Placed = true;
  // The stored size is the outer one: take the frame off once it is known.
  if (QWindow* window = windowHandle()) {
    const QMargins m = window->frameMargins();
    // Without known margins the size stays as set in the constructor. With margins of 8 left,
    // right and below and 31 above, the inner size becomes 936 by 617.
    if (!m.isNull())
      resize(Stored_Width - m.left() - m.right(), Stored_Height - m.top() - m.bottom());
  }
}

void TForm_Print::EditSelectAll1Execute() { RE_Print->selectAll(); }

void TForm_Print::EditCopy1Execute() { RE_Print->copy(); }

void TForm_Print::PrintDlg1Execute() {
  // The printer object is kept between calls, so the next dialog starts from the settings chosen
  // before.
  if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(Printer.get(), this);
  const bool ok = Print_Dialog_Run ? Print_Dialog_Run(dialog)
                                   : dialog.exec() == QDialog::Accepted;
  if (ok) PrintDlg1Accept();
}

void TForm_Print::PrintDlg1Accept() {
  // Also creates the printer, so this works without the dialog having run first.
  if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  Print_Text(*Printer);
}

// Prints one text block per line without wrapping. Returns false after the error has been
// reported.
bool TForm_Print::Print_Text(QPrinter& printer) {
  printer.setDocName(QStringLiteral("Тарификация"));
  // The whole printable area: no margins beyond what the printer cannot print.
  printer.setFullPage(false);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

  QPainter painter;
  if (!painter.begin(&printer)) {
    if (Error_Box) Error_Box(tr("Printing failed: the printer cannot be used."));
    else QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                               tr("Printing failed: the printer cannot be used."));
    return false;
  }
  // Tying the font and its metrics to the printer gives sizes in printer pixels, the same unit as
  // the page area below.
  painter.setFont(QFont(Report_Font(), painter.device()));
  const QFontMetricsF metrics(painter.font(), painter.device());
  const qreal line_height = metrics.lineSpacing();
  const qreal ascent = metrics.ascent();
  const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
  // Only whole lines count: a height of 6600 with lines of 94.5 gives 69. The minimum of 1
  // matters, because with 0 the test in the loop would match before the first line only and pages
  // would no longer break.
  const int per_page = std::max(1, int(area.height() / line_height));

  int on_page = 0;
  bool ok = true;
  for (QTextBlock block = RE_Print->document()->begin(); block.isValid(); block = block.next()) {
    // The break comes before a line that no longer fits, not after a full page, so a text that
    // exactly fills a page adds no blank one.
    if (on_page == per_page) {
      if (!printer.newPage()) {
        ok = false;
        break;
      }
      on_page = 0;
    }
    // drawText takes the baseline, so the ascent moves the first line down into the page.
    painter.drawText(QPointF(0, on_page * line_height + ascent), block.text());
    ++on_page;
  }
  // end() stands first so that it runs even when a page break has failed.
  ok = painter.end() && ok;
  if (!ok || printer.printerState() == QPrinter::Error) {
    const QString message = tr("Printing failed.");
    if (Error_Box) Error_Box(message);
    else QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), message);
    return false;
  }
  return true;
}

void TForm_Print::FileSaveAs1Execute() {
  FileSaveAs1BeforeExecute();
  const bool ok = Save_Dialog_Run ? Save_Dialog_Run(*SaveDialog)
                                  : SaveDialog->exec() == QDialog::Accepted;
  if (ok) FileSaveAs1Accept();
}

void TForm_Print::FileSaveAs1BeforeExecute() {
  SaveDialog->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog->setNameFilter(QStringLiteral("Текстовый файл TXT (*.txt)"));
  // Suggests the file name accepted last.
  if (!Last_Name.isEmpty()) SaveDialog->selectFile(Last_Name);
}

void TForm_Print::FileSaveAs1Accept() {
  const QString path = SaveDialog->selectedFiles().value(0);
  if (path.isEmpty()) return;
  // Remembered before saving, so the name is suggested again even if the save fails.
  Last_Name = path;
  Save_Text(path);
}

// Writes the text as Windows-1251 with CR LF after every line, the last included. QSaveFile
// replaces the target only on commit, so a failed save leaves an existing file as it was.
bool TForm_Print::Save_Text(const QString& path) {
  auto fail = [this](const QString& message) {
    if (Error_Box) Error_Box(message);
    else QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), message);
    return false;
  };

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("Cannot create file \"%1\". %2")
                    .arg(Full_Name(path), file.errorString()));

  const auto& from = Tables().From_Unicode;
  QByteArray chunk;
  constexpr qsizetype Chunk_Size = 1 << 20;
  chunk.reserve(Chunk_Size + 4096);
  bool ok = true;
  auto flush = [&] {
    // After one short write nothing more is written, and the loop below stops through ok.
    if (ok && file.write(chunk) != chunk.size()) ok = false;
    chunk.clear();
  };
  // An empty document still has one block, which would write a lone line break; this check makes
  // the file empty instead.
  if (!RE_Print->document()->isEmpty()) {
    for (QTextBlock block = RE_Print->document()->begin(); ok && block.isValid();
         block = block.next()) {
      const QString text = block.text();
      for (QChar c : text) chunk.append(from[c.unicode()]);
      chunk.append("\r\n", 2);
      if (chunk.size() >= Chunk_Size) flush();
    }
    // Writes the remainder below the chunk size; an empty remainder writes 0 bytes and counts as
    // success.
    flush();
  }
  // commit() is skipped after a write error, and the unfinished data is then discarded with the
  // file object.
  if (!ok || !file.commit())
    return fail(QStringLiteral("Failed to save file \"%1\". %2")
                    .arg(Full_Name(path), file.errorString()));
  return true;
}

// Replaces the form's text with a new report and brings the window to the front. The starting size
// allows 112 characters per table row plus 2048, so 1000 rows reserve 114048; it is only an
// estimate, since the collector grows when needed.
void Report_Build(const Report_Snapshot& snapshot, TForm_Print& form) {
  // The whole text is collected first and handed to the control at once: that is
  // about ten times faster than appending the lines one by one.
  Text_Collector text(snapshot.Table ? qsizetype(snapshot.Table->Row_Count()) * 112 + 2048 : 0);
  Report_Build_Lines(snapshot, [&](std::string_view line) { text.Line(line); });
  form.RE_Print->setPlainText(text.Take());
  form.show();
  // The window may already be open behind others, where show() alone would change nothing.
  form.raise();
  form.activateWindow();
}
