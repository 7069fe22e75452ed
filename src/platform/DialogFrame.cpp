// The frame of the dialogs that keep their position and size; see the header.
#include "DialogFrame.h"

namespace DialogFrame {

Qt::WindowFlags KeptFlags(Qt::WindowFlags extra)
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowCloseButtonHint | (extra & (Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint));
}

} // namespace DialogFrame
