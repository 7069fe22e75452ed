// Match skeletons and templates inserted into the current editor.
#include "fMain.h"

void TfMain::ConnectTemplateCommands()
{
}
