#include "windows/main/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

Find_Bar::Find_Bar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("P_Find"));
  setFrameStyle(QFrame::NoFrame);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 1, 2, 1);
  row->setSpacing(6);

  L_Find = new QLabel(QStringLiteral("Найти:"), this);
  L_Find->setObjectName(QStringLiteral("L_Find"));
  E_Find = new QLineEdit(this);
  E_Find->setObjectName(QStringLiteral("E_Find"));
  E_Find->setFixedWidth(220);
  L_Find_State = new QLabel(this);
  L_Find_State->setObjectName(QStringLiteral("L_Find_State"));
  SB_Find_Close = new QToolButton(this);
  SB_Find_Close->setObjectName(QStringLiteral("SB_Find_Close"));
  SB_Find_Close->setText(QStringLiteral("×"));
  SB_Find_Close->setToolTip(QStringLiteral("Закрыть"));
  SB_Find_Close->setAutoRaise(true);
  SB_Find_Close->setFocusPolicy(Qt::NoFocus);

  row->addWidget(L_Find);
  row->addWidget(E_Find);
  row->addWidget(L_Find_State, 1);
  row->addWidget(SB_Find_Close);

  E_Find->installEventFilter(this);
  connect(E_Find, &QLineEdit::textEdited, this, &Find_Bar::Text_Edited);
  connect(SB_Find_Close, &QToolButton::clicked, this, &Find_Bar::Close);
  hide();
}

void Find_Bar::Open() {
  show();
  raise();
  E_Find->setFocus(Qt::ShortcutFocusReason);
  E_Find->selectAll();
}

QString Find_Bar::Text() const { return E_Find->text(); }

void Find_Bar::Show_Found(bool found) { L_Find_State->setText(found ? QString() : QStringLiteral("Не найдено")); }

void Find_Bar::Close() {
  hide();
  emit Closed();
}

void Find_Bar::Text_Edited(const QString& text) {
  if (text.isEmpty()) {
    Show_Found(true);
    return;
  }
  emit Find_Wanted(text, true, true);
}

bool Find_Bar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == E_Find && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
      Close();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
      if (!E_Find->text().isEmpty()) emit Find_Wanted(E_Find->text(), mods == Qt::NoModifier, false);
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}
