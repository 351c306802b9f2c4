// The main window's menu: "Файл", "Правка", "Задание" (the speed buttons' jobs with
// their keys) and "Анализ", each command an action named as in the window's design.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "windows/main/unit_main.h"

void TForm_Main::Add_Menu(const char* name, const QString& title, std::initializer_list<Menu_Item> items) {
  QMenu* menu = menuBar()->addMenu(title);
  menu->setObjectName(QString::fromLatin1(name));
  for (const Menu_Item& item : items) {
    QAction* action = menu->addAction(item.Text);
    action->setObjectName(QString::fromLatin1(item.Name));
    action->setShortcut(item.Keys);
    connect(action, &QAction::triggered, this, item.Handler);
  }
}

void TForm_Main::Build_Menu() {
  Add_Menu("N1", QStringLiteral("&Файл"),
           {{"N21", QStringLiteral("&Отчет"), &TForm_Main::N21Click},
            {"N22", QStringLiteral("&Экспорт в CSV..."), &TForm_Main::N22Click},
            {"N23", QStringLiteral("Экспорт в &Excel..."), &TForm_Main::N23Click},
            {"N24", QStringLiteral("&Папка с данными..."), &TForm_Main::N24Click},
            {"N20", QStringLiteral("&Выход"), &TForm_Main::N20Click}});
  Add_Menu("N40", QStringLiteral("&Правка"),
           {{"N41", QStringLiteral("&Найти..."), &TForm_Main::N41Click, QKeySequence(Qt::CTRL | Qt::Key_F)},
            {"N42", QStringLiteral("Найти &далее"), &TForm_Main::N42Click, QKeySequence(Qt::Key_F3)},
            {"N43", QStringLiteral("Найти &ранее"), &TForm_Main::N43Click, QKeySequence(Qt::SHIFT | Qt::Key_F3)}});
  // The jobs of the four speed buttons, with their keys; each command is enabled as
  // its button is. The stop key also stops (Escape only while a job runs, so that
  // it is left to the edits and the search bar otherwise).
  Add_Menu("N50", QStringLiteral("&Задание"),
           {{"N51", QStringLiteral("&Обновить"), &TForm_Main::SB_Update_Click, QKeySequence(Qt::Key_F5)},
            {"N52", QStringLiteral("&Фильтр"), &TForm_Main::SB_Filter_Click, QKeySequence(Qt::Key_F6)},
            {"N53", QStringLiteral("&Сортировать"), &TForm_Main::SB_Sort_Click, QKeySequence(Qt::Key_F7)},
            {"N54", QStringLiteral("О&становить"), &TForm_Main::SB_Stop_Click, QKeySequence(Qt::Key_Escape)}});
  findChild<QAction*>(QStringLiteral("N54"))->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Stop)});
  Show_Job_Keys(false);
  Add_Menu("N30", QStringLiteral("&Анализ"),
           {{"N31", QStringLiteral("&Нагрузка..."), &TForm_Main::N31Click},
            {"N32", QStringLiteral("&Стоимость звонков..."), &TForm_Main::N32Click},
            {"N33", QStringLiteral("&Подозрительные звонки..."), &TForm_Main::N33Click}});
}

void TForm_Main::Show_Job_Keys(bool running) {
  for (const char* name : {"N51", "N52", "N53"}) findChild<QAction*>(QString::fromLatin1(name))->setEnabled(!running);
  findChild<QAction*>(QStringLiteral("N54"))->setEnabled(running);
}
