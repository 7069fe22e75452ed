// Matchsmith's writers on a full disk, through the real window and its
// commands: the error is shown, the old file keeps its bytes, and the tab
// keeps the text and its unsaved mark.
#include "Application.h"
#include "Dialogs.h"
#include "EditorTestEnv.h"
#include "../common/FullDisk.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fProps.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

// Builds a match file of a header line plus two lines per entry, so fileText(20) gives 41 lines;
// every row later compares the target's bytes against this text.
QByteArray fileText(int lines)
{
    QByteArray b("matches:\n");
    for (int i = 0; i < lines; ++i)
        b += "  - trigger: \":caf" + QByteArray::number(i) + "\"\n    replace: \"caf\xC3\xA9 " + QByteArray::number(i) + "\"\n";
    return b;
}

// Runs the command as a key press would: delivered by the event loop, so an
// error nobody caught ends in the application's error box.
void runQueued(QAction *a)
{
    // Queued, so the trigger runs from the event loop rather than inside this call; the second
    // processEvents pass gives anything the command itself posts a turn before the test goes on.
    QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// init gives each data row a fresh EditorTestEnv and cleanup drops it, so no ini or file written
// by one row is seen by the next.
class TestFullDisk : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        // This ini is what the window reads unless the row is a settings writer, which points the
        // window at a copy on the full disk instead.
        env->writeIni();
    }
    void cleanup()
    {
        env.reset();
    }

    void writerOnFullDisk_data()
    {
        // settings: written as the window closes; settings dialog, theme, word
        // wrap: written at once by the user's command.
        fulldisk::addRows({QStringLiteral("save"), QStringLiteral("save as"), QStringLiteral("converter"),
                           QStringLiteral("settings"), QStringLiteral("settings dialog"), QStringLiteral("theme"),
                           QStringLiteral("word wrap")});
    }
    void writerOnFullDisk()
    {
        FULLDISK_OPEN(disk);
        QFETCH(QString, writer);
        const QString target = disk.path(QStringLiteral("m.yml"));
        const QByteArray old = fileText(20);
        EditorTestEnv::writeFile(target, old);
        QString ini = env->ini();
        // The settings, settings dialog, theme and word wrap rows need the ini itself on the small
        // disk, so it is copied there; the other rows keep env's ini.
        const bool settings = writer.startsWith(QLatin1String("settings")) || writer == QLatin1String("theme")
                              || writer == QLatin1String("word wrap");
        if (settings) {
            ini = disk.path(QStringLiteral("Matchsmith.ini"));
            QFile::copy(env->ini(), ini);
        }
        auto w = std::make_unique<TfMain>(ini, QStringList{QStringLiteral("Matchsmith")});
        w->show();
        TfEdit *tab = nullptr;
        // Settings writers still open the target so a tab exists for the settings row; the
        // converter row opens none, leaving tab null, which is why the next steps check it.
        if (writer == QLatin1String("save") || settings)
            tab = w->OpenFile(target);
        else if (writer == QLatin1String("save as"))
            tab = w->actNewFileExecute();
        // 400 entries make the edited text far longer than the 20-entry file on disk, so saving it
        // must grow the file.
        const QString edited = QString::fromUtf8(fileText(400)) + QStringLiteral("# edited\n");
        if (tab)
            tab->Memo1->setText(edited);
        std::unique_ptr<TfProps> props;
        if (writer == QLatin1String("settings dialog")) {
            props = std::make_unique<TfProps>(w.get());
            props->show();
        }
        // Read before fill(), so the comparison at the end shows the failed writer left the ini
        // byte for byte as it was.
        const QByteArray oldIni = EditorTestEnv::readFile(ini);
        disk.fill();

        // Answers are queued in the order the dialogs are expected to appear; script.unexpected()
        // at the end must stay empty, so a dialog with no queued answer fails the row.
        DialogScript script;
        QString expected;
        if (writer == QLatin1String("save")) {
            script.answer(Answer::OK);
            runQueued(w->actSave);
            expected = QStringLiteral("Cannot write file");
        } else if (writer == QLatin1String("save as")) {
            script.path(disk.path(QStringLiteral("new.yml"))).answer(Answer::OK);
            runQueued(w->actSaveAs);
            expected = QStringLiteral("Cannot write file");
        } else if (writer == QLatin1String("converter")) {
            const QString src = env->path(QStringLiteral("atext.csv"));
            QVERIFY(QFile::copy(QStringLiteral(MS_FIXTURES_DIR "/converters/atext.csv"), src));
            // Five answers in order: an OK, the source and target paths for the two file dialogs,
            // a Yes, then the OK that closes the error.
            script.answer(Answer::OK).path(src).path(target).answer(Answer::Yes).answer(Answer::OK);
            runQueued(w->findChild<QAction *>(QStringLiteral("miCvAtx")));
            expected = QStringLiteral("Cannot create file");
        } else if (writer == QLatin1String("settings")) {
            // The unsaved tab is kept by the close question; the settings are
            // written as the window closes.
            tab->Memo1->setModified(false);
            script.answer(Answer::OK);
            w->close();
            expected = QStringLiteral("The settings could not be written to ") + QDir::toNativeSeparators(ini);
        } else {
            script.answer(Answer::OK);
            if (writer == QLatin1String("settings dialog"))
                props->findChild<QPushButton *>(QStringLiteral("BtnSaveGen"))->click();
            else if (writer == QLatin1String("theme"))
                w->findChild<QAction *>(QStringLiteral("iTheme1"))->trigger();
            else
                w->iWrapNo->trigger();
            // These writers run directly rather than queued, so exactly one question, the error,
            // is already recorded here.
            QCOMPARE(script.questions().size(), 1);
            expected = QStringLiteral("The settings could not be written to ") + QDir::toNativeSeparators(ini);
        }
        // Waits, because a queued command can show its error only after runQueued has returned.
        QTRY_VERIFY(!script.questions().isEmpty());
        const Dialogs::Question error = script.questions().constLast();
        QCOMPARE(error.kind, Dialogs::Kind::Error);
        QVERIFY2(error.text.contains(expected), qPrintable(error.text));
        QVERIFY2(error.text.contains(QStringLiteral("No space left on device")), qPrintable(error.text));
        QVERIFY(script.unexpected().isEmpty());

        // Both files are checked in every row, including rows that do not write them, so a writer
        // touching the wrong file also fails.
        QCOMPARE(EditorTestEnv::readFile(target), old);
        QCOMPARE(EditorTestEnv::readFile(ini), oldIni);
        // The failed save as must leave no new file behind, not even an empty or partial one.
        QVERIFY(!QFileInfo::exists(disk.path(QStringLiteral("new.yml"))));
        if (writer == QLatin1String("save") || writer == QLatin1String("save as")) {
            QCOMPARE(w->FrameCount(), 1);
            QCOMPARE(tab->Memo1->text(), edited);
            QVERIFY(tab->Modified());
            QVERIFY(w->PgCtrlEdit->tabText(w->PgCtrlEdit->indexOf(tab)).endsWith(QLatin1Char('*')));
            // After a failed save as the tab is still a new file with no name; after a failed save
            // it stays bound to the target.
            QCOMPARE(tab->IsNewFile(), writer == QLatin1String("save as"));
        }
    }

    // A theme chosen while the settings cannot be written is not lost: the
    // close writes it when it can, and names it among what was not kept
    // when it cannot.
    void choiceKeptAtClose_data() { fulldisk::addCloseRows(); }
    // The theme error comes first; then either room is made, so the close writes the ini with no
    // further dialog, or the disk stays full and the close shows a second error listing the keys
    // it could not keep.
    void choiceKeptAtClose()
    {
        FULLDISK_OPEN(disk);
        QFETCH(bool, fullAtClose);
        const QString ini = disk.path(QStringLiteral("Matchsmith.ini"));
        QVERIFY(QFile::copy(env->ini(), ini));
        auto w = std::make_unique<TfMain>(ini, QStringList{QStringLiteral("Matchsmith")});
        w->show();
        const QByteArray oldIni = EditorTestEnv::readFile(ini);
        disk.fill();
        DialogScript script;
        script.answer(Answer::OK);
        w->findChild<QAction *>(QStringLiteral("iTheme10"))->trigger(); // "Mica"
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(EditorTestEnv::readFile(ini), oldIni);
        if (!fullAtClose) {
            QVERIFY(disk.makeRoom());
        } else {
            // A second OK is queued only when the close is expected to show its own error.
            script.answer(Answer::OK);
        }
        QVERIFY(w->close());
        QVERIFY(script.unexpected().isEmpty());
        if (fullAtClose) {
            QCOMPARE(script.questions().size(), 2);
            const Dialogs::Question error = script.questions().constLast();
            QCOMPARE(error.kind, Dialogs::Kind::Error);
            QVERIFY2(error.text.contains(QStringLiteral("No space left on device")), qPrintable(error.text));
            QVERIFY2(error.text.contains(QStringLiteral("Not kept: ComponentProps/AppTheme")), qPrintable(error.text));
            QVERIFY2(error.text.contains(QStringLiteral("WindowState/")), qPrintable(error.text));
            QCOMPARE(EditorTestEnv::readFile(ini), oldIni);
        } else {
            QCOMPARE(script.questions().size(), 1);
            // The default of -1 tells a missing key apart from the written value 10.
            QCOMPARE(IniFile(ini).readInteger(QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), -1), 10);
            QVERIFY(EditorTestEnv::readFile(ini).contains("AppTheme=10"));
        }
        // Called as a static on IniFile, so the changes not kept on a full disk are held outside
        // this window; clearing them stops them reaching the next row.
        IniFile::clearPendingChangesForTests();
    }
};

int main(int argc, char **argv)
{
    // Created before qExec so the windows and dialogs in every test have an application object.
    Application app(argc, argv);
    TestFullDisk t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_fulldisk.moc"
