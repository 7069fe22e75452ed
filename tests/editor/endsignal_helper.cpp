// The real main window of Matchsmith in a process of its own, for the tests of its end from
// outside (signals): it opens a file, types into it, routes the program's end through the window
// as Matchsmith's main routine does, and says on its standard output what happens:
//   "ready"                 the window is shown and the tab modified
//   "modal: <title>"        a dialog opened (only without scripted answers)
//   "asked: <caption>|<text>" each question asked, when the program ends normally
//   "running modified=<0|1>" the answer to a line "state" on its standard input
//   "saving"                with "save": the window's own save of the tab has begun; its sync
//                           to the disk waits until the file <file>.go is there
// usage: ms_endsignal <settings file> <file> yes|no|cancel|ask|save
#include "Application.h"
#include "DM.h"
#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fMain.h"
#include "FileWriter.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include "../common/EndSignalChild.h"

#include <cstdio>
#include <memory>

using endsignal::say;

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Matchsmith"));
    const QStringList args = Application::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: ms_endsignal <settings file> <file> yes|no|cancel|ask|save\n");
        return 2;
    }
    const QString answer = args.at(3);
    std::unique_ptr<Dialogs::DialogScript> script;
    if (answer != QLatin1String("ask")) {
        script = std::make_unique<Dialogs::DialogScript>();
        script->answer(answer == QLatin1String("yes") || answer == QLatin1String("save") ? Dialogs::Answer::Yes
                       : answer == QLatin1String("no") ? Dialogs::Answer::No
                                                       : Dialogs::Answer::Cancel);
    }
    TDM dm(&app);
    TfMain window(args.at(1), {QStringLiteral("Matchsmith")});
    app.routeEndThrough(&window);
    window.show();
    TfEdit *tab = window.OpenFile(args.at(2));
    if (!tab) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(2)));
        return 2;
    }
    tab->Memo1->insert(QStringLiteral("# typed\n"));
    tab->Memo1->setModified(true);

    const endsignal::Reporter reporter([](QWidget *m) { return m->windowTitle(); }, {},
                                       [tab] { return QStringLiteral("running modified=%1").arg(tab->Modified() ? 1 : 0); });
    if (answer == QLatin1String("save")) {
        const QString go = args.at(2) + QStringLiteral(".go");
        FileWriter::SetSyncHookForTests([go, said = false](int fd) mutable {
            if (!said) {
                said = true;
                say(QStringLiteral("saving"));
            }
            for (int i = 0; i < 2000 && !QFileInfo::exists(go); ++i)
                QThread::msleep(10);
            return ::fsync(fd);
        });
        QTimer::singleShot(0, &window, [&window] { window.actSaveExecute(); });
    }
    say(QStringLiteral("ready"));
    const int code = app.exec();
    if (script)
        for (const Dialogs::Question &q : script->questions())
            say(QStringLiteral("asked: %1|%2").arg(q.caption, q.text));
    return code;
}
