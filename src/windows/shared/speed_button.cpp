#include "windows/shared/speed_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

Speed_Button::Speed_Button(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoDefault(false);
  setIconSize(QSize(20, 20));
}

QSize Speed_Button::sizeHint() const { return QSize(95, 25); }

void Speed_Button::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  p.drawControl(QStyle::CE_PushButtonBevel, option);

  // Picture at the left edge inside the border (margin 0), caption right after it
  // (spacing 0); both centred vertically, shifted by one pixel while pressed.
  const int shift = isDown() ? 1 : 0;
  const int frame = 2;
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatio(), mode);
  const int picture_y = (height() - iconSize().height()) / 2 + shift;
  p.drawPixmap(frame + shift, picture_y, picture);
  const QRect text_rect(frame + iconSize().width() + shift, shift, width() - frame - iconSize().width(), height());
  p.drawItemText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(), QPalette::ButtonText);
}
