/*
 * The main window: it builds the panels in code, runs the core's jobs from a timer and serves as
 * the view through which the core reads inputs and shows results. A job button calls Job_Start,
 * the core switches the window to its running state through Set_Job_Running, and Timer_Do then
 * calls Job_Tick until the job ends or is stopped. Period, filter and grouping values are read
 * from the widgets when the core asks for them; progress, statistics and table rows come back
 * through the other view methods. Closing is the shared flag that stops ticks and message boxes
 * once the window is going away.
 */
#include "ui/forms/unit_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "ui/forms/call_grid.h"
#include "ui/forms/click_label.h"
#include "ui/forms/csv_export.h"
#include "ui/forms/date_picker.h"
#include "ui/forms/masked_edit.h"
#include "ui/forms/pictures.h"
#include "ui/forms/speed_button.h"
#include "ui/forms/traffic_window.h"
#include "ui/forms/unit_print.h"
#include "ui/forms/wait_cursor.h"
#include "ui/qt/call_table_model.h"
#include "ui/qt/code_page.h"
#include "ui/qt/filter_panel.h"
#include "ui/qt/report_text_qt.h"

namespace {

const QColor Title_Blue(166, 202, 240);
// Height of a panel folded to its title strip, which takes 16 pixels from y = 1. Panel_Fold also
// uses it to recognise a folded panel, so no unfolded panel may be this low.
constexpr int Folded_Height = 19;

QFont Sans_Font(bool bold = false) {
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setBold(bold);
  return font;
}

QFont Mono_Font() { return QFont(QStringLiteral("Courier New"), 8); }

// Where the designed fonts are missing, fonts of the same size stand in.
void Add_Font_Substitutes() {
  // Font substitutions belong to the whole program, so a second main window must not add them
  // again.
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"),
                                                               QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(
      QStringLiteral("Courier New"),
      {QStringLiteral("Liberation Mono"), QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono")});
}

}  // namespace

QString TForm_Main::Base_Title() { return QStringLiteral("Тарификация АТС КЭ \"Эльтор\" версия 1.21"); }

// The order matters: the panels must exist before Set_Tab_Order and Layout_Panels use their
// widgets, and the statistics labels before Form_Create starts the core, which shows its counts in
// them.
TForm_Main::TForm_Main(const std::string& config_path, QWidget* parent) : QMainWindow(parent) {
  Add_Font_Substitutes();
  setFont(Sans_Font());
  setWindowTitle(Base_Title());
  setWindowIcon(Program_Icon());

  Client = new QWidget(this);
  Client->setAutoFillBackground(true);
  setCentralWidget(Client);
  Client->installEventFilter(this);

  // Created stopped; Set_Job_Running starts it. An interval of 20 ms gives at most 50 ticks a
  // second.
  Timer_Do = new QTimer(this);
  Timer_Do->setInterval(20);
  connect(Timer_Do, &QTimer::timeout, this, &TForm_Main::Timer_Do_Timer);

  Build_Menu();
  Build_Control_Panel();
  Build_Filter_Panel();
  Build_Group_Panel();
  Build_Table_Panel();
  Build_Stat_Panel();
  Set_Tab_Order();

  // The designed client area, 1016 x 711; the window opens maximized.
  resize(1016, 711 + menuBar()->sizeHint().height());
  Layout_Panels();

  Form_Create(config_path);
  // The call table, first in the Tab order, has the focus when the window opens.
  SG_Call->setFocus(Qt::OtherFocusReason);
}

TForm_Main::~TForm_Main() {
  // Set before the timer is stopped, so that a late Set_Job_Running(true) cannot start it again.
  Closing = true;
  Timer_Do->stop();
}

// ---------------------------------------------------------------- building

void TForm_Main::Build_Menu() {
  N1 = menuBar()->addMenu(QStringLiteral("&Файл"));
  N21 = N1->addAction(QStringLiteral("&Отчет"));
  N22 = N1->addAction(QStringLiteral("&Экспорт в CSV..."));
  N20 = N1->addAction(QStringLiteral("&Выход"));
  connect(N21, &QAction::triggered, this, &TForm_Main::N21Click);
  connect(N22, &QAction::triggered, this, &TForm_Main::N22Click);
  connect(N20, &QAction::triggered, this, &TForm_Main::N20Click);
  N30 = menuBar()->addMenu(QStringLiteral("&Анализ"));
  N31 = N30->addAction(QStringLiteral("&Нагрузка..."));
  connect(N31, &QAction::triggered, this, &TForm_Main::N31Click);
}

Click_Panel* TForm_Main::New_Panel(Click_Label*& title, const QString& text, bool bold, int height) {
  auto* panel = new Click_Panel(Client);
  panel->resize(1016, height);
  // The title must be the first Click_Label created on the panel. Layout_Panels finds it as the
  // first direct child of that type and stretches it across the panel, and New_Label makes labels
  // of the same type.
  title = new Click_Label(text, panel);
  title->setFont(Sans_Font(bold));
  title->setAutoFillBackground(true);
  QPalette pal = title->palette();
  pal.setColor(QPalette::Window, Title_Blue);
  pal.setColor(QPalette::WindowText, Qt::black);
  title->setPalette(pal);
  title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  title->setGeometry(1, 1, 1014, 16);
  return panel;
}

// The width is a minimum: a text that needs more room, for example in a substitute font, widens
// the label instead of being cut off.
Click_Label* TForm_Main::New_Label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* label = new Click_Label(text, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
  return label;
}

QCheckBox* TForm_Main::New_Check(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* box = new QCheckBox(text, parent);
  box->setGeometry(left, top, width, height);
  return box;
}

QComboBox* TForm_Main::New_List(QWidget* parent, const Filter_Panel::List_Items& items, int left, int top, int width,
                                int height) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setFont(Mono_Font());
  for (const QString& item : items) list->addItem(item);
  list->setCurrentIndex(0);
  list->setGeometry(left, top, width, height);
  return list;
}

Masked_Edit* TForm_Main::New_Edit(QWidget* parent, const QString& mask, int left, int top, int width, int height) {
  auto* edit = new Masked_Edit(mask, parent);
  edit->setFont(Mono_Font());
  edit->setGeometry(left, top, width, height);
  return edit;
}

// The buttons share one row and one size, and only left differs. The callers step it by 96, which
// leaves 1 pixel between buttons 95 wide.
Speed_Button* TForm_Main::New_Button(QWidget* parent, const QString& text, const QString& hint, int left) {
  auto* button = new Speed_Button(parent);
  button->setText(text);
  button->setToolTip(hint);
  button->setGeometry(left, 19, 95, 25);
  return button;
}

void TForm_Main::Build_Control_Panel() {
  P_Control = New_Panel(L_Control, QStringLiteral("Информация о звонках"), false, 46);
  Label4 = New_Label(P_Control, QStringLiteral("показать период"), 8, 24, 86, 13);
  Label7 = New_Label(P_Control, QStringLiteral("с"), 106, 24, 6, 13);
  DTP_Start = new Date_Picker(P_Control);
  DTP_Start->setFont(Mono_Font());
  DTP_Start->setGeometry(120, 20, 97, 22);
  Label1 = New_Label(P_Control, QStringLiteral("по"), 222, 24, 12, 13);
  DTP_End = new Date_Picker(P_Control);
  DTP_End->setFont(Mono_Font());
  DTP_End->setGeometry(240, 20, 97, 22);

  SB_Update = New_Button(P_Control, QStringLiteral("Обновить"), QStringLiteral("Обновление данных тарификации"), 480);
  SB_Update->setIcon(Button_Icon(Button_Picture::Update));
  SB_Filter = New_Button(P_Control, QStringLiteral("Фильтр"),
                         QStringLiteral("Обновление данных тарификации с учетом фильтра"), 576);
  SB_Filter->setIcon(Button_Icon(Button_Picture::Filter));
  SB_Sort = New_Button(P_Control, QStringLiteral("Сортировать"),
                       QStringLiteral("Сортировка данных тарификации по возрастанию"), 672);
  SB_Sort->setIcon(Button_Icon(Button_Picture::Sort));
  SB_Stop = New_Button(P_Control, QStringLiteral("Остановить"), QStringLiteral("Остановить процесс"), 768);
  SB_Stop->setIcon(Button_Icon(Button_Picture::Stop));
  // No job runs yet. Set_Job_Running later keeps this button enabled exactly when the three job
  // buttons are disabled.
  SB_Stop->setEnabled(false);

  PB_Do = new QProgressBar(P_Control);
  PB_Do->setGeometry(864, 24, 145, 17);
  PB_Do->setRange(0, 100);
  PB_Do->setValue(0);
  PB_Do->setTextVisible(false);
  PB_Do->setFocusPolicy(Qt::NoFocus);

  connect(L_Control, &Click_Label::Click, this, &TForm_Main::L_Control_Click);
  connect(P_Control, &Click_Panel::Click, this, &TForm_Main::P_Control_Click);
  connect(SB_Update, &QPushButton::clicked, this, &TForm_Main::SB_Update_Click);
  connect(SB_Filter, &QPushButton::clicked, this, &TForm_Main::SB_Filter_Click);
  connect(SB_Sort, &QPushButton::clicked, this, &TForm_Main::SB_Sort_Click);
  connect(SB_Stop, &QPushButton::clicked, this, &TForm_Main::SB_Stop_Click);
}

// No handler is connected to changes of these fields, so editing them does nothing by itself.
// Their contents take effect when the core next calls Filter_Values.
void TForm_Main::Build_Filter_Panel() {
  P_Filter = New_Panel(L_Filter, QStringLiteral("Фильтр"), true, 166);
  QWidget* p = P_Filter;
  CB_F_Module = New_Check(p, QStringLiteral("модуль"), 8, 22, 129, 17);
  ME_F_Module = New_Edit(p, Filter_Panel::Module_Mask(), 144, 20, 25, 22);
  CB_F_State = New_Check(p, QStringLiteral("состояние"), 8, 46, 129, 17);
  CB_F_Do = New_List(p, Filter_Panel::State_Items(), 144, 44, 49, 22);
  CB_F_Do->setToolTip(QStringLiteral("Тип исходящего комплекта"));
  CB_F_Out = New_Check(p, QStringLiteral("вызывающий"), 8, 70, 129, 17);
  CB_F_TypeOut = New_List(p, Filter_Panel::Calling_Type_Items(), 144, 68, 49, 22);
  CB_F_TypeOut->setToolTip(QStringLiteral("Тип вызывающего комплекта"));
  ME_F_LineOut = New_Edit(p, Filter_Panel::Line_Mask(), 192, 68, 38, 22);
  ME_F_LineOut->setToolTip(QStringLiteral("Линейный номер вызывающего комплекта"));
  ME_F_ListOut = New_Edit(p, Filter_Panel::Calling_List_Mask(), 232, 68, 69, 22);
  ME_F_ListOut->setToolTip(QStringLiteral("Списочный номер вызывающего комплекта"));
  CB_F_In = New_Check(p, QStringLiteral("вызываемый"), 8, 94, 129, 17);
  CB_F_TypeIn = New_List(p, Filter_Panel::Called_Type_Items(), 144, 93, 49, 22);
  CB_F_TypeIn->setToolTip(QStringLiteral("Тип вызываемого комплекта"));
  ME_F_LineIn = New_Edit(p, Filter_Panel::Line_Mask(), 192, 92, 38, 22);
  ME_F_LineIn->setToolTip(QStringLiteral("Линейный номер вызываемого комплекта"));
  ME_F_ListIn = New_Edit(p, Filter_Panel::Called_List_Mask(), 232, 92, 197, 22);
  ME_F_ListIn->setToolTip(QStringLiteral("Списочный номер вызываемого комплекта"));
  CB_F_Time = New_Check(p, QStringLiteral("время звонка"), 8, 118, 129, 17);
  Label9 = New_Label(p, QStringLiteral("с"), 144, 120, 6, 13);
  ME_F_BTime = New_Edit(p, Filter_Panel::Time_Mask(), 160, 116, 65, 22);
  ME_F_BTime->Set_Edit_Text(Filter_Panel::Time_From_Start());
  ME_F_BTime->setToolTip(QStringLiteral("часы : минуты : секунды"));
  Label8 = New_Label(p, QStringLiteral("по"), 232, 120, 12, 13);
  ME_F_ETime = New_Edit(p, Filter_Panel::Time_Mask(), 248, 116, 65, 22);
  ME_F_ETime->Set_Edit_Text(Filter_Panel::Time_To_Start());
  ME_F_ETime->setToolTip(QStringLiteral("часы : минуты : секунды"));
  CB_F_Talk = New_Check(p, QStringLiteral("продолжительность"), 8, 142, 129, 17);
  Label11 = New_Label(p, QStringLiteral("от"), 144, 143, 11, 13);
  ME_F_BTalk = New_Edit(p, Filter_Panel::Talk_Mask(), 160, 140, 89, 22);
  ME_F_BTalk->Set_Edit_Text(Filter_Panel::Talk_From_Start());
  ME_F_BTalk->setToolTip(QStringLiteral("сутки : часы : минуты : секунды"));
  Label12 = New_Label(p, QStringLiteral("до"), 259, 143, 12, 13);
  ME_F_ETalk = New_Edit(p, Filter_Panel::Talk_Mask(), 276, 140, 89, 22);
  ME_F_ETalk->Set_Edit_Text(Filter_Panel::Talk_To_Start());
  ME_F_ETalk->setToolTip(QStringLiteral("сутки : часы : минуты : секунды"));

  connect(L_Filter, &Click_Label::Click, this, &TForm_Main::L_Filter_Click);
  connect(L_Filter, &Click_Label::Dbl_Click, this, &TForm_Main::L_Filter_DblClick);
  connect(P_Filter, &Click_Panel::Click, this, &TForm_Main::P_Filter_Click);
}

void TForm_Main::Build_Group_Panel() {
  P_Group = New_Panel(L_Group, QStringLiteral("Группировка и сортировка"), true, 55);
  QWidget* p = P_Group;
  CB_G_Index = New_Check(p, QStringLiteral("по порядку"), 8, 19, 81, 17);
  CB_G_Module = New_Check(p, QStringLiteral("модуль"), 96, 19, 65, 17);
  CB_G_Type = New_Check(p, QStringLiteral("тип"), 168, 19, 49, 17);
  CB_G_Do = New_Check(p, QStringLiteral("состояние"), 216, 19, 81, 17);
  CB_G_Break = New_Check(p, QStringLiteral("отбой"), 296, 19, 57, 17);
  CB_G_DataT = New_Check(p, QStringLiteral("дата соединения"), 8, 35, 113, 17);
  CB_G_TimeT = New_Check(p, QStringLiteral("время соединения"), 128, 35, 121, 17);
  CB_G_LineO = New_Check(p, QStringLiteral("№ лин. вызывающего"), 256, 35, 145, 17);
  CB_G_LineI = New_Check(p, QStringLiteral("№ лин. вызываемого"), 408, 35, 137, 17);
  // The index is the position in the 16 flags that Group_Checks returns, not the order on the
  // panel. Positions 5 to 7, 10, 12, 13 and 15 have no box; a null entry there is reported as not
  // checked.
  Group_Boxes[0] = CB_G_Index;
  Group_Boxes[1] = CB_G_Module;
  Group_Boxes[2] = CB_G_Type;
  Group_Boxes[3] = CB_G_Do;
  Group_Boxes[4] = CB_G_Break;
  Group_Boxes[8] = CB_G_DataT;
  Group_Boxes[9] = CB_G_TimeT;
  Group_Boxes[11] = CB_G_LineO;
  Group_Boxes[14] = CB_G_LineI;

  connect(L_Group, &Click_Label::Click, this, &TForm_Main::L_Group_Click);
  connect(L_Group, &Click_Label::Dbl_Click, this, &TForm_Main::L_Group_DblClick);
  connect(P_Group, &Click_Panel::Click, this, &TForm_Main::P_Group_Click);
}

void TForm_Main::Build_Table_Panel() {
  P_Table = New_Panel(L_Table, QStringLiteral("Состоявшиеся звонки"), false, 344);
  SG_Call = new Call_Grid(P_Table);
  SG_Call->setFont(Mono_Font());
  SG_Call->setGeometry(1, 17, 1014, 326);
  // The model is a child of the window, not of the panel, and the grid does not know it until
  // Form_Create passes it on.
  Table_Model = new Call_Table_Model(this);
  connect(L_Table, &Click_Label::Click, this, &TForm_Main::L_Table_Click);
  connect(L_Table, &Click_Label::Dbl_Click, this, &TForm_Main::L_Table_DblClick);
}

void TForm_Main::Build_Stat_Panel() {
  P_Stat = New_Panel(L_Stat, QStringLiteral("Статистика состоявшихся разговоров"), true, 100);
  QWidget* p = P_Stat;
  // The width follows the text, while the height is fixed at 13 so that the rows, 16 pixels apart,
  // do not overlap.
  auto caption = [&](const QString& text, int left, int top) {
    Click_Label* label = New_Label(p, text, left, top, 0, 13);
    label->adjustSize();
    label->resize(label->width(), 13);
  };
  auto value = [&](int left, int top) {
    auto* label = new QLabel(QStringLiteral("0"), p);
    label->setFont(Sans_Font(true));
    label->move(left, top);
    label->adjustSize();
    label->resize(label->width(), 13);
    return label;
  };
  caption(QStringLiteral("внутренних звонков"), 8, 19);
  L_Inner = value(120, 19);
  caption(QStringLiteral("продолжительность"), 184, 19);
  L_Inner_T = value(295, 19);
  caption(QStringLiteral("обработано файлов"), 429, 19);
  L_File_Count = value(541, 19);
  caption(QStringLiteral("исходящих звонков"), 8, 35);
  L_Out = value(120, 35);
  caption(QStringLiteral("продолжительность"), 184, 35);
  L_Out_T = value(295, 35);
  caption(QStringLiteral("обработано записей"), 429, 35);
  L_Str_Read = value(541, 35);
  caption(QStringLiteral("входящих звонков"), 8, 51);
  L_In = value(120, 51);
  caption(QStringLiteral("продолжительность"), 184, 51);
  L_In_T = value(295, 51);
  caption(QStringLiteral("транзитных звонков"), 8, 67);
  L_Outer = value(120, 67);
  caption(QStringLiteral("продолжительность"), 184, 67);
  L_Outer_T = value(295, 67);
  caption(QStringLiteral("найдено записей"), 8, 83);
  L_Str_Find = value(120, 83);
  caption(QStringLiteral("продолжительность"), 184, 83);
  L_Str_Find_T = value(295, 83);
  // The lowered line between the four type rows and the total row: the bottom edge
  // of a 345 x 9 area at 8, 75.
  Bevel1 = new QFrame(p);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setLineWidth(1);
  Bevel1->setGeometry(8, 82, 345, 2);
  // The line covers y = 82 and 83, and the total row begins at 83, so the line is put behind the
  // labels.
  Bevel1->lower();

  // The order must match that of Stat_Captions, because Show_Stats pairs captions and labels by
  // index alone.
  Stat_Labels = {L_File_Count, L_Str_Read,   L_Str_Find, L_Inner, L_In,    L_Out,
                 L_Outer,      L_Str_Find_T, L_Inner_T,  L_In_T,  L_Out_T, L_Outer_T};
  connect(L_Stat, &Click_Label::Dbl_Click, this, &TForm_Main::L_Stat_DblClick);
}

void TForm_Main::Set_Tab_Order() {
  QWidget* order[] = {SG_Call,      CB_F_Module,  ME_F_Module,  CB_F_State, CB_F_Do,     CB_F_Out,
                      CB_F_TypeOut, ME_F_LineOut, ME_F_ListOut, CB_F_In,    CB_F_TypeIn, ME_F_LineIn,
                      ME_F_ListIn,  CB_F_Time,    ME_F_BTime,   ME_F_ETime, CB_F_Talk,   ME_F_BTalk,
                      ME_F_ETalk,   DTP_Start,    DTP_End,      CB_G_Index, CB_G_Module, CB_G_Type,
                      CB_G_Do,      CB_G_Break,   CB_G_DataT,   CB_G_TimeT, CB_G_LineO,  CB_G_LineI};
  // setTabOrder puts its second widget right after its first, so the chain is linked from front to
  // back. The last link leads to the table again and makes it a ring. The job buttons are not in
  // this list.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  setTabOrder(order[std::size(order) - 1], order[0]);
}

// ---------------------------------------------------------------- start and layout

void TForm_Main::Form_Create(const std::string& config_path) {
  // Job idle, settings read, statistics reset and shown, sort flags cleared.
  Core.Start(config_path);
  Core.Set_Tick_Budget(Window_Tick_Budget);
  // The directory comes from the settings, so the title can be completed only after Core.Start has
  // read them.
  setWindowTitle(Base_Title() + QStringLiteral("   ") + From_1251(Core.Tariff_Dir()));
  DTP_Start->Set_Date_Time(QDateTime::currentDateTime());
  DTP_End->Set_Date_Time(QDateTime::currentDateTime());
  Table_Model->Table_Setup();
  SG_Call->Set_Table(Table_Model);
}

// The three upper panels are stacked from the top, the statistics stay at the bottom, and the
// table gets what is left. At the designed height of 711 the upper panels take 46 + 166 + 55 =
// 267, the statistics begin at 611, and the table is 344 high. When nothing is left its height is
// 0.
void TForm_Main::Layout_Panels() {
  const int width = Client->width();
  const int height = Client->height();
  int top = 0;
  for (Click_Panel* panel : {P_Control, P_Filter, P_Group}) {
    panel->setGeometry(0, top, width, panel->height());
    top += panel->height();
  }
  const int stat_top = height - P_Stat->height();
  P_Stat->setGeometry(0, stat_top, width, P_Stat->height());
  P_Table->setGeometry(0, top, width, std::max(0, stat_top - top));
  for (Click_Panel* panel : {P_Control, P_Filter, P_Group, P_Table, P_Stat}) {
    panel->findChild<Click_Label*>(QString(), Qt::FindDirectChildrenOnly)
        ->setGeometry(1, 1, std::max(0, width - 2), 16);
  }
  SG_Call->setGeometry(1, 17, std::max(0, width - 2), std::max(0, P_Table->height() - 18));
}

void TForm_Main::Form_Resize() {
  Layout_Panels();
  // Keep room for at least the table panel's title strip: the client area cannot
  // become lower than that, and a table panel lower than 38 pixels shrinks the
  // client area down to it. The window's size is changed after this size change has
  // been handled, which runs this rule once more and changes nothing further.
  const int smallest = P_Table->y() + P_Stat->height() + Folded_Height;
  // With all panels unfolded this is 267 + 100 + 19 = 386. Folding a panel lowers the limit at the
  // next resize.
  Client->setMinimumHeight(smallest);
  const int room = Client->height() - P_Table->y() - P_Stat->height();
  // Many resize events can arrive before the queued call runs; the flag keeps it to one call at a
  // time.
  if (room < 38 && !Resize_Pending) {
    Resize_Pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          Resize_Pending = false;
          // A maximized or full-screen window has its size set by the system, so it is not shrunk.
          if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
          // Measured again because a panel may have been folded or the window resized since the
          // call was queued. A client 400 high with the limit at 386 has room 33, loses 14 pixels
          // and ends with room 19; the next run then subtracts 0.
          const int smallest_now = P_Table->y() + P_Stat->height() + Folded_Height;
          const int room_now = Client->height() - P_Table->y() - P_Stat->height();
          if (room_now < 38) resize(width(), height() - (Client->height() - smallest_now));
        },
        Qt::QueuedConnection);
  }
}

