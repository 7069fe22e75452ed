// The match builder, opened from the toolbar.
#include "fMain.h"

void TfMain::ConnectBuilderCommands()
{
}
