// The real main window of Matchdash in a process of its own, for the tests of its end from
// outside (signals): it opens a file, edits the shown match's label without saving, routes the
// program's end through the window as Matchdash's main routine does, and says on its standard
// output what happens:
//   "ready"                  the window is shown and the panel holds an unsaved edit
//   "modal: <class>"         a dialog opened (the unsaved-changes question is answered as told,
//                            or left open with "ask")
//   "running unsaved=<0|1>"  the answer to a line "state" on its standard input
// usage: md_endsignal <settings file> <program folder> <file in the list> yes|no|cancel|ask
#include "Application.h"
#include "DM.h"
#include "Glyphs.h"
#include "MdPaths.h"
#include "fError.h"
#include "fmChgOpts.h"
#include "fmMain.h"
#include "../common/EndSignalChild.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>

using endsignal::say;

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const QStringList args = Application::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: md_endsignal <settings file> <program folder> <file> yes|no|cancel|ask\n");
        return 2;
    }
    Glyphs::load();
    mdpaths::SetSettingsFile(args.at(1));
    mdpaths::SetProgramFolder(args.at(2));
    const QString answer = args.at(4);
    auto *w = new TfMain;
    auto *dm = new TDM;
    auto *viewer = new TfError(TErrorViewerProgram::Matchdash, w);
    app.routeEndThrough(w);
    w->show();
    const QList<QListWidgetItem *> found = w->LVFile->findItems(args.at(3), Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fprintf(stderr, "no %s in the list\n", qPrintable(args.at(3)));
        return 2;
    }
    w->LVFile->setCurrentItem(found.first());
    w->LVFileDblClick();
    if (w->TVTgr->topLevelItemCount() == 0) {
        std::fprintf(stderr, "%s not loaded\n", qPrintable(args.at(3)));
        return 2;
    }
    w->TVTgr->setCurrentItem(w->TVTgr->topLevelItem(0));
    w->EditLbl->setText(QStringLiteral("typed label"));

    const endsignal::Reporter reporter(
        [](QWidget *m) { return QString::fromLatin1(m->metaObject()->className()); },
        [answer](QWidget *m) {
            if (auto *d = qobject_cast<TfChgOpts *>(m); d && answer != QLatin1String("ask"))
                (answer == QLatin1String("yes") ? d->BtnYes : answer == QLatin1String("no") ? d->BtnNo : d->BtnCancel)->click();
        },
        [w] { return QStringLiteral("running unsaved=%1").arg(w->FMtchNotSaved ? 1 : 0); });
    say(w->FMtchNotSaved ? QStringLiteral("ready") : QStringLiteral("not edited"));
    const int code = app.exec();
    delete viewer;
    delete w;
    delete dm;
    return code;
}
