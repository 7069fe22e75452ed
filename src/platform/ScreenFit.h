// ScreenFit: every window and dialog of the programs fits the screen it opens on. A window whose
// minimum size or fixed size is larger than the room the screen has (a small screen, or a large
// scale factor) can be made as small as that room, and it opens inside it.
#pragma once

#include <QMargins>
#include <QRect>

class QObject;
class QWidget;

namespace ScreenFit {

// The room a window's own area may take on its screen: the screen's available area less the
// title bar and borders the window manager draws (as the window has them, or usual ones before
// it is shown).
QRect RoomFor(const QWidget *window);

// Caps the window's minimum size at the room (a fixed size larger than the room becomes a size
// the window can be made smaller from, down into the room), and shrinks the window, and moves
// it when it was placed, into the room. A window that fits is left as it is.
void Fit(QWidget *window);

// Fits every window and dialog of the application as it is shown. Installed once.
void Install();

} // namespace ScreenFit
