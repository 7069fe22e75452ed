// The Yaml button's tools on the current file.
#include "fMain.h"

void TfMain::ConnectYamlTools()
{
}
