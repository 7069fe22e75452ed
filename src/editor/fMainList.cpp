// The left panel's List page: a list of the active folder's matches in a new editor tab.
#include "fMain.h"

void TfMain::BtnListClick()
{
}
