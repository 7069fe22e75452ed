// The Convert menu of the main window: each importer's boxes and dialogs, the
// result in a new tab or in a match file, the refusals, the options read from
// the settings file, and YAML that loads back to the texts of the export.
#include "EditorTestEnv.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "ReadableFile.h"
#include "YamlNode.h"
#include "fEdit.h"

#include "../common/SpecialFiles.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

using Dialogs::Answer;
using Dialogs::DialogScript;
using Dialogs::QuestionType;

namespace {

// Builds the path of a shared fixture by appending the name unchanged to the compile-time
// MS_FIXTURES_DIR plus "/converters/". The input() helper copies from here so that a test never
// changes the fixture itself.
QString fixture(const QString &name)
{
    return QStringLiteral(MS_FIXTURES_DIR "/converters/") + name;
}

// Ends every line with "\r\n", the last one included, because the converters write CRLF lines. For
// example {"a", "b"} gives "a\r\nb\r\n", and an empty list gives an empty string. Expected tab
// texts and file bytes are built from it and then compared whole.
QString crlfLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

// A match as YAML gives it back: trigger, replace and label ("-" when none).
QStringList loadedMatches(const TYamlDocument &doc)
{
    QStringList out;
    // "matches" is looked up only when the root exists and is a mapping. Otherwise the node is
    // null and an empty list comes back, so YAML that did not load fails the comparison instead of
    // being walked.
    TYamlNode *matches = doc.Root() && doc.Root()->IsMapping() ? doc.Root()->Value("matches") : nullptr;
    if (!matches || !matches->IsSequence())
        return out;
    for (int i = 0; i < matches->Count(); ++i) {
        TYamlNode *m = matches->Item(i);
        // Only the label is optional here; trigger and replace are read directly from every item
        // of the sequence.
        TYamlNode *label = m->Value("label");
        // One string per match, with the three parts joined by " | ". For example, trigger btw
        // with replace "by the way" and no label gives "btw | by the way | -".
        out << m->Value("trigger")->Text() + QStringLiteral(" | ") + m->Value("replace")->Text() + QStringLiteral(" | ")
                   + (label ? label->Text() : QStringLiteral("-"));
    }
    return out;
}

} // namespace

// Receives the URLs that QDesktopServices::openUrl hands to a registered scheme handler, so the
// help command can be checked without the system opening a page.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // URLs in the order they were handed over; helpOpensPage expects exactly one.
    QList<QUrl> Opened;
public slots:
    // Reached by name: setUrlHandler is given the string "open", so renaming this slot stops the
    // handler from being called.
    void open(const QUrl &url) { Opened << url; }
};

// Qt Test runs each private slot as a test function, and init() and cleanup() run around each one,
// so every test starts with a fresh EditorTestEnv and default settings.
class TestConvertMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;
    // Some tests move the process's current folder: openDialogFolder sets it, and saving a match
    // file leaves it at the work folder. cleanup() restores it so the next test does not start in
    // a folder that is about to be removed.
    QString savedCwd;

    // Looks up the action by its object name among all of the window's children. It gives null
    // when no action has that name, and the tests call trigger() on the result directly.
    QAction *item(TfMain *w, const QString &name) { return w->findChild<QAction *>(name); }

    // A copy of a fixture in the test's own input folder.
    QString input(const QString &name)
    {
        // mkpath succeeds when the folder is there already, so every call may create "in".
        QDir(env->path()).mkpath(QStringLiteral("in"));
        const QString p = env->path(QStringLiteral("in/") + name);
        // QFile::copy does not overwrite an existing file and returns false instead. Removing
        // first lets a test copy the same fixture more than once.
        QFile::remove(p);
        // A fixture that cannot be copied ends the whole run at once, since every later comparison
        // would be made against a file that is not there.
        if (!QFile::copy(fixture(name), p))
            qFatal("cannot copy %s", qPrintable(name));
        return p;
    }
    // Writes bytes built by the test itself into the same "in" folder as input(), for exports that
    // are generated or too odd to keep as fixtures.
    QString writeInput(const QString &name, const QByteArray &bytes)
    {
        QDir(env->path()).mkpath(QStringLiteral("in"));
        const QString p = env->path(QStringLiteral("in/") + name);
        EditorTestEnv::writeFile(p, bytes);
        return p;
    }
    // Only files, not subfolders, of the work folder. An empty list is how the tests show that a
    // command wrote nothing there.
    QStringList workFiles() const { return QDir(env->work()).entryList(QDir::Files); }