// Tag keeps the full height while the panel is folded. The filter panel goes from 166 to 19 and
// back, and the new layout gives the 147 freed pixels to the table. Tag is written before the
// resize, since afterwards the full height would be lost.
void TForm_Main::Panel_Fold(Click_Panel* panel) {
  if (panel->height() <= Folded_Height) {
    panel->resize(panel->width(), panel->Tag);
  } else {
    panel->Tag = panel->height();
    panel->resize(panel->width(), Folded_Height);
  }
  Layout_Panels();
}

bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
  // The central widget is watched, not the window, because the panels are placed by its size. The
  // event is still passed on, so the widget handles its own resize as usual.
  if (watched == Client && event->type() == QEvent::Resize) Form_Resize();
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- handlers

void TForm_Main::L_Control_Click() { DTP_Start->setFocus(Qt::MouseFocusReason); }
void TForm_Main::P_Control_Click() { DTP_Start->setFocus(Qt::MouseFocusReason); }
void TForm_Main::L_Filter_Click() { P_Filter->setFocus(Qt::MouseFocusReason); }

void TForm_Main::L_Filter_DblClick() {
  Panel_Fold(P_Filter);
  CB_F_Out->setFocus(Qt::MouseFocusReason);
}

void TForm_Main::P_Filter_Click() { CB_F_Out->setFocus(Qt::MouseFocusReason); }
void TForm_Main::L_Group_Click() { P_Group->setFocus(Qt::MouseFocusReason); }

