#pragma once
// The program's icons and bitmaps by resource id. They are drawn here, in the program's own look;
// an id the program does not know gives a null icon, which draws nothing.

#include <QIcon>
#include <QPixmap>

// The icon size of buttons.
inline constexpr int kButtonIconSize = 32;

QIcon LoadIconResource(int id);
// The icon of the id in one size only, for a widget that paints it in that size; null for an
// unknown id.
QPixmap LoadIconPixmap(int id, int size);
// Whether LoadIconResource gives an icon for the id, without drawing it.
bool IsIconResource(int id);
// Null for an unknown id.
QPixmap LoadBitmapResource(int id);

// Row images of the lists follow the setting Params\Height: 1 gives 24 pixels, 2 gives 32,
// anything else 16.
int RowIconSize(int heightSetting);
