// DialogFrame: the window frame of the dialogs that keep their position and size: a caption
// with the system menu and Close, and no minimise or maximise button under any window manager.
#pragma once

#include <Qt>

namespace DialogFrame {

// Qt::Dialog with the caption, the system menu and Close only, and extra (stays on top, fixed
// size). Qt::CustomizeWindowHint makes the window manager draw just these: without it, X11
// window managers offer every button.
Qt::WindowFlags KeptFlags(Qt::WindowFlags extra = {});

} // namespace DialogFrame
