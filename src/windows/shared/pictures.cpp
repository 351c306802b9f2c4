/*
 * Draws the button pictures and the program's icon with QPainter from coordinates in the code. A
 * button picture is made in three steps on a 20 by 20 image: smooth shapes, then alpha made all or
 * nothing, then a white outline round what is left. Button_Icon goes through them twice, in colour
 * and in grey. The program's picture skips the last two steps and keeps its soft edges; its shapes
 * stand on a 32-unit grid scaled to the size asked for.
 */
#include "windows/shared/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Disabled_Grey(192, 192, 192);

// Every transparent pixel that touches a drawn one (8 neighbours) becomes white.
void Add_White_Outline(QImage& image) {
  // Neighbours are read from this untouched copy: in image itself a pixel just turned white would
  // count as drawn, and the white would spread on.
  const QImage source = image.copy();
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (qAlpha(source.pixel(x, y)) >= 128) continue;
      bool touches = false;
      for (int dy = -1; dy <= 1 && !touches; ++dy) {
        for (int dx = -1; dx <= 1 && !touches; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          touches = qAlpha(source.pixel(nx, ny)) >= 128;
        }
      }
      if (touches) image.setPixel(x, y, qRgba(255, 255, 255, 255));
    }
  }
}

// Drawn shapes are made fully opaque or fully transparent, as in a picture whose
// background colour is transparent.
void Harden_Alpha(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // An edge pixel of alpha 110 or more takes its colour at full strength, one of 109 vanishes.
      image.setPixel(x, y, qAlpha(p) >= 110 ? qRgba(qRed(p), qGreen(p), qBlue(p), 255) : qRgba(0, 0, 0, 0));
    }
  }
}

// Green circular arrow: clockwise from the top, down the right side, along the
// bottom, ending in an upward arrow-head on the left.
void Draw_Arrow(QPainter& p, const QColor& colour) {
  p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  // Angles are in sixteenths of a degree, negative ones clockwise: from 90 (the top) by 262 to
  // -172, just below the leftmost point, where the head covers the arc's end.
  p.drawArc(QRectF(3.5, 3.5, 13, 13), 90 * 16, -262 * 16);
  QPainterPath head;
  head.moveTo(0.5, 12.0);
  head.lineTo(8.5, 12.0);
  head.lineTo(4.5, 6.0);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(head);
}

void Draw_Funnel(QPainter& p, const QColor& colour) {
  QPainterPath funnel;
  funnel.moveTo(5.5, 6.0);
  funnel.lineTo(14.5, 6.0);
  funnel.lineTo(11.0, 10.5);
  funnel.lineTo(11.0, 15.0);
  funnel.lineTo(9.0, 16.0);
  funnel.lineTo(9.0, 10.5);
  funnel.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(funnel);
}

void Draw_Letters(QPainter& p, const QColor& colour) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(QRectF(0, 0, 11, 12), Qt::AlignCenter, QStringLiteral("А"));
  p.drawText(QRectF(9, 8, 11, 12), Qt::AlignCenter, QStringLiteral("Я"));
}

// An open hand with the fingers up.
void Draw_Hand(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(5.5, 9.5, 9.5, 8.0), 2.5, 2.5);
  const double finger_x[4] = {5.6, 8.0, 10.4, 12.8};
  const double finger_top[4] = {5.0, 2.5, 2.5, 4.0};
  // Each finger's height is 11 less its top, so all end at y = 11, inside the palm that begins at
  // 9.5.
  for (int i = 0; i < 4; ++i)
    hand.addRoundedRect(QRectF(finger_x[i], finger_top[i], 2.0, 11.0 - finger_top[i]), 1.0, 1.0);
  // Without simplified() the default odd-even fill would leave holes where fingers and palm
  // overlap.
  p.drawPath(hand.simplified());
  // The thumb, leaning out to the left.
  p.save();
  // The origin moves to the thumb's root first, so that the rotation turns about it.
  p.translate(5.5, 14.0);
  p.rotate(-40);
  p.drawRoundedRect(QRectF(-1.0, -7.0, 2.2, 7.5), 1.0, 1.0);
  p.restore();
}

}  // namespace

QImage Button_Image(Button_Picture picture, bool disabled) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The painter lives only in this block: it must have finished before the pixels are changed
    // below.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor green = disabled ? Disabled_Grey : QColor(0, 160, 0);
    switch (picture) {
      case Button_Picture::Update:
        Draw_Arrow(p, green);
        break;
      case Button_Picture::Filter:
        Draw_Arrow(p, green);
        Draw_Funnel(p, disabled ? Disabled_Grey : QColor(0, 0, 224));
        break;
      case Button_Picture::Sort:
        Draw_Letters(p, disabled ? Disabled_Grey : QColor(200, 0, 200));
        break;
      case Button_Picture::Stop:
        Draw_Hand(p, disabled ? Disabled_Grey : QColor(224, 0, 0));
        break;
    }
  }
  // Hardening comes first: the outline takes alpha below 128 as empty and would paint white over
  // edge pixels of 110 to 127.
  Harden_Alpha(image);
  Add_White_Outline(image);
  return image;
}

QIcon Button_Icon(Button_Picture picture) {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(Button_Image(picture, false)), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(Button_Image(picture, true)), QIcon::Disabled);
  return icon;
}

QImage Program_Image(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size / 32.0, size / 32.0);
  // The device: a dark grey box with a lighter front, a slot and keys.
  p.setPen(QPen(QColor(32, 32, 32), 1));
  p.setBrush(QColor(80, 80, 84));
  p.drawRoundedRect(QRectF(1.5, 3.5, 24, 20), 2, 2);
  p.setBrush(QColor(120, 120, 126));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(4, 6, 19, 4));
  p.setBrush(QColor(200, 200, 200));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(4 + i * 4, 13, 2.5, 2));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(4 + i * 4, 17, 2.5, 2));
  // The red square frame over the lower right corner, with a clock face inside.
  p.setPen(QPen(QColor(220, 0, 0), 2.5));
  p.setBrush(QColor(255, 255, 255));
  // With half the pen's width, 1.25, on each side the frame spans 14 to 32, right up to the
  // picture's edge.
  p.drawRect(QRectF(15.25, 15.25, 15.5, 15.5));
  p.setPen(QPen(QColor(0, 0, 0), 1.2));
  p.setBrush(QColor(255, 255, 230));
  p.drawEllipse(QPointF(23, 23), 5.6, 5.6);
  p.setPen(QPen(QColor(0, 0, 0), 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(23, 23), QPointF(23, 19));
  p.drawLine(QPointF(23, 23), QPointF(26, 24.5));
  // Ended by hand, as p would otherwise still be active on image when it is returned.
  p.end();
  return image;
}

QIcon Program_Icon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(Program_Image(size)));
  return icon;
}