void TForm_Main::L_Group_DblClick() {
  Panel_Fold(P_Group);
  CB_G_Module->setFocus(Qt::MouseFocusReason);
}

void TForm_Main::P_Group_Click() { CB_G_Module->setFocus(Qt::MouseFocusReason); }
void TForm_Main::L_Table_Click() { SG_Call->setFocus(Qt::MouseFocusReason); }
void TForm_Main::L_Table_DblClick() { SG_Call->setFocus(Qt::MouseFocusReason); }
void TForm_Main::L_Stat_DblClick() { Panel_Fold(P_Stat); }

// Starting a job frees the records of the last one and stopping it fills the table:
// both can take long with many records, so they run under the wait cursor.
void TForm_Main::SB_Update_Click() {
  // One job at a time: a call that arrives while another job runs is dropped, whatever the state
  // of the button.
  if (Core.Job_State() != jsIdle) return;
  Wait_Cursor wait;
  // -1 means that no tick of this job has been timed yet, which makes Timer_Do_Timer show the wait
  // cursor for the first reading tick.
  Last_Work_Ms = -1;
  Core.Job_Start(jsUpdate);
}
void TForm_Main::SB_Filter_Click() {
  if (Core.Job_State() != jsIdle) return;
  Wait_Cursor wait;
  Last_Work_Ms = -1;
  Core.Job_Start(jsFilter);
}
void TForm_Main::SB_Sort_Click() {
  if (Core.Job_State() != jsIdle) return;
  Wait_Cursor wait;
  Last_Work_Ms = -1;
  Core.Job_Start(jsSort);
}
void TForm_Main::SB_Stop_Click() {
  if (Core.Job_State() == jsIdle) return;
  Wait_Cursor wait;
  Core.Job_Finish();
}

