#include "windows/main/control_box.h"

#include <QDateTime>
#include <QProgressBar>

#include "windows/shared/date_picker.h"
#include "windows/shared/pictures.h"
#include "windows/shared/speed_button.h"
#include "windows/shared/window_fonts.h"

Control_Box::Control_Box(QWidget* client)
    : Titled_Panel(client, "P_Control", "L_Control", QStringLiteral("Информация о звонках"), false, 46) {
  Label4 = New_Label("Label4", QStringLiteral("показать период"), 8, 24, 86, 13);
  Label7 = New_Label("Label7", QStringLiteral("с"), 106, 24, 6, 13);
  DTP_Start = New_Picker("DTP_Start", 120);
  Label1 = New_Label("Label1", QStringLiteral("по"), 222, 24, 12, 13);
  DTP_End = New_Picker("DTP_End", 240);

  SB_Update = New_Button("SB_Update", QStringLiteral("Обновить"), QStringLiteral("Обновление данных тарификации"), 480);
  SB_Update->setIcon(Button_Icon(Button_Picture::Update));
  SB_Filter = New_Button("SB_Filter", QStringLiteral("Фильтр"),
                         QStringLiteral("Обновление данных тарификации с учетом фильтра"), 576);
  SB_Filter->setIcon(Button_Icon(Button_Picture::Filter));
  SB_Sort = New_Button("SB_Sort", QStringLiteral("Сортировать"),
                       QStringLiteral("Сортировка данных тарификации по возрастанию"), 672);
  SB_Sort->setIcon(Button_Icon(Button_Picture::Sort));
  SB_Stop = New_Button("SB_Stop", QStringLiteral("Остановить"), QStringLiteral("Остановить процесс"), 768);
  SB_Stop->setIcon(Button_Icon(Button_Picture::Stop));
  SB_Stop->setEnabled(false);

  PB_Do = new QProgressBar(this);
  PB_Do->setObjectName(QStringLiteral("PB_Do"));
  PB_Do->setGeometry(864, 24, 145, 17);
  PB_Do->setRange(0, 100);
  PB_Do->setValue(0);
  PB_Do->setTextVisible(false);
  PB_Do->setFocusPolicy(Qt::NoFocus);

  connect(Title(), &Click_Label::Click, this, &Control_Box::L_Control_Click);
  connect(this, &Click_Panel::Click, this, &Control_Box::P_Control_Click);
  connect(SB_Update, &QPushButton::clicked, this, &Control_Box::Update_Clicked);
  connect(SB_Filter, &QPushButton::clicked, this, &Control_Box::Filter_Clicked);
  connect(SB_Sort, &QPushButton::clicked, this, &Control_Box::Sort_Clicked);
  connect(SB_Stop, &QPushButton::clicked, this, &Control_Box::Stop_Clicked);
}

Date_Picker* Control_Box::New_Picker(const char* name, int left) {
  auto* picker = new Date_Picker(this);
  picker->setObjectName(QString::fromLatin1(name));
  picker->setFont(Mono_Font());
  picker->setGeometry(left, 20, 97, 22);
  return picker;
}

Speed_Button* Control_Box::New_Button(const char* name, const QString& text, const QString& hint, int left) {
  auto* button = new Speed_Button(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(hint);
  button->setGeometry(left, 19, 95, 25);
  return button;
}

void Control_Box::Dates_Now() {
  DTP_Start->Set_Date_Time(QDateTime::currentDateTime());
  DTP_End->Set_Date_Time(QDateTime::currentDateTime());
}

double Control_Box::Period_Start() const { return DTP_Start->Value(); }
double Control_Box::Period_End() const { return DTP_End->Value(); }

void Control_Box::Show_Progress(int min, int max, int position) {
  PB_Do->setRange(min, max);
  PB_Do->setValue(position);  // the core keeps it within the range
}

void Control_Box::Set_Job_Running(bool running) {
  SB_Update->setEnabled(!running);
  SB_Filter->setEnabled(!running);
  SB_Sort->setEnabled(!running);
  SB_Stop->setEnabled(running);
}

std::vector<QWidget*> Control_Box::Tab_Stops() const { return {DTP_Start, DTP_End}; }

void Control_Box::L_Control_Click() { DTP_Start->setFocus(Qt::MouseFocusReason); }
void Control_Box::P_Control_Click() { DTP_Start->setFocus(Qt::MouseFocusReason); }
