// The Tools menu's own commands: backup, file list copy, Espanso's commands and its log.
#include "fMain.h"

void TfMain::ConnectToolCommands()
{
}