bool TForm_Main::Tick_Does_Work() const {
  // A sort job's ticks only show the worker's progress; reading days is the work.
  return Core.Job_State() == jsUpdate || Core.Job_State() == jsFilter;
}

void TForm_Main::Timer_Do_Timer() {
  if (Closing) return;
  // The box runs its own event loop, in which this timer goes on firing. Such a nested tick goes
  // to the core without a cursor or timing, so the box keeps its normal cursor and Last_Work_Ms is
  // left to the outer tick.
  if (Core.In_Tick()) {  // a tick due while a message box of a tick is open
    Core.Job_Tick();
    return;
  }
  // A tick that reads a day file or sorts by a key runs under the wait cursor when it
  // is the first such tick of the job or the last one took long (a large day file,
  // many records to sort); quick ticks do not flash it fifty times a second, and
  // the window stays usable between ticks.
  const bool work = Tick_Does_Work();
  // The work flag is read before Job_Tick, because the tick may end the job and change the state.
  // The optional lets the cursor last until the method returns when it is needed, and not be
  // created at all when it is not.
  std::optional<Wait_Cursor> wait;
  if (work && (Last_Work_Ms < 0 || Last_Work_Ms >= Slow_Tick_Ms)) wait.emplace();
  QElapsedTimer clock;
  clock.start();
  Core.Job_Tick();
  // Capped at 1073741824 ms so that the 64-bit time fits an int. The time a message box stood open
  // during the tick counts too, so the next tick may run under the wait cursor.
  if (work) Last_Work_Ms = static_cast<int>(std::min<qint64>(clock.elapsed(), 1 << 30));
}

