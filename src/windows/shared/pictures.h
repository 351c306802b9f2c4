#pragma once
// The pictures of the main window: the four speed-button pictures (20 x 20, a
// normal and a light-grey disabled drawing, each with a white outline on a
// transparent background) and the program's icon.
#include <QIcon>
#include <QImage>

enum class Button_Picture { Update, Filter, Sort, Stop };

// The drawing of one button picture; disabled gives the light-grey variant.
QImage Button_Image(Button_Picture picture, bool disabled);
// Both drawings as an icon: QIcon::Normal and QIcon::Disabled.
QIcon Button_Icon(Button_Picture picture);

// The program's icon at size x size pixels (designed at 32): a dark grey device
// with a clock face in a red square frame over its lower right corner.
QImage Program_Image(int size = 32);
QIcon Program_Icon();
