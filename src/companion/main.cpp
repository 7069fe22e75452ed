// Matchdash: the companion of Matchsmith that edits Espanso matches one at a time.
#include "Application.h"
#include "DM.h"
#include "Glyphs.h"
#include "fError.h"
#include "fmMain.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    Glyphs::load();

    // The main window first: the data module does not exist while it is built.
    auto *fMain = new TfMain;
    auto *dm = new TDM;
    auto *viewer = new TfError(TErrorViewerProgram::Matchdash, fMain);
    // A signal or a logout ends the program through the window's close.
    app.routeEndThrough(fMain);
    fMain->show();
    const int result = app.exec();

    delete viewer;
    delete fMain;
    delete dm;
    return result;
}