void TForm_Main::N21Click() {
  const Wait_Cursor wait;  // a month's report takes a moment to build
  const Report_Snapshot snapshot = Report_Take_Snapshot(Core, *this, Clock());
  // Created at the first report and used again for later ones; as a child of this window it is
  // deleted with it.
  if (!Form_Print) Form_Print = new TForm_Print(this);
  Call_Table_Rows rows(*Table_Model);
  Report_Build(snapshot, rows, *Form_Print);
}

void TForm_Main::N22Click() {
  if (!Export_Csv) Export_Csv = new Csv_Export(this);
  Export_Csv->Run(*Table_Model);
}

void TForm_Main::N20Click() { close(); }

// The traffic of the records in the table (while an update or filter job runs, of
// the records read so far) over the period in the pickers.
void TForm_Main::N31Click() {
  // One traffic window serves all calls, so choosing the command again refreshes it instead of
  // opening another.
  if (!Form_Traffic) Form_Traffic = new Traffic_Window(this);
  Form_Traffic->Open(Core, *Table_Model, DTP_Start->Value(), DTP_End->Value());
}

void TForm_Main::closeEvent(QCloseEvent* event) {
  // The program ends at once, also while a job runs or a message box of a tick is
  // open: no further tick starts, the open box returns, and the application's event
  // loops end once the tick that showed it has returned.
  Closing = true;
  Timer_Do->stop();
  // done() ends the exec() in Message_Box, which then clears Active_Box and lets the waiting tick
  // return.
  if (Active_Box) Active_Box->done(QMessageBox::Ok);
  event->accept();
  QMainWindow::closeEvent(event);
  // With Quit_On_Close off, closing the window leaves the application's event loop running.
  if (Quit_On_Close) QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- Core_View

double TForm_Main::Period_Start() { return DTP_Start->Value(); }
double TForm_Main::Period_End() { return DTP_End->Value(); }

void TForm_Main::Show_Progress(int min, int max, int position) {
  PB_Do->setRange(min, max);
  PB_Do->setValue(position);  // the core keeps it within the range
}

// The buttons and the timer change together, so ticks come only while a job can be stopped. During
// closing a start request still sets the buttons but leaves the timer stopped.
void TForm_Main::Set_Job_Running(bool running) {
  SB_Update->setEnabled(!running);
  SB_Filter->setEnabled(!running);
  SB_Sort->setEnabled(!running);
  SB_Stop->setEnabled(running);
  if (running && !Closing) {
    Timer_Do->start();
  } else {
    Timer_Do->stop();
  }
}

void TForm_Main::Show_Stats(const Stat_Captions& captions) {
  for (size_t i = 0; i < captions.size(); ++i) {
    QLabel* label = Stat_Labels[i];
    // A caption without a label is skipped. The others are resized to their new text, as a label
    // made for "0" would cut off a longer number.
    if (!label) continue;
    label->setText(From_1251(captions[i]));
    label->adjustSize();
    label->resize(label->width(), 13);
  }
}

void TForm_Main::Table_Reset() { Table_Model->Table_Reset(); }
void TForm_Main::Table_Fill(const Call_List& list) {
  Wait_Cursor wait;  // one row per record: long with many records
  Table_Model->Table_Fill(list);
}
void TForm_Main::Table_Fill_Rows(const Call_List&, std::vector<const Record_Slot*> rows) {
  Wait_Cursor wait;
  Table_Model->Table_Fill_Rows(std::move(rows));
}

// Copies every field whether or not its check box is set; the check boxes travel as separate
// flags. Texts are converted to code page 1251, and the two type lists are passed both as index
// and as text.
Filter_Settings TForm_Main::Filter_Values() {
  Filter_Settings f;
  f.CB_F_Module = CB_F_Module->isChecked();
  f.ME_F_Module = To_1251(ME_F_Module->Edit_Text());
  f.CB_F_State = CB_F_State->isChecked();
  f.CB_F_Do = To_1251(CB_F_Do->currentText());
  f.CB_F_Out = CB_F_Out->isChecked();
  f.CB_F_TypeOut_Index = CB_F_TypeOut->currentIndex();
  f.CB_F_TypeOut = To_1251(CB_F_TypeOut->currentText());
  f.ME_F_LineOut = To_1251(ME_F_LineOut->Edit_Text());
  f.ME_F_ListOut = To_1251(ME_F_ListOut->Edit_Text());
  f.CB_F_In = CB_F_In->isChecked();
  f.CB_F_TypeIn_Index = CB_F_TypeIn->currentIndex();
  f.CB_F_TypeIn = To_1251(CB_F_TypeIn->currentText());
  f.ME_F_LineIn = To_1251(ME_F_LineIn->Edit_Text());
  f.ME_F_ListIn = To_1251(ME_F_ListIn->Edit_Text());
  f.CB_F_Time = CB_F_Time->isChecked();
  f.ME_F_BTime = To_1251(ME_F_BTime->Edit_Text());
  f.ME_F_ETime = To_1251(ME_F_ETime->Edit_Text());
  f.CB_F_Talk = CB_F_Talk->isChecked();
  f.ME_F_BTalk = To_1251(ME_F_BTalk->Edit_Text());
  f.ME_F_ETalk = To_1251(ME_F_ETalk->Edit_Text());
  return f;
}

std::array<bool, 16> TForm_Main::Group_Checks() {
  std::array<bool, 16> checks{};
  // The null test comes first, so a position without a box gives false and is never dereferenced.
  for (size_t c = 0; c < checks.size(); ++c) checks[c] = Group_Boxes[c] && Group_Boxes[c]->isChecked();
  return checks;
}

// exec() runs an event loop, so timer ticks and even closeEvent can occur before it returns.
// Active_Box lets closeEvent end the box, and it is cleared right after exec() because the box
// lives on this stack frame. Once Closing is set, messages are dropped.
void TForm_Main::Message_Box(const std::string& text) {
  if (Closing) return;
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), From_1251(text), QMessageBox::Ok, this);
  // A box of a long tick waits for the operator under the normal cursor.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  // Override cursors form a stack: the arrow covers the wait cursor and is taken off afterwards.
  // The saved flag keeps the push and the pop in balance.
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  Active_Box = &box;
  box.exec();
  Active_Box = nullptr;
  if (waiting) QApplication::restoreOverrideCursor();
}

void TForm_Main::Set_Client_Size(int width, int height) {
  // Adds what the window needs around the client area. If the window is 733 high and the client
  // 711, asking for 600 resizes the window to 622.
  resize(width + (this->width() - Client->width()), height + (this->height() - Client->height()));
}