private slots:
    void init()
    {
        // Saved before the environment is created, so cleanup() can go back to the folder the test
        // run started in.
        savedCwd = QDir::currentPath();
        env = std::make_unique<EditorTestEnv>();
        // Default settings for every test. A test that needs options writes the file again before
        // it triggers a command.
        env->writeIni();
    }
    void cleanup()
    {
        // The current folder is restored before env.reset(), so the test folders are not current
        // while they are removed.
        QDir::setCurrent(savedCwd);
        env.reset();
    }

    // On a fresh window with no tab open, every item of the menu is expected to be enabled.
    void itemsEnabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // Each row gives the action's object name, its menu text and whether it is enabled.
        QTest::newRow("aBreevy8") << "miCvAbv" << "From aBreevy8" << true;
        QTest::newRow("aText") << "miCvAtx" << "From aText" << true;
        QTest::newRow("AutoHotKey") << "miCvAhk" << "From AutoHotKey" << true;
        QTest::newRow("Beeftext") << "miCvBtx" << "From Beeftext" << true;
        QTest::newRow("PhraseExpander") << "miCvPxp" << "From PhraseExpander" << true;
        QTest::newRow("TextBlaze") << "miCvTxb" << "From TextBlaze" << true;
        QTest::newRow("TextExpander") << "miCvTxp" << "From TextExpander" << true;
        QTest::newRow("help") << "miCvHlp" << "Help on conversion" << true;
    }
    void itemsEnabled()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        auto w = env->window();
        QAction *a = item(w.get(), name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->isEnabled(), enabled);
        // Being a child of the window is not enough: the action must be among the actions of the
        // mConvert menu itself.
        QVERIFY(w->mConvert->actions().contains(a));
    }

    // The intro box and the open dialog of each importer; cancelling either
    // ends the command with nothing opened or written.
    void cancelled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("atIntro");
        // Plain C strings, so that one table can feed two data rows per importer.
        struct Row { const char *name, *caption, *text, *title, *filter; };
        const Row rows[] = {
            {"miCvAbv", "Convert an aBreevy8 export file",
             "Conversion requires a standard aBreevy8 BVY export file.\r\nThis has 8 fields in double quotes for each text "
             "expansion.\r\nThe second field is for a label - it is optional and may be empty.",
             "Select an aBreevy8 export file", "aBreevy8 export file (*.bvy)"},
            {"miCvAtx", "Convert an aText export file",
             "Conversion requires a standard aText CSV export file.\r\nThis has 31 comma-separated fields in double quotes "
             "per line.\r\nThe Label field is optional and may be empty.",
             "Select an aText CSV export file", "CSV export file (*.csv)"},
            {"miCvAhk", "Convert an AutoHotKey AHK file",
             "Conversion requires a standard AutoHotKey AHK file.\r\nSingle-line auto-replace hotstrings will be converted.",
             "Select an AutoHotKey AHK file", "AutoHotKey file (*.ahk)"},
            {"miCvBtx", "Convert a Beeftext export file",
             "Conversion requires a standard Beeftext CSV export file.\r\nThis has 3 comma-separated fields in double quotes "
             "per line.\r\nThe third field is for a label - it is optional and may be empty.",
             "Select a Beeftext CSV export file", "CSV export file (*.csv)"},
            {"miCvPxp", "Convert a PhraseExpander export file",
             "Conversion requires a standard PhraseExpander CSV export file.\r\nThis has 5 comma-separated fields per "
             "line.\r\nThe Label field is optional and may be empty.",
             "Select a PhraseExpander CSV export file", "CSV export file (*.csv)"},
            {"miCvTxb", "Convert a TextBlaze export file",
             "Conversion requires a standard TextBlaze JSON export file.\r\nThis has 5 fields in double quotes for each text "
             "expansion.\r\nThe fourth field is for a label - it is optional and may be empty.",
             "Select a TextBlaze snippets export file", "Snippets file (*.json)"},
            {"miCvTxp", "Convert a TextExpander export file",
             "Conversion requires a standard TextExpander CSV export file.\r\nThis has 3 comma-separated fields in double "
             "quotes per line.\r\nThe third field is for a label - it is optional and may be empty.",
             "Select a TextExpander snippets export file", "Snippets file (*.csv)"},
        };
        // Every importer appears twice: once cancelled at the intro box (atIntro true) and once
        // cancelled in the open dialog. Seven entries give fourteen rows.
        for (const Row &r : rows) {
            QTest::addRow("%s intro", r.name) << r.name << r.caption << r.text << r.title << r.filter << true;
            QTest::addRow("%s open dialog", r.name) << r.name << r.caption << r.text << r.title << r.filter << false;
        }
    }
    void cancelled()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(bool, atIntro);
        // DialogScript answers the dialogs in the order they are asked and records each question.
        // It must stay alive until trigger() returns.
        DialogScript script;
        auto w = env->window();
        // Cancel ends the command at the intro box; otherwise OK passes the intro box and
        // pathCancel() cancels the open dialog.
        if (atIntro)
            script.answer(Answer::Cancel);
        else
            script.answer(Answer::OK).pathCancel();
        item(w.get(), name)->trigger();

        // One question when cancelled at the intro and two otherwise, which shows that no further
        // box or dialog came after the cancel.
        QCOMPARE(script.questions().size(), atIntro ? 1 : 2);
        const Dialogs::Question &intro = script.questions().at(0);
        QCOMPARE(intro.type, QuestionType::Message);
        QCOMPARE(intro.caption, caption);
        QCOMPARE(intro.text, text);
        QCOMPARE(intro.kind, Dialogs::Kind::Information);
        // The intro box offers OK and Cancel, which is what makes the atIntro rows possible.
        QCOMPARE(intro.buttons, Dialogs::Buttons::OKCancel);
        if (!atIntro) {
            const Dialogs::Question &open = script.questions().at(1);
            QCOMPARE(open.type, QuestionType::OpenFile);
            QCOMPARE(open.caption, title);
            QCOMPARE(open.filter, filter);
            // In the active folder, not in the process's working folder.
            QCOMPARE(open.folder, env->work());
        }
        // unexpected() holds any dialog asked beyond the scripted answers; it must stay empty for
        // the command to have stopped where the script ends.
        QVERIFY(script.unexpected().isEmpty());
        // A cancelled command leaves no tab open and no file in the work folder.
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(workFiles(), QStringList());
    }

    // The open dialog of an importer starts in the active folder, else at home; never in the
    // working folder of the process.
    void openDialogFolder_data()
    {
        // "work" keeps the environment's active folder; "gone" points the window at a folder that
        // is then deleted.
        QTest::addColumn<QString>("active"); // "work", "gone" (removed since it was chosen)
        QTest::addColumn<QString>("expected");
        QTest::newRow("active folder") << "work" << "work";
        QTest::newRow("active folder gone") << "gone" << "home";
    }
    void openDialogFolder()
    {
        QFETCH(QString, active);
        QFETCH(QString, expected);
        auto w = env->window();
        // The process's current folder is moved to a separate "cwd" folder, so an open dialog that
        // started there could not be mistaken for one in the active folder.
        QDir(env->path()).mkpath(QStringLiteral("cwd"));
        QDir::setCurrent(env->path(QStringLiteral("cwd")));
        // ActiveFlr is set to a real folder that is then removed. The importer must notice that
        // the folder is gone and fall back to the home folder.
        if (active == QLatin1String("gone")) {
            QDir(env->path()).mkpath(QStringLiteral("gone"));
            w->ActiveFlr = env->path(QStringLiteral("gone"));
            QVERIFY(QDir(w->ActiveFlr).removeRecursively());
        }
        DialogScript script;
        // OK at the intro and cancel in the open dialog; only the folder of the second question is
        // checked.
        script.answer(Answer::OK).pathCancel();
        item(w.get(), QStringLiteral("miCvTxp"))->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 2);
        // "work" expects env->work(); "gone" expects QDir::homePath(), never the "cwd" folder set
        // above.
        QCOMPARE(script.questions().at(1).folder, expected == QLatin1String("work") ? env->work() : QDir::homePath());
    }

    // aBreevy8, AutoHotKey and TextBlaze: the result with its header in a new,
    // unsaved tab, the caret at the start.
    void toNewTab_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QString>("note"); // what the completion box says was left out
        // Sort=0 keeps the records in the order of the export. A record with no label writes no
        // label line.
        QTest::newRow("aBreevy8 in record order")
            << "miCvAbv" << "abreevy8.bvy" << "[Convert]\nSort=0\n" << "3 matches"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "    label: \"By the way\"", "",
                           "  - trigger: \"addr\"", "    replace: \"1 Main St\\nSpringfield\"",
                           "  - trigger: \"Ack\"", "    replace: \"Thank you\"", "    label: \"Thanks\""}
            << QString();
        // With the default settings the fixture yields three matches in trigger order: p, path,
        // ty. optionsReadEachTime shows that the same file gives four matches, with ty twice, once
        // Sort=0 and DeDup=0 are set. So the defaults sort by trigger and drop the repeated match.
        QTest::newRow("AutoHotKey hotstrings")
            << "miCvAhk" << "hotstrings.ahk" << "" << "3 matches"
            << QStringList{"matches:", "  - trigger: \"p\"", "    replace: \"C::Temp\"", "  - trigger: \"path\"",
                           "    replace: \"C:\\\\Users\\\\\\\"me\\\"\"", "  - trigger: \"ty\"", "    replace: \"thank you, ty\""}
            << "4 hotstrings were not converted:\r\n  1 with hotstring options (such as :*:)\r\n"
               "  2 with the replacement on the following lines\r\n  1 with blanks before the first colon";
        // Send's key names become the characters they type (the same bytes as Matchdash writes).
        QTest::newRow("AutoHotKey keys that Send types")
            << "miCvAhk" << "send.ahk" << "[Convert]\nSort=0\n" << "10 matches"
            << QStringList{"matches:", "  - trigger: \"br\"", "    replace: \"Dear Sir,\\nKind regards\"",
                           "  - trigger: \"cols\"", "    replace: \"Name\\tPhone\\tEmail\"", "  - trigger: \"gap\"",
                           "    replace: \"a b   c\"", "  - trigger: \"two\"", "    replace: \"one\\n\\ntwo\"",
                           "  - trigger: \"braces\"", "    replace: \"{x}\"", "  - trigger: \"signs\"",
                           "    replace: \"Wow! #1 +2 ^3\"", "  - trigger: \"cafe\"",
                           QString::fromUtf8("    replace: \"caf\u00E9 \U0001F600\""), "  - trigger: \"raw\"",
                           "    replace: \"a+b {Enter}\"", "  - trigger: \"kept\"",
                           "    replace: \"keys {Enter} and {!} stay\\tas written\"", "  - trigger: \"back\"",
                           "    replace: \"on\\nagain\""}
            << QString();
        // Word=1 and Case=1 add "word: true" and "propagate_case: true" to every match; the
        // converted texts themselves do not change.
        QTest::newRow("TextBlaze, word and case")
            << "miCvTxb" << "textblaze.json" << "[Convert]\nWord=1\nCase=1\n" << "4 matches"
            << QStringList{"matches:", "  - trigger: \"/addr\"", "    replace: \"1 Main St\"", "    label: \"Addr\"",
                           "    word: true", "    propagate_case: true", "  - trigger: \"/nt\"", "    replace: \"\"",
                           "    label: \"No text\"", "    word: true", "    propagate_case: true", "  - trigger: \"/sig\"",
                           "    replace: \"Best,\\nJane\"", "    label: \"Signature\"", "    word: true",
                           "    propagate_case: true", "  - trigger: \"/ty\"", "    replace: \"Thank you \\\"very\\\" much\"",
                           "    word: true", "    propagate_case: true"}
            << QString();
    }
    void toNewTab()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, ini);
        QFETCH(QString, count);
        QFETCH(QStringList, result);
        QFETCH(QString, note);
        // Written before the command runs, since each conversion reads its options from the
        // settings file when it starts.
        env->writeIni(ini);
        const QString src = input(file);
        // The export's bytes before the command, compared afterwards to show that converting does
        // not write to it.
        const QByteArray before = EditorTestEnv::readFile(src);
        DialogScript script;
        auto w = env->window();
        // OK at the intro and the export's path in the open dialog. The completion box gets its
        // own OK only in rows where something was left out.
        script.answer(Answer::OK).path(src);
        if (!note.isEmpty())
            script.answer(Answer::OK);
        item(w.get(), name)->trigger();

        QVERIFY(script.unexpected().isEmpty());
        // Two questions when nothing was left out: a result that goes to a tab ends without any
        // completion box.
        QCOMPARE(script.questions().size(), note.isEmpty() ? 2 : 3);
        if (!note.isEmpty()) {
            const Dialogs::Question &done = script.questions().at(2);
            QCOMPARE(done.caption, QStringLiteral("Conversion complete"));
            QCOMPARE(done.kind, Dialogs::Kind::Information);
            // The completion box shows the path with native separators, while the tab header below
            // uses the path exactly as given to the dialog.
            QCOMPARE(done.text, QStringLiteral("Converted from file:\r\n") + QDir::toNativeSeparators(src) + "\r\n" + note);
        }
        QCOMPARE(w->FrameCount(), 1);
        TfEdit *frame = w->Frames(0);
        QVERIFY(frame->IsNewFile());
        // The result counts as modified so that closing its tab asks first; IsNewFile() shows that
        // it has no file behind it.
        QVERIFY(frame->Modified()); // closing the tab asks before the result is dropped
        QCOMPARE(w->CurrentEditor(), frame->Memo1);
        QCOMPARE(w->PgCtrlEdit->currentIndex(), 0);
        // For a row with 3 matches the header reads "# Converted 3 matches from file:", then "# "
        // and the path, then the review line and "---", each ending in CRLF. The YAML follows
        // directly after it.
        const QString header = QStringLiteral("# Converted ") + count + QStringLiteral(" from file:\r\n# ") + src
                               + QStringLiteral("\r\n# After review save as YML match file\r\n---\r\n");
        QCOMPARE(frame->Memo1->text(), header + crlfLines(result));
        int line = -1, col = -1;
        frame->Memo1->getCursorPosition(&line, &col);
        QCOMPARE(line, 0);
        QCOMPARE(col, 0);
        // Nothing written anywhere: not the export, not the match folder.
        QCOMPARE(EditorTestEnv::readFile(src), before);
        QCOMPARE(workFiles(), QStringList());
        // The tab's text is YAML.
        auto doc = TYamlDocument::LoadFromText(frame->Memo1->text());
        // count.section(' ', 0, 0) takes the number from a count such as "3 matches". A result of
        // only "matches:" stands for no entries and expects 0. Because the header lines are YAML
        // comments, the tab text must load with exactly that many matches.
        QCOMPARE(loadedMatches(*doc).size(), result.size() == 1 ? 0 : count.section(QLatin1Char(' '), 0, 0).toInt());
    }

    // aText, Beeftext, PhraseExpander and TextExpander: a match file named in
    // the save dialog, UTF-8 with signature, no header; the file is not opened.
    void toMatchFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QStringList>("result");
        // The fourth column is the file name the save dialog proposes; the test then answers with
        // converted.yml instead.
        QTest::newRow("aText") << "miCvAtx" << "atext.csv" << "" << "aText.yml"
                               << QStringList{"matches:", "  - trigger: \"addr\"", "    replace: \"1 Main St\"",
                                              "    label: \"Address\"", "  - trigger: \"omw\"", "    replace: \"On my way!\""};
        // The expected list keeps btw and BTW as separate matches and keeps a second btw that
        // differs only by its label; the row's name says one of two identical rows is dropped.
        QTest::newRow("Beeftext, one of two equal rows")
            << "miCvBtx" << "beeftext.csv" << "" << "Beeftext.yml"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "  - trigger: \"BTW\"",
                           "    replace: \"by the way\"", "  - trigger: \"btw\"", "    replace: \"by the way\"",
                           "    label: \"Other label\"", "  - trigger: \"q\"", "    replace: \"He said \\\"hi\\\"\"",
                           "    label: \"Quote\"", "  - trigger: \"sig\"", "    replace: \"Best regards,\\nJohn\"",
                           "    label: \"Signature\""};
        QTest::newRow("PhraseExpander") << "miCvPxp" << "phraseexpander.csv" << "" << "PhraseExpander.yml"
                                        << QStringList{"matches:", "  - trigger: \"hi\"", "    replace: \"Hello there\"",
                                                       "    label: \"Greeting\"", "  - trigger: \"yw\"",
                                                       "    replace: \"You are welcome\""};
        // LnSep=1 writes an empty line after each entry, the last one included.
        QTest::newRow("TextExpander, entries separated")
            << "miCvTxp" << "textexpander.csv" << "[Convert]\nLnSep=1\n" << "TextExpander.yml"
            << QStringList{"matches:", "  - trigger: \"apple\"", "    replace: \"C:\\\\fruit\\\\red\"", "",
                           "  - trigger: \"Banana\"", "    replace: \"yellow\"", "    label: \"Fruit\"", "",
                           "  - trigger: \"zeta\"", "    replace: \"last\"", ""};
    }
    void toMatchFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, ini);
        QFETCH(QString, proposed);
        QFETCH(QStringList, result);
        env->writeIni(ini);
        const QString src = input(file);
        const QByteArray before = EditorTestEnv::readFile(src);
        // The match file goes to the work folder under a name that differs from the proposed one,
        // which shows that the name typed in the dialog is the one used.
        const QString target = env->work(QStringLiteral("converted.yml"));
        DialogScript script;
        auto w = env->window();
        // Four answers in order: OK at the intro, the export in the open dialog, the target in the
        // save dialog, and OK at the completion box.
        script.answer(Answer::OK).path(src).path(target).answer(Answer::OK);
        item(w.get(), name)->trigger();

        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 4);
        const Dialogs::Question &save = script.questions().at(2);
        QCOMPARE(save.type, QuestionType::SaveFile);
        QCOMPARE(save.caption, QStringLiteral("Save as YML match file"));
        QCOMPARE(save.folder, env->work());
        // The proposed value is the work folder, a "/", and the importer's default name.
        QCOMPARE(save.value, env->work() + QLatin1Char('/') + proposed);
        QCOMPARE(save.filter, QStringLiteral("YML files (*.yml);;All files (*)"));
        QCOMPARE(save.defaultExtension, QStringLiteral("yml"));
        const Dialogs::Question &done = script.questions().at(3);
        QCOMPARE(done.caption, QStringLiteral("Conversion complete"));
        QCOMPARE(done.text, QStringLiteral("Match file created:\r\n") + target);
        QCOMPARE(done.kind, Dialogs::Kind::Information);
        QCOMPARE(done.buttons, Dialogs::Buttons::OK);

        // The file holds the UTF-8 signature and then the CRLF lines, with no "# Converted"
        // header, unlike the tab result.
        QCOMPARE(EditorTestEnv::readFile(target), QByteArray("\xEF\xBB\xBF") + crlfLines(result).toUtf8());
        QCOMPARE(EditorTestEnv::readFile(src), before);
        QCOMPARE(w->FrameCount(), 0);
        // After the save the process's current folder is the work folder; cleanup() puts it back.
        QCOMPARE(QDir::currentPath(), env->work());
        auto doc = TYamlDocument::LoadFromFile(target);
        // The written file must load as YAML with at least one match.
        QVERIFY(!loadedMatches(*doc).isEmpty());
    }

    // Cancelling the save dialog, the third question, ends the command with no file written and no
    // tab opened.
    void saveCancelled()
    {
        const QString src = input(QStringLiteral("beeftext.csv"));
        DialogScript script;
        auto w = env->window();
        script.answer(Answer::OK).path(src).pathCancel();
        w->miCvBtx->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        QCOMPARE(workFiles(), QStringList());
        QCOMPARE(w->FrameCount(), 0);
    }

    // A file that is there already is replaced only after the user agreed.
    void existingFile_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void existingFile()
    {
        QFETCH(bool, agree);
        const QString src = input(QStringLiteral("atext.csv"));
        const QString target = env->work(QStringLiteral("aText.yml"));
        // The existing file has LF lines and the text "keep me", so either outcome can be told
        // from its bytes.
        EditorTestEnv::writeFile(target, "matches:\n  - trigger: \"mine\"\n    replace: \"keep me\"\n");
        DialogScript script;
        auto w = env->window();
        // The fourth answer is the reply to the overwrite question. Only when it is Yes does a
        // completion box follow, which gets its own OK.
        script.answer(Answer::OK).path(src).path(target).answer(agree ? Answer::Yes : Answer::No);
        if (agree)
            script.answer(Answer::OK);
        w->miCvAtx->trigger();
        QVERIFY(script.unexpected().isEmpty());
        // The overwrite question comes fourth, between the save dialog and the completion box.
        const Dialogs::Question &ask = script.questions().at(3);
        QCOMPARE(ask.caption, QStringLiteral("Confirm overwrite"));
        QCOMPARE(ask.text, QStringLiteral("Do you want to overwrite aText.yml?"));
        QCOMPARE(ask.buttons, Dialogs::Buttons::YesNo);
        // Enter keeps the file that is there.
        QVERIFY(ask.hasDefaultButton);
        QCOMPARE(ask.defaultButton, Answer::No);
        const QByteArray now = EditorTestEnv::readFile(target);
        // Refused: the old text is still there. Agreed: the file starts with the signature and the
        // first converted match.
        QCOMPARE(now.contains("keep me"), !agree);
        QCOMPARE(now.startsWith("\xEF\xBB\xBF" "matches:\r\n  - trigger: \"addr\""), agree);
        // Five questions when replaced, counting the completion box, and four when kept.
        QCOMPARE(script.questions().size(), agree ? 5 : 4);
    }

    // Exports that are refused: one error box, no tab, no file.
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption"); // empty: the application's default error box
        QTest::addColumn<QString>("text");    // the default box: the start of its text
        // Every format error starts with this line; the rows add the reason after a CRLF.
        const QString bad = "Selected file is not correctly formatted";
        QTest::newRow("aText of 30 fields") << "miCvAtx" << "atext_30.csv" << "Invalid aText export file"
                                            << bad + "\r\nIt contains 30 fields but 31 are expected";
        QTest::newRow("Beeftext of 4 fields") << "miCvBtx" << "beeftext_fourfields.csv" << "Invalid Beeftext export file"
                                              << bad + "\r\nIt contains 4 fields but 3 are expected";
        // The miCvPxp row is given a fixture of three fields and expects the field-count message
        // with 3 against 5.
        QTest::newRow("PhraseExpander of 3 fields") << "miCvPxp" << "beeftext.csv" << "Invalid PhraseExpander export file"
                                                    << bad + "\r\nIt contains 3 fields but 5 are expected";
        QTest::newRow("TextExpander empty") << "miCvTxp" << "empty.csv" << "Invalid TextExpander export file"
                                            << bad + "\r\nIt contains 0 fields but 3 are expected";
        QTest::newRow("aBreevy8 without its mark") << "miCvAbv" << "abreevy8_wrong.bvy" << "Invalid aBreevy8 export file"
                                                   << bad + "\r\nSelect an aBreevy8 export file";
        QTest::newRow("TextBlaze without shortcuts")
            << "miCvTxb" << "textblaze_none.json" << "Invalid TextBlaze export file"
            << "Unable to find any triggers in file\r\nSelect a TextBlaze JSON export file";
        // "start|end": the reader's own reason stands between.
        QTest::newRow("CSV the reader cannot read")
            << "miCvBtx" << "beeftext_unterminated.csv" << "Invalid Beeftext export file"
            << bad + "\r\nCSV text is not correctly formatted at its end: |\r\nSelect a Beeftext CSV export file";
        QTest::newRow("JSON the loader cannot read")
            << "miCvTxb" << "textblaze_broken.json" << "Invalid TextBlaze export file"
            << bad + "\r\n[json.exception.parse_error|\r\nSelect a TextBlaze snippets export file";
        // A file that gives nothing to convert opens no tab of "0 matches" and writes no file.
        QTest::newRow("AutoHotKey empty file") << "miCvAhk" << "empty.ahk" << "Invalid AutoHotKey export file"
                                               << "Unable to find any hotstrings in file\r\nSelect an AutoHotKey AHK file";
        QTest::newRow("AutoHotKey given a JSON file")
            << "miCvAhk" << "textblaze.json" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings in file\r\nSelect an AutoHotKey AHK file";
        QTest::newRow("AutoHotKey with hotstrings it leaves out only")
            << "miCvAhk" << "nohotstrings.ahk" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings to convert in file\r\n1 hotstring was not converted:\r\n"
               "  1 with hotstring options (such as :*:)";
        QTest::newRow("aBreevy8 without records") << "miCvAbv" << "abreevy8_empty.bvy" << "Invalid aBreevy8 export file"
                                                  << "Unable to find any triggers in file\r\nSelect an aBreevy8 export file";
        QTest::newRow("aText header without records")
            << "miCvAtx" << "atext_header.csv" << "Invalid aText export file"
            << "Unable to find any triggers in file\r\nSelect an aText CSV export file";
        // An empty file column makes refused() use a path in "in" that is never created. The empty
        // caption means only the start of the default error box's text is compared.
        QTest::newRow("file gone") << "miCvAhk" << "" << "" << "Cannot open file";
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        // A path that does not exist still passes through the scripted open dialog unchanged.
        const QString src = file.isEmpty() ? env->path(QStringLiteral("in/missing.ahk")) : input(file);
        DialogScript script;
        auto w = env->window();
        // OK at the intro, the export's path, then OK on the error box, which is the third and
        // last question.
        script.answer(Answer::OK).path(src).answer(Answer::OK);
        item(w.get(), name)->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        const Dialogs::Question &box = script.questions().at(2);
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        QCOMPARE(box.buttons, Dialogs::Buttons::OK);
        // Three ways to compare. An empty caption checks only the text's start. A "|" checks the
        // part before it as a prefix and the part after it as a suffix, so the reader's own
        // message in between can be anything. Otherwise caption and text must match exactly.
        if (caption.isEmpty()) {
            QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
        } else if (text.contains(QLatin1Char('|'))) {
            QCOMPARE(box.caption, caption);
            QVERIFY2(box.text.startsWith(text.section(QLatin1Char('|'), 0, 0)), qPrintable(box.text));
            // section('|', 1) is everything after the bar, here the final "Select ..." line with
            // its leading CRLF.
            QVERIFY2(box.text.endsWith(text.section(QLatin1Char('|'), 1)), qPrintable(box.text));
        } else {
            QCOMPARE(box.caption, caption);
            QCOMPARE(box.text, text);
        }
        // A refused export leaves no tab and no file in the work folder.
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(workFiles(), QStringList());
    }

    // An export that the one rule of which files are read refuses is refused with its reason,
    // before anything of it is read: a named pipe, a device, a file above the limit (lowered, so
    // that a small file stands for a large one).
    void unreadableExport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Each row gives the action, what the chosen path is, and the reason that must follow the
        // path in the error box.
        QTest::newRow("AutoHotKey named pipe") << "miCvAhk" << "fifo" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("Beeftext named pipe") << "miCvBtx" << "fifo" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("TextBlaze device") << "miCvTxb" << "/dev/zero" << "It is a device, not a regular file";
        QTest::newRow("AutoHotKey above the limit") << "miCvAhk" << "large" << "It is 2 KB, above the limit of 1 KB";
        QTest::newRow("aBreevy8 above the limit") << "miCvAbv" << "large" << "It is 2 KB, above the limit of 1 KB";
    }
    void unreadableExport()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The read limit is lowered to 1024 bytes, so the 2048-byte file below is reported as 2 KB
        // against a limit of 1 KB.
        const ReadableFile::LimitForTests limit(1024);
        QDir(env->path()).mkpath(QStringLiteral("in"));
        QString src = env->path(QStringLiteral("in/export"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (kind == QLatin1String("fifo")) {
            // On POSIX, opening a FIFO for reading blocks until a writer opens it. FifoWatch
            // reports whether any reader opened the pipe, which shows that the refusal came before
            // any attempt to read it.
            QVERIFY(specialfiles::makeFifo(src));
            watch = std::make_unique<specialfiles::FifoWatch>(src);
        } else if (kind == QLatin1String("large")) {
            // 2048 newlines, whose first 11 bytes are replaced by "::a::b\r\n::c" of the same
            // length. The file keeps its size and starts like a hotstring file, so only the size
            // can cause the refusal.
            src = writeInput(QStringLiteral("export"), QByteArray(2048, '\n').replace(0, 11, "::a::b\r\n::c"));
        } else {
            // In the "device" row the kind is itself the path, /dev/zero, passed unchanged to the
            // open dialog.
            src = kind;
        }
        DialogScript script;
        auto w = env->window();
        script.answer(Answer::OK).path(src).answer(Answer::OK);
        item(w.get(), name)->trigger();
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        const Dialogs::Question &box = script.questions().at(2);
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        // The path appears with native separators inside quotes, followed by the reason from the
        // data row.
        QCOMPARE(box.text, QStringLiteral("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(src), reason));
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(workFiles(), QStringList());
    }

    // A large export converted into a match file: once the command is done, the memory its
    // reading and conversion took is given back, not kept for the rest of the run.
    void largeExportGivesMemoryBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fields");   // of a record
        QTest::addColumn<QList<int>>("at"); // the trigger, replacement and label fields
        QTest::addColumn<bool>("header");
        // Field positions are counted from 0. In the first row the trigger is field 4, the
        // replacement field 20 and the label field 22 of 31, and a header record comes first.
        QTest::newRow("aText") << "miCvAtx" << 31 << QList<int>{4, 20, 22} << true;
        QTest::newRow("Beeftext") << "miCvBtx" << 3 << QList<int>{0, 1, 2} << false;
        QTest::newRow("TextExpander") << "miCvTxp" << 3 << QList<int>{0, 1, 2} << false;
    }
    void largeExportGivesMemoryBack()
    {
        QFETCH(QString, name);
        QFETCH(int, fields);
        QFETCH(QList<int>, at);
        QFETCH(bool, header);
        // 24 MiB of input. The limits below are fractions of this figure.
        constexpr qint64 size = 24 * 1024 * 1024;
        QString src;
        {
            QByteArray bytes;
            // Reserved once, so building the export does not keep reallocating the buffer.
            bytes.reserve(qsizetype(size) + 4096);
            // Writes one quoted record; fields not listed in "at" are empty "". With 3 fields at
            // {0, 1, 2} and i = 0, the record is "t0", the long text with 0 appended, and "label
            // 0", separated by commas and ending in CRLF.
            const auto record = [&](const QList<QByteArray> &values) {
                for (int f = 0; f < fields; ++f) {
                    const qsizetype k = at.indexOf(f);
                    bytes += (f ? ",\"" : "\"") + (k >= 0 ? values.at(k) : QByteArray()) + "\"";
                }
                bytes += "\r\n";
            };
            // The header record uses the same field positions as the data records.
            if (header)
                record({"Abbreviation", "Content", "Label"});
            const QByteArray text = "Thank you for your message. I will look into it and get back to you by the end of "
                                    "the week, kind regards ";
            // Records are added until the buffer reaches the size, so the last record may take it
            // slightly past 24 MiB.
            for (qint64 i = 0; bytes.size() < size; ++i) {
                const QByteArray n = QByteArray::number(i);
                record({"t" + n, text + n, "label " + n});
            }
            // The buffer goes out of scope at the end of this block, so the test's own copy of the
            // export is not counted in the measurement below.
            src = writeInput(QStringLiteral("large.csv"), bytes);
        }
        // The target is in the "in" folder, so workFiles() plays no part in this test.
        const QString target = env->path(QStringLiteral("in/converted.yml"));
        auto w = env->window();
        // Measured after the window exists, so only what the command itself keeps is counted.
        const qint64 before = specialfiles::PeakGrowth::resident();
        DialogScript script;
        script.answer(Answer::OK).path(src).path(target).answer(Answer::OK);
        item(w.get(), name)->trigger();
        // Growth in resident memory from before the command to after it has returned.
        const qint64 kept = specialfiles::PeakGrowth::resident() - before;
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 4);
        QCOMPARE(script.questions().at(3).caption, QStringLiteral("Conversion complete"));
        // The match file must be more than half the input's size, which shows that the conversion
        // really ran over the whole export.
        QVERIFY(QFileInfo(target).size() > size / 2);
        // Without the memory build the figure says nothing, so the check is skipped and the reason
        // recorded.
        if (!specialfiles::MemoryAsBuilt)
            QSKIP("the sanitizer keeps freed memory itself");
        // The limit is size / 4 / 1024 = 6144, a quarter of the 24 MiB input counted in KB as the
        // message prints it. before > 0 shows that the measurement worked at all.
        QVERIFY2(before > 0 && kept < size / 4 / 1024, qPrintable(QString::number(kept) + " KB kept after the command"));
    }

    // A large export is read and converted off the GUI thread: the window answers meanwhile,
    // behind a progress dialog whose Cancel ends the command at once with no tab opened; run
    // again to its end, the tab holds every entry.
    void largeExportCancelled()
    {
        QByteArray bytes;
        // Each line is about 45 to 50 bytes, so 16 MiB holds well over 300,000 hotstrings, t99999
        // among them.
        for (int i = 0; bytes.size() < 16 * 1024 * 1024; ++i)
            bytes += "::t" + QByteArray::number(i) + "::the replacement of hotstring " + QByteArray::number(i) + "\r\n";
        const QString src = writeInput(QStringLiteral("large.ahk"), bytes);
        auto w = env->window();
        bool found = false;
        // The timer can fire only while trigger() is still running if the command keeps the event
        // loop turning, so a click here also shows that the window answers during the conversion.
        QTimer look;
        connect(&look, &QTimer::timeout, w.get(), [&] {
            auto *d = w->findChild<QProgressDialog *>(QStringLiteral("ConvertProgress"));
            QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr;
            // found makes the click happen only once, and only after the button exists and reads
            // "Cancel".
            if (found || !button || button->text() != QStringLiteral("Cancel"))
                return;
            found = true;
            // QProgressDialog shows itself only after its minimum duration, so it is shown here to
            // make sure the click reaches a visible button.
            d->show();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        look.start(10);
        {
            DialogScript script;
            script.answer(Answer::OK).path(src);
            item(w.get(), QStringLiteral("miCvAhk"))->trigger();
            // The timer is stopped once the command has returned, so it cannot cancel the second
            // run below.
            look.stop();
            QVERIFY(found);
            QVERIFY(script.unexpected().isEmpty());
            // Only the intro box and the open dialog: a cancelled run shows no completion or error
            // box.
            QCOMPARE(script.questions().size(), 2);
        }
        QCOMPARE(w->FrameCount(), 0);
        // The progress dialog is gone once the command ends, not just hidden.
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("ConvertProgress")));
        DialogScript script;
        script.answer(Answer::OK).path(src);
        // The same export run again without any cancel must finish and open one tab.
        item(w.get(), QStringLiteral("miCvAhk"))->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(w->FrameCount(), 1);
        // t99999 lies well inside the file's range of numbers, so finding it shows that the result
        // was not cut short.
        QVERIFY(w->AFrame()->Memo1->text().contains(QLatin1String("  - trigger: \"t99999\"")));
    }

    // A large result is made under the progress dialog and reaches its tab as a file of that
    // size opens: above the wrap limit unwrapped, above the large-file limit plain too, the
    // size said in the status bar, the text whole.
    void largeResultTab_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("plain");
        QTest::newRow("above the wrap limit") << 10000 << false;
        QTest::newRow("above the large-file limit") << 400000 << true;
    }
    void largeResultTab()
    {
        QFETCH(int, count);
        QFETCH(bool, plain);
        // Sort=0 keeps the file's order. Sorting would put t10 before t2 and the expected text
        // built below would no longer match.
        env->writeIni(QStringLiteral("[Convert]\nSort=0\n"));
        QByteArray bytes;
        QStringList result{QStringLiteral("matches:")};
        for (int i = 0; i < count; ++i) {
            bytes += "::t" + QByteArray::number(i) + "::text " + QByteArray::number(i) + "\r\n";
            result << QStringLiteral("  - trigger: \"t%1\"").arg(i) << QStringLiteral("    replace: \"text %1\"").arg(i);
        }
        const QString src = writeInput(QStringLiteral("large.ahk"), bytes);
        // The expected tab text, built like the header in toNewTab, as UTF-8 bytes whose size
        // decides how a tab shows it.
        const QByteArray text = (QStringLiteral("# Converted %1 matches from file:\r\n# ").arg(count) + src
                                 + QStringLiteral("\r\n# After review save as YML match file\r\n---\r\n")
                                 + crlfLines(result))
                                    .toUtf8();
        // These checks guard the rows themselves: the text must lie between the wrap limit and the
        // large-file limit, or between the large-file limit and twice it.
        QVERIFY(text.size() > (plain ? TfEdit::LargeFileBytes : TfEdit::WrapLimitBytes));
        QVERIFY(text.size() < (plain ? 2 * TfEdit::LargeFileBytes : TfEdit::LargeFileBytes));
        // The same text opened as a file, for how the tab shows it.
        const QString opened = env->work(QStringLiteral("same.yml"));
        EditorTestEnv::writeFile(opened, text);
        SyntaxMemo::Wrap openedWrap;
        bool openedPlain = false;
        {
            auto w = env->window();
            TfEdit *f = w->OpenFile(opened);
            QVERIFY(f);
            openedWrap = f->Memo1->wrap();
            openedPlain = f->Memo1->plainOnly();
        }
        // Both sizes are above the wrap limit, so the opened file is expected to be unwrapped;
        // plainOnly depends on the row.
        QCOMPARE(openedWrap, SyntaxMemo::Wrap::None);
        QCOMPARE(openedPlain, plain);

        auto w = env->window();
        DialogScript script;
        script.answer(Answer::OK).path(src);
        item(w.get(), QStringLiteral("miCvAhk"))->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 2);
        QCOMPARE(w->FrameCount(), 1);
        TfEdit *frame = w->Frames(0);
        // Compared byte for byte with the expected text, so nothing is lost or changed on the way
        // to the tab.
        QCOMPARE(frame->Memo1->utf8Text(), text);
        QVERIFY(frame->Modified());
        // The first new tab is Untitled01, and the "*" marks it as modified.
        QCOMPARE(frame->Title(), QStringLiteral("Untitled01*"));
        QCOMPARE(frame->Memo1->caretLine(), 0);
        // Wrap and plain mode must match how the same text opened from a file, which was measured
        // above.
        QCOMPARE(frame->Memo1->wrap(), openedWrap);
        QCOMPARE(frame->Memo1->plainOnly(), openedPlain);
        if (plain)
            QCOMPARE(frame->Memo1->analyzer(), LexerKind::None);
        // The status bar shows the same notice as for a file of this name and size.
        QCOMPARE(w->StatusBar->currentMessage(), TfEdit::SizeNotice(QStringLiteral("Untitled01"), text.size()));
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("ConvertProgress")));
    }

    // Texts with quotes, backslashes, line breaks, tabs and other characters
    // come back from the YAML exactly as the export holds them.
    void yamlLoadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("matches");
        // Defaults sort the matches by trigger. Braced keys lose their braces ({#} becomes #,
        // {{}h{}} becomes {h}), and the blanks at the end of "sp " and around the text are kept.
        QTest::newRow("AutoHotKey")
            << "miCvAhk" << "odd.ahk"
            << QByteArray("::q1::say \"hi\" \\o/\r\n::t1::a\tb: {#}c {d} [e] & *f {!}g {{}h{}}\r\n::u1::\xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80\r\n"
                          "::bs\\::x\\\r\n::sp ::  lead and trail  \r\n")
            << QStringList{"bs\\ | x\\ | -", "q1 | say \"hi\" \\o/ | -", "sp  |   lead and trail   | -",
                           "t1 | a\tb: #c d [e] & *f !g {h} | -", QString::fromUtf8("u1 | \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80 | -")};
        // The third snippet has a number as its shortcut, true as its text and null as its name;
        // they come back as "7", "true" and no label. The CRLF in the first text comes back as a
        // line feed.
        QTest::newRow("TextBlaze")
            << "miCvTxb" << "odd.json"
            << QByteArray("{\"folders\":[{\"snippets\":[{\"shortcut\":\"/a\",\"text\":\"line 1\\nline 2\\r\\nline 3\","
                          "\"name\":\"back\\\\slash \\\"q\\\"\"},{\"shortcut\":\"/b\",\"text\":\"tab\\there\\u0001\","
                          "\"name\":\"\\u2028sep\\u0085\"},{\"shortcut\":7,\"text\":true,\"name\":null}]}]}")
            << QStringList{"/a | line 1\nline 2\nline 3 | back\\slash \"q\"",
                           QString("/b | tab\there") + QChar(1) + " | " + QChar(0x2028) + "sep" + QChar(0x85), "7 | true | -"};
        // An empty label field gives no label. A quoted field with a CRLF comes back with a line
        // feed, and "" inside quotes comes back as one quote.
        QTest::newRow("Beeftext")
            << "miCvBtx" << "odd.csv"
            << QByteArray("\"k1\",\"C:\\dir\\file\",\"\"\r\n\"k2\",\"first\r\nsecond \"\"x\"\"\",\"two lines\"\r\n")
            << QStringList{"k1 | C:\\dir\\file | -", "k2 | first\nsecond \"x\" | two lines"};
    }
    void yamlLoadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, matches);
        const QString src = writeInput(file, bytes);
        const QString target = env->work(QStringLiteral("out.yml"));
        DialogScript script;
        auto w = env->window();
        script.answer(Answer::OK).path(src).path(target).answer(Answer::OK);
        item(w.get(), name)->trigger();
        std::unique_ptr<TYamlDocument> doc;
        // A command that opens a tab never asks for a save path, so the save path and the
        // completion OK stay unused. They are counted and then cleared.
        if (w->FrameCount() == 1) {
            doc = TYamlDocument::LoadFromText(w->Frames(0)->Memo1->text());
            QCOMPARE(script.pendingAnswers(), 2); // no save dialog for a tab
            script.clear();
        } else {
            QVERIFY(script.unexpected().isEmpty());
            doc = TYamlDocument::LoadFromFile(target);
        }
        // The loaded matches must equal the expected texts exactly, in order.
        QCOMPARE(loadedMatches(*doc), matches);
    }

    // The options are read from the settings file at every conversion.
    void optionsReadEachTime()
    {
        const QString src = input(QStringLiteral("hotstrings.ahk"));
        DialogScript script;
        auto w = env->window();
        // Each run ends with the box that names the hotstrings left out.
        script.answer(Answer::OK).path(src).answer(Answer::OK).answer(Answer::OK).path(src).answer(Answer::OK);
        w->miCvAhk->trigger();
        // Written between the two runs; the second run must use these options although the window
        // stays open.
        env->writeIni(QStringLiteral("[Convert]\nSort=0\nDeDup=0\n"));
        w->miCvAhk->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(w->FrameCount(), 2);
        // Defaults give 3 matches; with Sort=0 and DeDup=0 the same file gives 4.
        QVERIFY(w->Frames(0)->Memo1->text().startsWith(QStringLiteral("# Converted 3 matches from file:")));
        QVERIFY(w->Frames(1)->Memo1->text().startsWith(QStringLiteral("# Converted 4 matches from file:")));
        // Unsorted and with repeats kept, the matches come in the file's order, with ty both first
        // and last.
        QVERIFY(w->Frames(1)->Memo1->text().endsWith(QStringLiteral("matches:\r\n  - trigger: \"ty\"\r\n    replace: \"thank you, ty\"\r\n"
                                                                    "  - trigger: \"p\"\r\n    replace: \"C::Temp\"\r\n"
                                                                    "  - trigger: \"path\"\r\n    replace: \"C:\\\\Users\\\\\\\"me\\\"\"\r\n"
                                                                    "  - trigger: \"ty\"\r\n    replace: \"thank you, ty\"\r\n")));
    }

    void helpOpensPage()
    {
        UrlRecorder https;
        // https URLs passed to openUrl now reach https.open(). The handler is removed straight
        // after the command so that no pointer to this local object outlives it.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &https, "open");
        auto w = env->window();
        w->miCvHlp->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // Exactly one page is opened, and its path is checked, then its host.
        QCOMPARE(https.Opened.size(), 1);
        QCOMPARE(https.Opened.constFirst().path(), QStringLiteral("/usage/convert"));
        QCOMPARE(https.Opened.constFirst().host(), QStringLiteral("matchsmith.github.io"));
    }
};

// Creates the application object and runs every private slot of TestConvertMenu, each one between
// init() and cleanup().
QTEST_MAIN(TestConvertMenu)
#include "tst_convertmenu.moc"
