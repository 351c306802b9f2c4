/*
 * Builds a panel inside the client area: a blue title strip along the top, and below it the
 * controls made by the New_* builders at the positions given. They are children of the panel, so
 * Qt deletes them with it, and folding hides them merely by making the panel too low to show them.
 * Tag carries the full height from a fold to the next unfold.
 */
#include "windows/shared/titled_panel.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <algorithm>

#include "windows/shared/masked_edit.h"
#include "windows/shared/window_fonts.h"

namespace {

const QColor Title_Blue(166, 202, 240);

}  // namespace

Titled_Panel::Titled_Panel(QWidget* client, const char* name, const char* title_name, const QString& text, bool bold,
                           int height)
    : Click_Panel(client) {
  setObjectName(QString::fromLatin1(name));
  resize(1016, height);
  Title_Strip = new Click_Label(text, this);
  Title_Strip->setObjectName(QString::fromLatin1(title_name));
  Title_Strip->setFont(Window_Font(bold));
  // Without this the Window colour set below would not be painted behind the text.
  Title_Strip->setAutoFillBackground(true);
  QPalette pal = Title_Strip->palette();
  pal.setColor(QPalette::Window, Title_Blue);
  pal.setColor(QPalette::WindowText, Qt::black);
  Title_Strip->setPalette(pal);
  Title_Strip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Title_Strip->setGeometry(1, 1, 1014, 16);
}

void Titled_Panel::Panel_Fold() {
  // The height itself tells the state: a panel 120 high stores 120 in Tag and shrinks to 19; the
  // next call finds 19 and restores 120.
  if (height() <= Folded_Height) {
    resize(width(), Tag);
  } else {
    // Taken before the resize, after which height() would already be the folded one.
    Tag = height();
    resize(width(), Folded_Height);
  }
  emit Folded();
}

// One pixel stays free on each side: width 1016 gives a strip of 1014, and a width below 2 gives 0
// instead of a negative one.
void Titled_Panel::Fit_Title(int width) { Title_Strip->setGeometry(1, 1, std::max(0, width - 2), 16); }

Click_Label* Titled_Panel::New_Label(const char* name, const QString& text, int left, int top, int width, int height) {
  auto* label = new Click_Label(text, this);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // width is a minimum here: a text that needs more room widens the label, which then reaches
  // further right than the caller asked.
  label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
  return label;
}

QCheckBox* Titled_Panel::New_Check(const char* name, const QString& text, int left, int top, int width, int height) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(left, top, width, height);
  return box;
}

QComboBox* Titled_Panel::New_List(const char* name, const Filter_Panel::List_Items& items, int left, int top, int width,
                                  int height) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::fromLatin1(name));
  list->setEditable(false);
  list->setFont(Mono_Font());
  for (const QString& item : items) list->addItem(item);
  list->setCurrentIndex(0);
  list->setGeometry(left, top, width, height);
  return list;
}

Masked_Edit* Titled_Panel::New_Edit(const char* name, const QString& mask, int left, int top, int width, int height) {
  auto* edit = new Masked_Edit(mask, this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFont(Mono_Font());
  edit->setGeometry(left, top, width, height);
  return edit;
}
