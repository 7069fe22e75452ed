// The Tools menu's own commands of the main window: the zip backup of the
// active folder, the file list copy, Espanso's three commands (through a fake
// "espanso" tool on the search path), Espanso's log tab and the escape dialog.
#include "EditorTestEnv.h"
#include "../common/BackupCases.h"

#include "Clock.h"
#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "fEdit.h"
#include "fHexUni.h"

#include "../common/RawNames.h"
#include "../common/SpecialFiles.h"
#include "../common/TmpfsMount.h"
#include "../common/ToolProcesses.h"

#include <QAction>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <zip.h>

using Dialogs::Answer;
using Dialogs::DialogScript;
using Dialogs::Kind;
using Dialogs::Question;
using Dialogs::QuestionType;

namespace {

// Caption of the tab that shows the log. The window title is built from it as well, and logOpens,
// logReload and logMissing compare against it.
const QString LogCaption = QStringLiteral("Espanso log (read-only)");
// A Tuesday morning; a backup then is named after 261215_0907.
const QDateTime Morning(QDate(2026, 12, 15), QTime(9, 7, 5));

// The members of a zip archive and their bytes, read with libzip.
struct ZipContent
{
    // Stays false when zip_open fails, and members and comment then stay empty, so a caller checks
    // this before trusting an empty member map.
    bool opened = false;
    // Keyed by member name. QMap keeps its keys sorted, so keys() can be compared directly with
    // lists written in alphabetical order, such as a.yml, b.yml, sub/c.yml.
    QMap<QString, QByteArray> members;
    QString comment;
};

// Opens the archive read-only, reads every member's bytes through libzip and collects the archive
// comment. The archive is always discarded, never written. A missing or unreadable archive gives a
// ZipContent with opened false.
ZipContent readZip(const QString &archive)
{
    ZipContent out;
    int code = 0;
    // ZIP_RDONLY keeps the archive under test unchanged, so a later run or check sees exactly what
    // the backup wrote.
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za)
        return out;
    out.opened = true;
    // With flags 0 this counts the entries as they stand in the archive read from disk.
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // A member whose stat fails is skipped and does not appear in members at all.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            continue;
        // The buffer is sized from the uncompressed size in the stat. A member of 12 bytes gets 12
        // zero bytes, which the read below then overwrites.
        QByteArray bytes(qsizetype(st.size), '\0');
        if (zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
            // Cuts the buffer to the bytes actually read. A failed read (-1) is clamped to 0 and
            // leaves the member empty.
            bytes.truncate(qsizetype(qMax<zip_int64_t>(got, 0)));
            zip_fclose(f);
        }
        // Names are decoded as UTF-8 here. This is why the tests on names that are not UTF-8
        // compare QByteArray names from backupcases::members instead of this map.
        out.members.insert(QString::fromUtf8(st.name), bytes);
    }
    int len = 0;
    // ZIP_FL_ENC_RAW returns the comment bytes as stored, and len gives their length, so the
    // QString is built from exactly len bytes.
    if (const char *c = zip_get_archive_comment(za, &len, ZIP_FL_ENC_RAW))
        out.comment = QString::fromUtf8(c, len);
    zip_discard(za);
    return out;
}

// Collects the caption of every question the script recorded, in the order the window asked them.
// Tests compare this against the sequence of dialogs they expect.
QStringList captionsOf(const DialogScript &s)
{
    QStringList out;
    for (const Question &q : s.questions())
        out << q.caption;
    return out;
}

// Lists only regular files matching *.zip directly in the folder, sorted by name. Subfolders are
// not searched, so two archives always come back as 0907 before 0908.
QStringList zipFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
}

} // namespace

// Each private slot is one QtTest case. init and cleanup run around every slot, so each case gets
// its own environment, ini file and window.
class TestToolCommands : public QObject
{
    Q_OBJECT

private:
    // Created fresh in init and released in cleanup. The folders, ini and search path of one case
    // never reach the next.
    std::unique_ptr<EditorTestEnv> env;

    // Reads the tab texts from index 0 up to FrameCount, so the list has one entry per frame in
    // tab order.
    static QStringList tabCaptions(TfMain *w)
    {
        QStringList out;
        for (int i = 0; i < w->FrameCount(); ++i)
            out << w->PgCtrlEdit->tabText(i);
        return out;
    }

    // Puts the fake tool first on the search path.
    void installTool() const
    {
        // The bin folder may not exist yet in a fresh environment, and QFile::copy needs its
        // target folder to exist.
        QDir().mkpath(env->path(QStringLiteral("bin")));
        const QString tool = env->path(QStringLiteral("bin/espanso"));
        // QVERIFY returns only from this helper when it fails. The calling test still records the
        // failure, but it runs on past the call.
        QVERIFY(QFile::copy(QStringLiteral(MS_FIXTURES_DIR "/editor/tools/espanso"), tool));
        // Owner read and execute only, so the process can run the copy as a program.
        QVERIFY(QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    // Writes an executable script at path, creating its folders first. Used for install-place and
    // broken-interpreter variants of the tool.
    static void writeScript(const QString &path, const QByteArray &body)
    {
        QDir().mkpath(QFileInfo(path).path());
        EditorTestEnv::writeFile(path, body);
        // Write permission is kept here, unlike installTool, so a test may overwrite the script.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // Writes each name under the work folder as a one-trigger match file. The trigger is taken
    // from the base name, so "sub/deeper/d.yml" holds trigger ":d". Missing subfolders are created
    // on the way.
    void writeMatchFiles(const QStringList &names) const
    {
        for (const QString &n : names) {
            const QString p = env->work(n);
            QDir().mkpath(QFileInfo(p).path());
            EditorTestEnv::writeFile(p, ("matches:\n  - trigger: \":" + QFileInfo(n).baseName() + "\"\n").toUtf8());
        }
    }

    // The log location the window is expected to read, inside the environment's cache folder.
    QString logPath() const { return env->path(QStringLiteral("cache/espanso/espanso.log")); }
    void writeLog(const QByteArray &bytes) const
    {
        // cache/espanso does not exist in a fresh environment. writeFile needs the folder to
        // exist.
        QDir().mkpath(QFileInfo(logPath()).path());
        EditorTestEnv::writeFile(logPath(), bytes);
    }

    // The backup into folder, answering the subfolder question; the
    // questions it asked.
    static QList<Question> backup(TfMain *w, const QString &folder, Answer subfolders)
    {
        DialogScript s;
        // The closing question is declined. If there were no third answer, that question would
        // count as unexpected for the script.
        s.path(folder).answer(subfolders).answer(Answer::No);
        w->miActivBak->trigger();
        return s.questions();
    }

private slots:
    // A German default locale makes every date check below show that the backup comment and the
    // file list use English day and month names regardless of the user's language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        // ShowPath=1 makes the window title carry the active tab's caption. logCaptionWithoutPath
        // writes ShowPath=0 to see the title without it.
        env->writeIni(QStringLiteral("ShowPath=1\n"));
        // Cleared before and after each case. The fake tool then runs in its normal mode unless a
        // case sets a mode, and a case that fails midway does not leave its mode to the next.
        qunsetenv("MS_FAKE_ESPANSO_MODE");
    }
    void cleanup()
    {
        qunsetenv("MS_FAKE_ESPANSO_MODE");
        env.reset();
    }

    // In a fresh window with no file open, every tool command, the command submenu and the log
    // button must already be usable.
    void commandsEnabled()
    {
        auto w = env->window();
        // The object name in the failure message tells which action was found disabled.
        for (QAction *a : {w->miActivBak, w->miActivCopy, w->miListMatch, w->miListPkg, w->miListPath, w->miHexUni})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(w->smCmd->menuAction()->isEnabled());
        QVERIFY(w->TBtnLog->isEnabled());
    }

    // ---- backup ---------------------------------------------------------------

    void backupMembers_data()
    {
        QTest::addColumn<Answer>("subfolders");
        QTest::addColumn<QStringList>("members");
        // Without subfolders only the top-level .yml files go in. The hidden file and the folder
        // starting with a dot stay out in both rows.
        QTest::newRow("active folder only") << Answer::No << QStringList{"a.yml", "b.yml"};
        QTest::newRow("with subfolders")
            << Answer::Yes << QStringList{"a.yml", "b.yml", "sub/c.yml", "sub/deeper/d.yml"};
    }
    void backupMembers()
    {
        QFETCH(Answer, subfolders);
        QFETCH(QStringList, members);
        // Hidden files and folders and other kinds of file stay out.
        writeMatchFiles({"a.yml", "b.yml", ".hidden.yml", "sub/c.yml", "sub/deeper/d.yml", ".git/e.yml"});
        // Not a .yml file, so it must be missing from every row's member list.
        EditorTestEnv::writeFile(env->work(QStringLiteral("notes.txt")), "not a match file");
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        // Fixes the clock for this scope. The archive name takes its stamp from Morning as year
        // 26, month 12, day 15, hour 09, minute 07, and drops the 5 seconds, giving 261215_0907.
        Clock::FixedTime fixed(Morning);
        auto w = env->window();

        const QList<Question> asked = backup(w.get(), dest, subfolders);
        // Three questions: the folder chooser, the subfolder question and the closing
        // confirmation. No other dialog may come in between.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(0).type, QuestionType::SelectFolder);
        QCOMPARE(asked.at(0).caption, QStringLiteral("Select destination folder for backup"));
        // The chooser starts in a folder that exists: the active one.
        QCOMPARE(asked.at(0).folder, w->ActiveFlr);
        QVERIFY(QFileInfo(w->ActiveFlr).isDir());
        QCOMPARE(asked.at(1).caption, QStringLiteral("Confirm folder level"));
        QCOMPARE(asked.at(1).text, QStringLiteral("Do you want to include subfolders?"));
        QCOMPARE(asked.at(1).kind, Kind::Confirmation);
        QCOMPARE(asked.at(2).caption, QStringLiteral("Backup created"));
        QCOMPARE(asked.at(2).text, QStringLiteral("ZIP file with match files created with\r\ndate and time stamp in "
                                                  "selected folder\r\nDo you want to open the folder now?"));
        QCOMPARE(asked.at(2).kind, Kind::Confirmation);
        QCOMPARE(asked.at(2).buttons, Dialogs::Buttons::YesNo);

        // Exactly one archive, named from the fixed time, is written into dest.
        QCOMPARE(zipFilesIn(dest), QStringList{"espanso_backup_261215_0907.zip"});
        const ZipContent zip = readZip(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        QVERIFY(zip.opened);
        // Order matters here. zip.members.keys() comes sorted from the QMap and the expected list
        // is written sorted, so any extra or missing member shows as a mismatch.
        QCOMPARE(zip.members.keys(), members);
        // Every member holds exactly the bytes of the file it came from.
        for (const QString &m : members)
            QCOMPARE(zip.members.value(m), EditorTestEnv::readFile(env->work(m)));
        // Deflated at zlib's usual level, as zip does it: its flags say "normal", not "maximum".
        const QList<backupcases::Compression> methods =
            backupcases::compressions(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        // One compression record per member: nothing is stored beyond the match files.
        QCOMPARE(methods.size(), members.size());
        for (const backupcases::Compression &c : methods) {
            // Method 8 is deflate in the zip format.
            QCOMPARE(c.method, 8);
            QVERIFY2(c.option == 0, qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": option %1").arg(c.option)));
        }
        // English day and month names whatever the user's language.
        QCOMPARE(zip.comment, QStringLiteral("YML file backup from ") + env->work()
                                  + QStringLiteral(" - created with Matchsmith on Tue 15 Dec 2026 at 09:07"));
    }

    // Two backups in the same minute share one archive name. The second run replaces changed
    // members and adds new ones instead of making a second file. A run in the next minute gets a
    // new archive.
    void backupSameMinute()
    {
        writeMatchFiles({"a.yml", "sub/c.yml"});
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        auto w = env->window();
        {
            Clock::FixedTime fixed(Morning);
            // The first run, without subfolders, stores only a.yml.
            backup(w.get(), dest, Answer::No);
        }
        // a.yml is rewritten between the runs, so the check after the second run can tell the old
        // member from the new.
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches: []\n");
        {
            Clock::FixedTime fixed(Morning.addSecs(50)); // 09:07:55
            // Still minute 09:07, so the same archive is opened again. This time subfolders are
            // included.
            backup(w.get(), dest, Answer::Yes);
        }
        // One archive; the second run replaced a.yml and added the subfolder.
        QCOMPARE(zipFilesIn(dest), QStringList{"espanso_backup_261215_0907.zip"});
        const ZipContent zip = readZip(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        // sub/c.yml came in with the second run, and a.yml appears once, not twice.
        QCOMPARE(zip.members.keys(), (QStringList{"a.yml", "sub/c.yml"}));
        QCOMPARE(zip.members.value(QStringLiteral("a.yml")), QByteArray("matches: []\n"));
        {
            Clock::FixedTime fixed(Morning.addSecs(60)); // 09:08:05, the next minute
            // Minute 09:08 starts a new archive. This run has no subfolders, so that archive holds
            // only a.yml.
            backup(w.get(), dest, Answer::No);
        }
        QCOMPARE(zipFilesIn(dest), (QStringList{"espanso_backup_261215_0907.zip", "espanso_backup_261215_0908.zip"}));
        QCOMPARE(readZip(dest + QStringLiteral("/espanso_backup_261215_0908.zip")).members.keys(), QStringList{"a.yml"});
    }

    // Cancelling the folder chooser ends the backup at once, with no further question and no
    // archive anywhere.
    void backupCancelled()
    {
        writeMatchFiles({"a.yml"});
        auto w = env->window();
        DialogScript s;
        s.pathCancel();
        // Calls the click handler directly instead of triggering the action. Both paths start the
        // same command.
        w->miActivBakClick();
        QCOMPARE(captionsOf(s), QStringList{"Select destination folder for backup"});
        QVERIFY(s.unexpected().isEmpty());
        // Searches the whole environment tree, dest and work included, so an archive written
        // anywhere would be caught.
        QDirIterator it(env->path(), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(!it.hasNext());
    }

    // A target that cannot take the archive: an error box with the archive's
    // name and no word of a backup created.
    void backupFails_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("errorPart");
        const QStringList asked{"Select destination folder for backup", "Confirm folder level"};
        // A folder that does not exist is only found out after the subfolder question has been
        // answered, so both questions come before the error.
        QTest::newRow("missing folder") << QStringLiteral("nope/deeper") << asked << QStringLiteral("espanso_backup_261215_0907.zip");
        // A file as the target is refused right after the folder choice, before the subfolder
        // question is asked.
        QTest::newRow("a file, not a folder") << QStringLiteral("work/a.yml") << QStringList{asked.first()}
                                              << QStringLiteral("espanso_backup_261215_0907.zip");
        // With a valid folder but no .yml files, the error names the empty folder instead of an
        // archive.
        QTest::newRow("nothing to back up")
            << QStringLiteral("dest") << asked << QStringLiteral("No YML files found in ");
    }
    void backupFails()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, captions);
        QFETCH(QString, errorPart);
        // Only the last row leaves the work folder without match files.
        if (QTest::currentDataTag() != QLatin1String("nothing to back up"))
            writeMatchFiles({"a.yml"});
        QDir().mkpath(env->path(QStringLiteral("dest")));
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        DialogScript s;
        s.path(env->path(target));
        // The subfolder question is answered only in rows that expect it. OK always closes the
        // error box, which comes last.
        if (captions.size() > 1)
            s.answer(Answer::No);
        s.answer(Answer::OK);
        w->miActivBakClick();
        // The expected captions plus one for the error box itself.
        QCOMPARE(s.questions().size(), captions.size() + 1);
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(s.questions().at(i).caption, captions.at(i));
        const Question &error = s.questions().last();
        QCOMPARE(error.kind, Kind::Error);
        QCOMPARE(error.buttons, Dialogs::Buttons::OK);
        QVERIFY2(error.text.contains(errorPart), qPrintable(error.text));
        QVERIFY(!captionsOf(s).contains(QStringLiteral("Backup created")));
        QVERIFY(s.unexpected().isEmpty());
        QDirIterator it(env->path(), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
        // On failure, the message shows the first archive that was found.
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    // An entry that is not a match file's bytes in the folder: a link (to a file or a folder out
    // of it) is stored as a link and no text from outside goes in; what is not read (a pipe, a
    // socket, a file above the limit, an unreadable one) is left out and named with its reason in
    // the closing question, which then says the backup is incomplete; a name that is not UTF-8
    // is stored by its bytes and said so. The match file beside it is stored as ever.
    void backupNamesWhatItPassesOver_data() { backupcases::addKindRows(); }
    // backupcases::make builds one entry of the row's kind beside a.yml. It reports a skip reason,
    // whether subfolders are needed, whether the backup should count as whole, the line the
    // closing text must carry, and the member it should store (if any) with its link flag and
    // bytes.
    void backupNamesWhatItPassesOver()
    {
        QFETCH(QString, kind);
        writeMatchFiles({"a.yml"});
        std::unique_ptr<specialfiles::FifoWatch> watch;
        std::unique_ptr<backupcases::NoReadOverride> noOverride;
        const backupcases::Made made = backupcases::make(kind, env->work(), env->path(QStringLiteral("outside")), watch,
                                                         QStringLiteral("x.yml"), &noOverride);
        // Some kinds cannot be made on every system. The row is then skipped with make's reason.
        if (!made.skip.isEmpty())
            QSKIP(qPrintable(made.skip));
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        // Subfolders are answered as make asks, so an entry placed in a subfolder is actually
        // reached.
        const QList<Question> asked = backup(w.get(), dest, made.subfolders ? Answer::Yes : Answer::No);
        // Released right after the backup and before the checks, so whatever it set up lasts only
        // for the run.
        noOverride.reset();
        QCOMPARE(asked.size(), 3);
        const Question &closing = asked.at(2);
        // An entry left out turns the closing box into a warning titled as incomplete. The buttons
        // stay Yes and No in both cases.
        QCOMPARE(closing.caption, made.whole ? QStringLiteral("Backup created") : QStringLiteral("Backup incomplete"));
        QCOMPARE(closing.kind, made.whole ? Kind::Confirmation : Kind::Warning);
        QCOMPARE(closing.buttons, Dialogs::Buttons::YesNo);
        // The closing text always opens with the fixed lines and a blank line, and ends with a
        // blank line and the question, whatever lines come in between.
        QVERIFY2(closing.text.startsWith(QStringLiteral("ZIP file with match files created with\r\ndate and time stamp in "
                                                        "selected folder\r\n\r\n")),
                 qPrintable(closing.text));
        QVERIFY2(closing.text.contains(made.line + QStringLiteral("\r\n")), qPrintable(closing.text));
        QVERIFY(closing.text.endsWith(QStringLiteral("\r\n\r\nDo you want to open the folder now?")));
        bool opened = false;
        const QList<backupcases::Member> members =
            backupcases::members(dest + QStringLiteral("/espanso_backup_261215_0907.zip"), &opened);
        QVERIFY(opened);
        // a.yml is always stored. The made entry adds a member only when make names one.
        QList<QByteArray> expected{"a.yml"};
        if (!made.member.isEmpty())
            expected << made.member;
        // Sorted because the member names come back in archive order, which the comparison expects
        // to be alphabetical.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(backupcases::names(members), expected);
        for (const backupcases::Member &m : members) {
            // No member may carry the outside marker text, whether as a file's bytes or through a
            // followed link.
            QVERIFY2(!m.bytes.contains(backupcases::OutsideText), m.name.constData());
            // The made entry is checked by its link flag and its stored bytes, which for a link
            // are what make reports as its target.
            if (m.name == made.member) {
                QCOMPARE(m.link, made.link);
                QCOMPARE(m.bytes, made.target);
            } else {
                QVERIFY(!m.link);
                // Every other member must be a plain file stored with its current bytes.
                QCOMPARE(m.bytes, EditorTestEnv::readFile(env->work(QString::fromUtf8(m.name))));
            }
        }
    }

    // A listed file that something else takes the place of before the backup reads it: a named
    // pipe is refused on the descriptor without waiting for a writer, a link is not followed;
    // either is named, and the rest of the folder is stored.
    void backupFileSwapped_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("reason");
        QTest::newRow("for a named pipe") << "pipe" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("for a link out of the folder") << "link" << "It is a link, which is not followed";
    }
    // The hook runs when the backup opens b.yml, after the folder has been listed. It replaces the
    // file once, so the backup meets a pipe or a link where it expected the listed file.
    void backupFileSwapped()
    {
        QFETCH(QString, swap);
        QFETCH(QString, reason);
        writeMatchFiles({"a.yml", "b.yml", "c.yml"});
        const QString b = env->work(QStringLiteral("b.yml"));
        const QString secret = env->path(QStringLiteral("private.yml"));
        EditorTestEnv::writeFile(secret, backupcases::OutsideText);
        std::unique_ptr<specialfiles::FifoWatch> watch;
        bool swapped = false;
        // The hook gets the name relative to the folder and a read count. In every case here, -1
        // marks the opening of a file, before any bytes are read.
        backupcases::ReadHook hook([&](const QString &path, qint64 read) {
            // The swapped flag limits the swap to the first opening of b.yml, in case the backup
            // opens it again.
            if (path != QLatin1String("b.yml") || read != -1 || swapped)
                return;
            swapped = true;
            // Removed before it is replaced: mkfifo and symlink both need the name to be free.
            QFile::remove(b);
            if (swap == QLatin1String("pipe")) {
                specialfiles::makeFifo(b);
                // A FifoWatch is kept on the new pipe for the rest of the case.
                watch = std::make_unique<specialfiles::FifoWatch>(b);
            } else {
                // The link points at private.yml, outside the work folder, which holds the outside
                // marker text.
                QFile::link(secret, b);
            }
        });
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        const QList<Question> asked = backup(w.get(), dest, Answer::No);
        QVERIFY(swapped);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(2).caption, QStringLiteral("Backup incomplete"));
        // The count line is singular for one file, followed by the file's name and its reason,
        // each on its own line.
        QVERIFY2(asked.at(2).text.contains(QStringLiteral("1 file is not in the backup:\r\n  b.yml: ") + reason + QStringLiteral("\r\n")),
                 qPrintable(asked.at(2).text));
        const QList<backupcases::Member> members = backupcases::members(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        // a.yml and c.yml, on either side of the swapped file, are still stored.
        QCOMPARE(backupcases::names(members), (QList<QByteArray>{"a.yml", "c.yml"}));
        for (const backupcases::Member &m : members)
            QVERIFY(!m.bytes.contains(backupcases::OutsideText));
    }

    // A file rewritten in place while the backup reads it is read again: stored whole as it is
    // after the change, or, when it changes at every read, left out and named.
    void backupFileChangedWhileRead_data()
    {
        QTest::addColumn<bool>("everyRead");
        QTest::newRow("changed once: read again") << false;
        QTest::newRow("changed at every read: named") << true;
    }
    // live.yml starts at 3 MB of 'A'. The hook rewrites it after the first block of a read, either
    // once or at every read. The two later versions differ in length (2 MB plus 7 bytes and plus
    // 11 bytes), so a rewrite at every read never yields two equal reads.
    void backupFileChangedWhileRead()
    {
        QFETCH(bool, everyRead);
        writeMatchFiles({"a.yml"});
        const QString live = env->work(QStringLiteral("live.yml"));
        // The first version is larger than both later ones, so a rewrite also shrinks the file
        // under the reader.
        const QByteArray first = "matches:\n#" + QByteArray(3 * 1024 * 1024, 'A') + "\n";
        const QList<QByteArray> later{"matches:\n#" + QByteArray(2 * 1024 * 1024 + 7, 'B') + "\n",
                                      "matches:\n#" + QByteArray(2 * 1024 * 1024 + 11, 'C') + "\n"};
        EditorTestEnv::writeFile(live, first);
        int rewrites = 0;
        bool fresh = false;
        backupcases::ReadHook hook([&](const QString &path, qint64 read) {
            if (path != QLatin1String("live.yml"))
                return;
            // -1 opens a read and arms fresh. The next call for this file is the first block, and
            // only then does the rewrite happen.
            if (read == -1) {
                fresh = true;
            } else if (fresh) {
                // After the first block of each read.
                fresh = false;
                // rewrites++ % 2 alternates the versions: rewrite 0 writes later[0], rewrite 1
                // writes later[1], rewrite 2 writes later[0] again. Without everyRead, only
                // rewrite 0 happens.
                if (everyRead || rewrites == 0)
                    backupcases::rewrite(live, later.at(rewrites++ % 2));
            }
        });
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        const QList<Question> asked = backup(w.get(), dest, Answer::No);
        // Proves the hook reached a block of live.yml at least once, so the case really tested a
        // change during a read.
        QVERIFY(rewrites >= 1);
        QCOMPARE(asked.size(), 3);
        const QList<backupcases::Member> members = backupcases::members(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        if (everyRead) {
            QCOMPARE(asked.at(2).caption, QStringLiteral("Backup incomplete"));
            QVERIFY2(asked.at(2).text.contains(QStringLiteral("  live.yml: It changed each time it was read\r\n")),
                     qPrintable(asked.at(2).text));
            QCOMPARE(backupcases::names(members), QList<QByteArray>{"a.yml"});
        } else {
            QCOMPARE(asked.at(2).caption, QStringLiteral("Backup created"));
            QCOMPARE(backupcases::names(members), (QList<QByteArray>{"a.yml", "live.yml"}));
            // In sorted order, live.yml is the second member. Its bytes must be those after the
            // change, not the 3 MB original nor a mix of the two.
            QVERIFY(members.at(1).bytes == later.at(0));
        }
    }

    // The files are read off the window: while the backup holds in the middle of its work the
    // window answers and shows the backup's progress with Cancel. Cancel ends it with nothing
    // written (the archive of the same minute stays as it was) and no word of a backup;
    // without Cancel it runs on to its end.
    void backupKeepsWindowAnswering_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("run to the end") << false;
    }
    // A first backup makes the 0907 archive and records its bytes. Then c.yml is added, and the
    // hook holds the second backup at the opening of b.yml. Meanwhile a timer on the window looks
    // for the progress dialog and either clicks Cancel or lets the run finish.
    void backupKeepsWindowAnswering()
    {
        QFETCH(bool, cancel);
        writeMatchFiles({"a.yml", "b.yml"});
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        const QString archive = dest + QStringLiteral("/espanso_backup_261215_0907.zip");
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        // This first, unheld backup makes the archive whose bytes a cancelled run must leave
        // untouched.
        backup(w.get(), dest, Answer::No);
        const QByteArray earlier = EditorTestEnv::readFile(archive);
        QVERIFY(!earlier.isEmpty());
        writeMatchFiles({"c.yml"});
        QSemaphore entered, release;
        backupcases::ReadHook hook([&](const QString &path, qint64 read) {
            // The check on entered.available() makes the hold happen only once. entered signals
            // the timer that the backup is held.
            if (path == QLatin1String("b.yml") && read == -1 && entered.available() == 0) {
                entered.release();
                release.tryAcquire(1, 60000); // bounded: a fault shows as a failed check below
            }
        });
        bool answered = false, shown = false, hadCancel = false;
        QTimer tick;
        tick.setInterval(10);
        // The timer's context is the window, and it can only fire while the window's event loop
        // runs during trigger. answered therefore proves the window handled events while a file
        // was being read.
        connect(&tick, &QTimer::timeout, w.get(), [&] {
            // Nothing is checked until the hook has entered, so the progress dialog is looked for
            // only while the backup is actually held.
            if (entered.available() == 0)
                return;
            answered = true; // the window's events are handled while a file is being read
            auto *dialog = w->findChild<QProgressDialog *>(QStringLiteral("BackupProgress"));
            if (!dialog || !dialog->isVisible())
                return; // it shows after a moment
            shown = true;
            // The first push button of the dialog is taken as its Cancel button, and its text is
            // checked.
            QPushButton *button = dialog->findChild<QPushButton *>();
            hadCancel = button && button->text() == QStringLiteral("Cancel");
            if (cancel && button)
                QTest::mouseClick(button, Qt::LeftButton);
            // Stopped before the release, so the lambda clicks at most once and the hold ends only
            // once.
            tick.stop();
            release.release();
        });
        tick.start();
        DialogScript s;
        // Folder and subfolder answers. Only a run to the end reaches the closing question, which
        // gets the extra No.
        s.path(dest).answer(Answer::No);
        if (!cancel)
            s.answer(Answer::No);
        w->miActivBak->trigger();
        // Stopped and released again in case the lambda never got that far. An extra release only
        // raises the semaphore's count, so the hook is never left waiting for its full bound.
        tick.stop();
        release.release();
        QVERIFY(answered);
        QVERIFY(shown);
        QVERIFY(hadCancel);
        QVERIFY(s.unexpected().isEmpty());
        // The progress dialog is gone once the command returns.
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("BackupProgress")));
        // Nothing is left beside the archive: no temporary file of the write.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"espanso_backup_261215_0907.zip"});
        if (cancel) {
            QCOMPARE(captionsOf(s), (QStringList{"Select destination folder for backup", "Confirm folder level"}));
            // A cancelled run leaves the earlier archive byte for byte as it was.
            QCOMPARE(EditorTestEnv::readFile(archive), earlier);
        } else {
            QCOMPARE(captionsOf(s).last(), QStringLiteral("Backup created"));
            // A finished run adds c.yml to the same-minute archive and keeps the members already
            // there.
            QCOMPARE(backupcases::names(backupcases::members(archive)), (QList<QByteArray>{"a.yml", "b.yml", "c.yml"}));
        }
    }

    // The backup holds one file's bytes at a time and writes the archive as it goes: over a
    // folder of six files of 8 MB, its memory at the peak grows by one file and a few MB, not by
    // the folder and its archive.
    void backupMemoryBoundedByOneFile()
    {
        constexpr qint64 size = 8 * 1024 * 1024;
        QVERIFY(backupcases::writeLargeFiles(env->work(), 6, size));
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        qint64 grown = -1;
        QList<Question> asked;
        {
            // Measured only over the backup. The scope ends before the archive is read back for
            // the checks.
            const specialfiles::PeakGrowth peak;
            asked = backup(w.get(), dest, Answer::No);
            grown = peak.kilobytes();
        }
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(2).caption, QStringLiteral("Backup created"));
        // The contents are checked before the possible skip, so the backup's correctness is tested
        // even where the memory bound is not.
        const QList<backupcases::Member> members = backupcases::members(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        QCOMPARE(members.size(), 6);
        for (const backupcases::Member &m : members)
            QCOMPARE(m.bytes, EditorTestEnv::readFile(env->work(QString::fromUtf8(m.name))));
        // In builds where MemoryAsBuilt is false, only the memory check is skipped.
        if (!specialfiles::MemoryAsBuilt)
            QSKIP("the sanitizer's own memory hides what the backup holds");
        // grown stays -1 if no measurement was taken, and that fails here as well.
        QVERIFY2(grown >= 0 && grown < (size + 16 * 1024 * 1024) / 1024,
                 qPrintable(QString::number(grown) + " KB more at the peak"));
    }

    // The progress bar follows the bytes compressed into the archive: while the backup holds at
    // the opening of a file, it shows the share of the bytes of the files before it.
    void backupProgressFollowsBytes_data()
    {
        QTest::addColumn<QList<int>>("kilobytes"); // of a.yml, b.yml, ...
        QTest::addColumn<QString>("held");         // the file whose opening holds the backup
        QTest::addColumn<int>("percent");
        QTest::newRow("two alike, at the second") << QList<int>{256, 256} << "b.yml" << 50;
        QTest::newRow("a small one, then a large one") << QList<int>{128, 384} << "b.yml" << 25;
        QTest::newRow("three, at the last") << QList<int>{128, 128, 256} << "c.yml" << 50;
    }
    // Each file is written to an exact size in KB. When the backup is held at the opening of the
    // named file, the bar must show the bytes of the files before it as a share of all bytes: 256
    // of 512 is 50, 128 of 512 is 25, and 256 of 512 at c.yml is 50.
    void backupProgressFollowsBytes()
    {
        QFETCH(QList<int>, kilobytes);
        QFETCH(QString, held);
        QFETCH(int, percent);
        for (int i = 0; i < kilobytes.size(); ++i) {
            QByteArray text = "matches:\n";
            // Appends numbered triggers until the text reaches the target size, then cuts it to
            // exactly that size. The changing numbers keep the text from being a single repeated
            // line.
            for (int n = 0; text.size() < kilobytes.at(i) * 1024; ++n)
                text += "  - trigger: \":m" + QByteArray::number(n) + "\"\n    replace: \"" + QByteArray::number(n * 31) + "\"\n";
            text.truncate(kilobytes.at(i) * 1024);
            // Index 0, 1 and 2 give a.yml, b.yml and c.yml, matching the held names in the rows.
            EditorTestEnv::writeFile(env->work(QString(QChar(u'a' + i)) + QStringLiteral(".yml")), text);
        }
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        QSemaphore entered, release;
        backupcases::ReadHook hook([&](const QString &path, qint64 read) {
            // Held only on the first opening of the named file. entered tells the timer to start
            // reading the bar.
            if (path == held && read == -1 && entered.available() == 0) {
                entered.release();
                release.tryAcquire(1, 60000); // bounded: a fault shows as a failed check below
            }
        });
        int seen = -1, ticks = 0;
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        QTimer tick;
        tick.setInterval(10);
        // Runs on the window's event loop while the backup is held. It reads the bar's value each
        // time the dialog is visible.
        connect(&tick, &QTimer::timeout, w.get(), [&] {
            if (entered.available() == 0)
                return;
            auto *dialog = w->findChild<QProgressDialog *>(QStringLiteral("BackupProgress"));
            if (!dialog || !dialog->isVisible())
                return; // it shows after a moment
            seen = dialog->value();
            // The bar is brought up to date every 50 ms: a few looks, bounded.
            if (seen == percent || ++ticks > 300) {
                tick.stop();
                release.release();
            }
        });
        tick.start();
        DialogScript s;
        s.path(dest).answer(Answer::No).answer(Answer::No);
        w->miActivBak->trigger();
        tick.stop();
        release.release();
        // The last value seen must be the expected share. A bar that never reached it shows its
        // last value here.
        QCOMPARE(seen, percent);
        QVERIFY(s.unexpected().isEmpty());
        QCOMPARE(captionsOf(s).last(), QStringLiteral("Backup created"));
    }

    // A second backup in the same minute adds to the archive of the first, a file whose name is
    // not UTF-8 too: its member is replaced by the file as it is now, stored once by its bytes.
    void backupSameMinuteRawName_data()
    {
        QTest::addColumn<QByteArray>("name");
        // Each row is named by the percent-encoded bytes, so the row name stays readable text
        // whatever the bytes are.
        for (const QByteArray &bytes : rawnames::byteSequences())
            QTest::newRow(bytes.toPercentEncoding().constData()) << QByteArray(bytes + ".yml");
        // Here the file's own name is UTF-8, and the folder above it carries the byte that is not.
        QTest::newRow("in a subfolder of such a name") << QByteArray("sub\xE9/x.yml");
    }
    void backupSameMinuteRawName()
    {
        QFETCH(QByteArray, name);
        writeMatchFiles({"a.yml"});
        const QByteArray raw = QFile::encodeName(env->work()) + '/' + name;
        // The file is made and removed with raw bytes through POSIX calls, since a QString path
        // could not carry a name that is not UTF-8. The destructor runs even when a check fails.
        struct Remove
        {
            QByteArray path;
            ~Remove()
            {
                ::unlink(path.constData());
                // rmdir removes only an empty folder. For a name at the top level,
                // path.left(slash) is the work folder, which still holds a.yml, so the work folder
                // stays.
                if (const qsizetype slash = path.lastIndexOf('/'); slash > 0)
                    ::rmdir(path.left(slash).constData());
            }
        } remove{raw};
        QVERIFY(rawnames::writeFile(raw, "matches:\n  - trigger: \":one\"\n"));
        // A name with a slash sits in a subfolder, and the backup reaches it only with subfolders
        // included.
        const bool subfolder = name.contains('/');
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        auto w = env->window();
        QList<Question> first, second;
        {
            Clock::FixedTime fixed(Morning);
            first = backup(w.get(), dest, subfolder ? Answer::Yes : Answer::No);
        }
        // Rewritten between the runs, so the check below can tell which version the archive kept.
        QVERIFY(rawnames::writeFile(raw, "matches:\n  - trigger: \":two\"\n"));
        {
            Clock::FixedTime fixed(Morning.addSecs(50));
            second = backup(w.get(), dest, subfolder ? Answer::Yes : Answer::No);
        }
        // Both runs report the names stored by their bytes, and both still count as created.
        for (const QList<Question> &asked : {first, second}) {
            QCOMPARE(asked.size(), 3);
            QVERIFY2(asked.at(2).caption == QLatin1String("Backup created"), qPrintable(asked.at(2).text));
            QVERIFY2(asked.at(2).text.contains(QStringLiteral("Stored under names that are not UTF-8")),
                     qPrintable(asked.at(2).text));
        }
        QCOMPARE(zipFilesIn(dest), QStringList{"espanso_backup_261215_0907.zip"});
        const QList<backupcases::Member> members = backupcases::members(dest + QStringLiteral("/espanso_backup_261215_0907.zip"));
        // Two runs in the same minute, yet the raw name appears once: its member was replaced, not
        // added again.
        QCOMPARE(backupcases::names(members), (QList<QByteArray>{"a.yml", name}));
        for (const backupcases::Member &m : members)
            if (m.name == name)
                QCOMPARE(m.bytes, QByteArray("matches:\n  - trigger: \":two\"\n"));
    }

    // A destination whose disk fills up under the write: the error names the archive and the
    // reason, the archive of the same minute stays as it was and nothing is left beside it.
    void backupOnFullDisk()
    {
        const QString dest = env->path(QStringLiteral("dest"));
        QDir().mkpath(dest);
        TmpfsMount disk(dest);
        // Mounting needs rights the test may lack. The case is then skipped, not failed.
        if (!disk.mounted())
            QSKIP("a tmpfs cannot be mounted here");
        writeMatchFiles({"a.yml"});
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        // Makes the archive whose bytes the failed write must leave untouched.
        backup(w.get(), dest, Answer::No);
        const QString archive = dest + QStringLiteral("/espanso_backup_261215_0907.zip");
        const QByteArray earlier = EditorTestEnv::readFile(archive);
        QVERIFY(!earlier.isEmpty());
        // Bytes that do not compress, more than the 4 MB disk holds.
        QByteArray noise(6 * 1024 * 1024, '\0');
        // A 32-bit xorshift sequence. Its bytes give deflate nothing to shrink, so the archive
        // cannot fit on the small disk.
        quint32 x = 2463534242u;
        for (char &c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        EditorTestEnv::writeFile(env->work(QStringLiteral("noise.yml")), noise);
        DialogScript s;
        // Folder, subfolder No, then OK for the error box. No closing question is expected.
        s.path(dest).answer(Answer::No).answer(Answer::OK);
        w->miActivBak->trigger();
        QVERIFY(s.unexpected().isEmpty());
        QCOMPARE(s.questions().size(), 3);
        const Question &error = s.questions().at(2);
        QCOMPARE(error.kind, Kind::Error);
        QVERIFY2(error.text.contains(QStringLiteral("Cannot write zip archive \"") + archive + QStringLiteral("\"")),
                 qPrintable(error.text));
        // The error carries the system's reason for the failed write, not only the archive's name.
        QVERIFY2(error.text.contains(QStringLiteral("No space left on device")), qPrintable(error.text));
        QCOMPARE(EditorTestEnv::readFile(archive), earlier);
        // The failed write leaves no temporary or partial file beside the old archive.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"espanso_backup_261215_0907.zip"});
    }

    // ---- file list copy ---------------------------------------------------------

    void fileListCopy_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Answer>("subfolders");
        QTest::addColumn<QString>("expected"); // %W = the active folder
        // The heading date is English under the German locale, with lines joined by CR LF.
        const QString head = QStringLiteral("List generated on:\r\nTue 15 Dec 2026 at 09:07\r\n");
        // Files are listed by name only and sorted: b.yml is written first but a.yml comes first.
        // The file in sub is left out without subfolders.
        QTest::newRow("active folder")
            << QStringList{"b.yml", "a.yml", "sub/c.yml"} << Answer::No
            << head + QStringLiteral("Active folder:\r\n%W\r\nYML files in folder:\r\na.yml\r\nb.yml");
        // With no .yml at the top level, the list ends with the two placeholder lines instead of
        // names.
        QTest::newRow("empty folder: the placeholder rows")
            << QStringList{"sub/c.yml"} << Answer::No
            << head + QStringLiteral("Active folder:\r\n%W\r\nYML files in folder:\r\nThere are no YML files\r\n"
                                     "in the active folder!");
        // With subfolders, every file is listed by its full path, sorted across the subfolders.
        QTest::newRow("with subfolders")
            << QStringList{"b.yml", "a.yml", "sub/c.yml", "sub/deeper/d.yml"} << Answer::Yes
            << head + QStringLiteral("Active folder plus subfolders from:\r\n%W\r\nYML files in folder:\r\n%W/a.yml\r\n"
                                     "%W/b.yml\r\n%W/sub/c.yml\r\n%W/sub/deeper/d.yml");
        // With subfolders and no files, the text stops right after the heading of the list. The
        // last line break stays, and there is no placeholder.
        QTest::newRow("with subfolders, none there")
            << QStringList{} << Answer::Yes
            << head + QStringLiteral("Active folder plus subfolders from:\r\n%W\r\nYML files in folder:\r\n");
    }
    // Copies the folder's file list to the clipboard after the subfolder question, then confirms
    // with an information box.
    void fileListCopy()
    {
        QFETCH(QStringList, files);
        QFETCH(Answer, subfolders);
        QFETCH(QString, expected);
        writeMatchFiles(files);
        EditorTestEnv::writeFile(env->work(QStringLiteral("notes.txt")), "x");
        Clock::FixedTime fixed(Morning);
        auto w = env->window();
        // Preset so the comparison shows the clipboard was overwritten, even in the row whose list
        // is nearly empty.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        DialogScript s;
        // The subfolder answer first, then OK for the box reporting the copy.
        s.answer(subfolders).answer(Answer::OK);
        w->miActivCopy->trigger();
        // replace works on expected in place and puts the work folder's path in every %W.
        QCOMPARE(QApplication::clipboard()->text(), expected.replace(QStringLiteral("%W"), env->work()));
        QCOMPARE(captionsOf(s), (QStringList{"Confirm folder level", "Clipboard updated"}));
        QCOMPARE(s.questions().at(1).text, QStringLiteral("File list copied to clipboard"));
        QCOMPARE(s.questions().at(1).kind, Kind::Information);
        QVERIFY(s.unexpected().isEmpty());
    }

    // ---- Espanso's commands -----------------------------------------------------

    void commandOutput_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("match list") << QStringLiteral("miListMatch")
                                    << QStringLiteral("Output of Espanso command 'espanso match list'\n\n"
                                                      ":hello - Hello world\n:sig - Kind regards, Jo - Signature\n"
                                                      ":img - Image content");
        QTest::newRow("package list")
            << QStringLiteral("miListPkg")
            << QStringLiteral("Output of Espanso command 'espanso package list'\n\nInstalled packages:\n\n"
                              "- emoji-picker - version: 1.17.0 (espanso-hub)\n"
                              "- dummy-package - version: 0.1.0 (git: https://github.com/espanso/dummy-repository)");
        QTest::newRow("path") << QStringLiteral("miListPath")
                              << QStringLiteral("Output of Espanso command 'espanso path'\n\n"
                                                "Config: /home/jo/.config/espanso\n"
                                                "Packages: /home/jo/.config/espanso/match/packages\n"
                                                "Runtime: /home/jo/.cache/espanso");
    }
    // A new tab is opened first, so the command's output must arrive as a second, new-file tab
    // that becomes the current one at index 1.
    void commandOutput()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        installTool();
        auto w = env->window();
        QVERIFY(w->actNewFileExecute());
        DialogScript s;
        // The action is looked up by object name, so one test body serves all three commands.
        w->findChild<QAction *>(action)->trigger();
        // A run that succeeds asks nothing.
        QVERIFY(s.questions().isEmpty());
        QCOMPARE(tabCaptions(w.get()).size(), 2);
        QCOMPARE(w->PgCtrlEdit->currentIndex(), 1);
        QVERIFY(w->AFrame()->IsNewFile());
        QCOMPARE(w->AFrame()->Memo1->text(), expected);
    }

    // A program at the install place under cache/Programs is run in preference to the fake tool on
    // the search path. Its echoed line shows it was given the argument "path".
    void commandInstallPlaceFirst()
    {
        installTool();
        writeScript(env->path(QStringLiteral("cache/Programs/espanso/espanso")),
                    "#!/bin/sh\necho \"installed tool: $*\"\n");
        auto w = env->window();
        DialogScript s;
        w->miListPathClick();
        QVERIFY(s.questions().isEmpty());
        QCOMPARE(w->AFrame()->Memo1->text(),
                 QStringLiteral("Output of Espanso command 'espanso path'\n\ninstalled tool: path"));
    }

    void commandWithoutTool_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("match list") << QStringLiteral("miListMatch")
                                    << QStringLiteral("Cannot locate Espanso executable\r\nUnable to run match list command ");
        QTest::newRow("package list") << QStringLiteral("miListPkg")
                                      << QStringLiteral("Cannot locate Espanso executable\r\nUnable to run package list command ");
        QTest::newRow("path") << QStringLiteral("miListPath")
                              << QStringLiteral("Cannot locate Espanso executable\r\nUnable to run path list command ");
    }
    // No tool on the search path, and the only file at the install place lacks execute permission.
    // Each command must then refuse with an error box and open no tab.
    void commandWithoutTool()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        // An install place that is no program does not count.
        const QString place = env->path(QStringLiteral("cache/Programs/espanso/espanso"));
        QDir().mkpath(QFileInfo(place).path());
        EditorTestEnv::writeFile(place, "#!/bin/sh\necho never\n");
        // Read and write for the owner but no execute, so the file is not a program.
        QVERIFY(QFile::setPermissions(place, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        auto w = env->window();
        DialogScript s;
        s.answer(Answer::OK);
        w->findChild<QAction *>(action)->trigger();
        QCOMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().at(0).caption, QStringLiteral("Command not run"));
        QCOMPARE(s.questions().at(0).text, text);
        QCOMPARE(s.questions().at(0).kind, Kind::Error);
        QCOMPARE(s.questions().at(0).buttons, Dialogs::Buttons::OK);
        // No tab at all is left, not even an empty one.
        QCOMPARE(w->FrameCount(), 0);
    }

    // A run that fails opens no tab and says why.
    void commandFails_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("textParts");
        QTest::newRow("error exit")
            << QStringLiteral("fail") << QStringLiteral("Command failed")
            << QStringList{"'espanso match list' failed with exit code 3", "unable to connect to the worker process"};
        QTest::newRow("does not end") << QStringLiteral("hang") << QStringLiteral("Command failed")
                                      << QStringList{"'espanso match list' did not end within"};
        QTest::newRow("does not end, with children") << QStringLiteral("children") << QStringLiteral("Command failed")
                                                     << QStringList{"'espanso match list' did not end within"};
        QTest::newRow("cannot start") << QStringLiteral("broken") << QStringLiteral("Command not run")
                                      << QStringList{"'espanso match list' could not be started"};
    }
    // Each mode makes the fake tool fail in a different way. The broken row writes a script whose
    // interpreter does not exist, so the process cannot start at all.
    void commandFails()
    {
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QFETCH(QStringList, textParts);
        if (mode == QLatin1String("broken"))
            writeScript(env->path(QStringLiteral("bin/espanso")), "#!/nonexistent/interpreter\n");
        else
            installTool();
        // The fake tool reads its behaviour from this variable. init and cleanup clear it.
        qputenv("MS_FAKE_ESPANSO_MODE", mode.toUtf8());
        const QString pidBase = env->path(QStringLiteral("tool.pid"));
        const QString pidFile = pidBase + QStringLiteral(".match");
        // The fake tool writes its process ids to files named from this base. The match command
        // adds ".match".
        qputenv("MS_FAKE_ESPANSO_PIDFILE", QFile::encodeName(pidBase));
        auto w = env->window();
        // A short bound, so a hanging tool makes the case wait only half a second, or three
        // seconds with children.
        w->EspansoCmdTimeoutMs = mode == QLatin1String("children") ? 3000 : 500;
        DialogScript s;
        s.answer(Answer::OK);
        w->miListMatchClick();
        // One error box, titled by how the run failed, and no tab opened.
        QCOMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().at(0).caption, caption);
        QCOMPARE(s.questions().at(0).kind, Kind::Error);
        for (const QString &part : textParts)
            QVERIFY2(s.questions().at(0).text.contains(part), qPrintable(s.questions().at(0).text));
        QCOMPARE(w->FrameCount(), 0);
        // a run stopped at its bound ends with every process it started
        if (mode == QLatin1String("children")) {
            // The tool and the processes it started, three ids in all. Each must end within 10
            // seconds of the command returning.
            const QByteArrayList ids = toolprocesses::idsIn(pidFile);
            QCOMPARE(ids.size(), 3);
            for (const QByteArray &id : ids)
                QTRY_VERIFY2_WITH_TIMEOUT(toolprocesses::ended(id), id.constData(), 10000);
        }
    }

    // While the tool runs the window answers: it shows a busy bar with Cancel, typing meanwhile
    // reaches no tab (neither now nor after the run), and Cancel stops the tool and opens no
    // tab. The next run shows its output as ever.
    void commandCancelled_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("match list") << QStringLiteral("miListMatch") << QStringLiteral("espanso match list") << QByteArray("sleep");
        QTest::newRow("package list") << QStringLiteral("miListPkg") << QStringLiteral("espanso package list") << QByteArray("sleep");
        QTest::newRow("path") << QStringLiteral("miListPath") << QStringLiteral("espanso path") << QByteArray("sleep");
        // the processes the tool started end with it
        QTest::newRow("match list, tool with children") << QStringLiteral("miListMatch") << QStringLiteral("espanso match list")
                                                        << QByteArray("children");
        QTest::newRow("package list, tool with children") << QStringLiteral("miListPkg") << QStringLiteral("espanso package list")
                                                          << QByteArray("children");
    }
    // With the window shown, a posted call runs during the command. It waits for the tool to
    // start, types into the open tab, then clicks Cancel on the busy dialog. After that, the
    // typing must not have reached the tab, every process must be gone, and a normal run must
    // still work.
    void commandCancelled()
    {
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(QByteArray, mode);
        installTool();
        const QString pidBase = env->path(QStringLiteral("tool.pid"));
        // a tool with children names its file by the command (the start's own "path" run writes another)
        const QString pidFile = mode == "children" ? pidBase + QLatin1Char('.') + label.section(QLatin1Char(' '), 1, 1) : pidBase;
        qputenv("MS_FAKE_ESPANSO_MODE", mode);
        qputenv("MS_FAKE_ESPANSO_PIDFILE", QFile::encodeName(pidBase));
        auto w = env->window();
        // Shown and exposed, so key and mouse events reach real widgets.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The bound of the run, should Cancel not stop it.
        w->EspansoCmdTimeoutMs = 15000;
        TfEdit *tab = w->actNewFileExecute();
        QVERIFY(tab);
        // The tab's text before the run. At the end it must be unchanged, proving that "zz" never
        // arrived.
        const QString before = tab->Memo1->text();
        bool answered = false, cancelled = false;
        QString shownLabel;
        // Posted before the command: handled only while the window answers during the run.
        QTimer::singleShot(0, w.get(), [&] {
            answered = true;
            // The tool has started once it has written its process id (at most a few seconds).
            for (int i = 0; i < 500 && !QFileInfo::exists(pidFile); ++i)
                QTest::qWait(10);
            // Typed while the tool runs. The check after the run shows none of it reached the tab.
            QTest::keyClicks(tab->Memo1, QStringLiteral("zz"));
            auto *d = w->findChild<QProgressDialog *>(QStringLiteral("EspansoCmdProgress"));
            // The first push button of the dialog is taken as Cancel, and its text decides whether
            // it is clicked.
            QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr;
            if (button && button->text() == QStringLiteral("Cancel")) {
                shownLabel = d->labelText();
                cancelled = true;
                // Shown before the click, since the dialog may not be visible yet when the tool
                // has only just started.
                d->show();
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        {
            DialogScript s;
            w->findChild<QAction *>(action)->trigger();
            // Cancel is silent: no box is asked.
            QVERIFY(s.questions().isEmpty());
        }
        QVERIFY(answered);
        QVERIFY(cancelled);
        QCOMPARE(shownLabel, QStringLiteral("Running '") + label + QStringLiteral("'..."));
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("EspansoCmdProgress")));
        // Lets any queued events run, so a tab opened late or typing delivered late would show in
        // the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(tab->Memo1->text(), before);
        // The tool is gone, and so is every process it started (one left without its parent may
        // stay a zombie until the system reaps it: it runs no more).
        const QByteArrayList ids = toolprocesses::idsIn(pidFile);
        QCOMPARE(ids.size(), mode == "children" ? 3 : 1);
        // The tool's own process, the first id, must already be gone from /proc when the command
        // returns.
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(ids.at(0))), ids.at(0).constData());
        for (const QByteArray &id : ids)
            QTRY_VERIFY2_WITH_TIMEOUT(toolprocesses::ended(id), id.constData(), 10000);

        // The next run uses the normal mode and must open its output as the second tab.
        qunsetenv("MS_FAKE_ESPANSO_MODE");
        w->findChild<QAction *>(action)->trigger();
        QCOMPARE(w->FrameCount(), 2);
        QVERIFY(w->AFrame()->Memo1->text().startsWith(QStringLiteral("Output of Espanso command '") + label
                                                      + QStringLiteral("'\n\n")));
    }

    // ---- Espanso's log ----------------------------------------------------------

    void logOpens_data()
    {
        // The caret row expected after opening: four lines give 2, three give 1, and two, one or
        // no lines give 0, always at column 0.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretLine");
        // The last line break is dropped from the shown text.
        QTest::newRow("UTF-8 lines") << QByteArray("12:01:02 [worker(1)] [INFO] a\n12:01:03 [worker(1)] [INFO] b\n"
                                                   "12:01:04 [worker(1)] [WARN] c\n12:01:05 [worker(1)] [INFO] d\n")
                                     << QStringLiteral("12:01:02 [worker(1)] [INFO] a\n12:01:03 [worker(1)] [INFO] b\n"
                                                       "12:01:04 [worker(1)] [WARN] c\n12:01:05 [worker(1)] [INFO] d")
                                     << 2;
        // The signature is removed and CR LF becomes LF in the shown text.
        QTest::newRow("UTF-8 signature, CR LF") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\nline 2\r\nline 3")
                                                << QStringLiteral("caf\u00e9\nline 2\nline 3") << 1;
        // The length is given because the bytes contain zeros, which would otherwise end the array
        // at the first one.
        QTest::newRow("UTF-16 LE signature") << QByteArray("\xFF\xFE" "o\0n\0e\0\n\0t\0w\0o\0\n\0", 16)
                                             << QStringLiteral("one\ntwo") << 0;
        QTest::newRow("one line") << QByteArray("only\n") << QStringLiteral("only") << 0;
        QTest::newRow("empty") << QByteArray() << QString() << 0;
    }
    // A match file is opened first, so the log comes as the second tab. The log is shown read-only
    // and unmodified, and while it is active the trigger tree shows only its placeholder row.
    void logOpens()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, caretLine);
        writeLog(bytes);
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches:\n  - trigger: \":a\"\n");
        auto w = env->window();
        // OpenFile must succeed, or the tab order checked below would not hold.
        QVERIFY(w->OpenFile(env->work(QStringLiteral("a.yml"))));
        DialogScript s;
        w->TBtnLog->click();
        QVERIFY(s.questions().isEmpty());
        QCOMPARE(tabCaptions(w.get()), (QStringList{"a.yml", LogCaption}));
        QCOMPARE(w->PgCtrlEdit->currentIndex(), 1);
        SyntaxMemo *memo = w->AFrame()->Memo1;
        QCOMPARE(memo->text(), text);
        QVERIFY(memo->isReadOnly());
        QVERIFY(!w->AFrame()->Modified());
        QCOMPARE(memo->caretLine(), caretLine);
        QCOMPARE(memo->caretColumn(), 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - ") + LogCaption);
        QCOMPARE(w->TriggerNodeCount(), 1);
        QCOMPARE(w->TVFile->topLevelItem(0)->text(0), QStringLiteral("Open a YML file to see triggers"));
        QCOMPARE(w->TBtnLogTag, 0);
    }

    // With ShowPath=0 the title is the bare name, without the tab caption.
    void logCaptionWithoutPath()
    {
        env->writeIni(QStringLiteral("ShowPath=0\n"));
        writeLog("x\n");
        auto w = env->window();
        w->TBtnLogClick();
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith"));
        QCOMPARE(tabCaptions(w.get()), QStringList{LogCaption});
    }

    // Tabs: Untitled01, the log, Untitled02, Untitled03. The reload comes from
    // the log tab itself (button or tab menu) or from the last tab.
    void logReload_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fromLogTab");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("button on the log tab") << QStringLiteral("button") << true << QList<Answer>{} << true;
        QTest::newRow("tab menu on the log tab") << QStringLiteral("tabmenu") << true << QList<Answer>{} << true;
        QTest::newRow("button on another tab, Yes")
            << QStringLiteral("button") << false << QList<Answer>{Answer::Yes} << true;
        QTest::newRow("button on another tab, No")
            << QStringLiteral("button") << false << QList<Answer>{Answer::No} << false;
    }
    // The log is rewritten after it was opened. Reloading from the log tab asks nothing. From
    // another tab it asks first, and Yes replaces the old tab with a new one at the end, while No
    // leaves everything as it was.
    void logReload()
    {
        QFETCH(QString, how);
        QFETCH(bool, fromLogTab);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, reloaded);
        writeLog("first\n");
        auto w = env->window();
        w->actNewFileExecute();
        w->TBtnLogClick();
        // QPointer becomes null when the old log tab is deleted, so the check can tell a replaced
        // tab from a kept one.
        QPointer<TfEdit> oldLog = w->AFrame();
        w->actNewFileExecute();
        TfEdit *last = w->actNewFileExecute();
        QCOMPARE(tabCaptions(w.get()), (QStringList{"Untitled01", LogCaption, "Untitled02", "Untitled03"}));
        writeLog("first\nsecond\nthird\n");
        // Picks the tab the reload is started from.
        w->SetAFrame(fromLogTab ? oldLog.data() : last);

        DialogScript s;
        for (Answer a : answers)
            s.answer(a);
        if (how == QLatin1String("tabmenu")) {
            // The tab menu is prepared first. The test then requires its reload item to be enabled
            // on the log tab.
            w->PopTabPopup();
            QVERIFY(w->iTabReload->isEnabled());
            w->iTabReload->trigger();
        } else {
            w->TBtnLog->click();
        }
        QVERIFY(s.unexpected().isEmpty());
        // Every scripted answer was used, so in the No row the single answer went to the reload
        // question.
        QCOMPARE(s.pendingAnswers(), 0);
        if (fromLogTab) {
            QVERIFY(s.questions().isEmpty());
        } else {
            QCOMPARE(s.questions().size(), 1);
            QCOMPARE(s.questions().at(0).caption, QStringLiteral("Log already open"));
            QCOMPARE(s.questions().at(0).text, QStringLiteral("Espanso log is already loaded\r\nDo you want to reload it?"));
            QCOMPARE(s.questions().at(0).kind, Kind::Confirmation);
            QCOMPARE(s.questions().at(0).buttons, Dialogs::Buttons::YesNo);
        }
        if (reloaded) {
            QVERIFY(oldLog.isNull());
            // The new log tab is added after the last tab, and the old one in the second place is
            // gone.
            QCOMPARE(tabCaptions(w.get()), (QStringList{"Untitled01", "Untitled02", "Untitled03", LogCaption}));
            QCOMPARE(w->PgCtrlEdit->currentIndex(), 3);
            QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("first\nsecond\nthird"));
            QVERIFY(w->AFrame()->Memo1->isReadOnly());
            // Three lines give caret row 1, the same as in logOpens.
            QCOMPARE(w->AFrame()->Memo1->caretLine(), 1);
        } else {
            QVERIFY(!oldLog.isNull());
            QCOMPARE(tabCaptions(w.get()), (QStringList{"Untitled01", LogCaption, "Untitled02", "Untitled03"}));
            QCOMPARE(w->AFrame(), last);
            // Declining leaves the old tab showing the log as it was first read.
            QCOMPARE(oldLog->Memo1->text(), QStringLiteral("first"));
        }
        QCOMPARE(w->TBtnLogTag, 0);
        // The log tab holds no untitled number.
        w->actNewFileExecute();
        QCOMPARE(tabCaptions(w.get()).last(), QStringLiteral("Untitled04"));
    }

    // A named pipe in the log's place is refused with the reason, never opened for reading.
    void logNamedPipe()
    {
        QDir().mkpath(QFileInfo(logPath()).absolutePath());
        QVERIFY(specialfiles::makeFifo(logPath()));
        const specialfiles::FifoWatch watch(logPath());
        auto w = env->window();
        DialogScript s;
        s.answer(Answer::OK);
        w->TBtnLogClick();
        QVERIFY2(!watch.readerSeen(), "the FIFO was opened for reading");
        QCOMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().at(0).caption, QStringLiteral("Log not read"));
        QVERIFY2(s.questions().at(0).text.endsWith(QLatin1String("It is a named pipe (FIFO), not a regular file")),
                 qPrintable(s.questions().at(0).text));
        QCOMPARE(w->FrameCount(), 0);
    }

    // A missing log gives an error box naming its path and no tab. Once the file appears, the log
    // opens. When it is removed again, a reload from its tab reports the error and keeps the text
    // already shown.
    void logMissing()
    {
        auto w = env->window();
        DialogScript s;
        s.answer(Answer::OK);
        w->TBtnLogClick();
        QCOMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().at(0).kind, Kind::Error);
        QCOMPARE(s.questions().at(0).caption, QStringLiteral("Log not read"));
        // The path is shown with native separators.
        QVERIFY2(s.questions().at(0).text.contains(QDir::toNativeSeparators(logPath())), qPrintable(s.questions().at(0).text));
        // No empty log tab is left behind.
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(w->TBtnLogTag, 0);
        // Once there, the log opens.
        writeLog("late\n");
        {
            DialogScript again;
            // After the earlier error, a click on the button opens the log without asking
            // anything.
            w->TBtnLog->click();
            QVERIFY(again.questions().isEmpty());
        }
        QCOMPARE(tabCaptions(w.get()), QStringList{LogCaption});
        QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("late"));
        // Gone again, a reload from its tab says so and the tab keeps what it shows.
        QVERIFY(QFile::remove(logPath()));
        DialogScript gone;
        gone.answer(Answer::OK);
        // The active tab is the log tab here, so this click is a reload from it.
        w->TBtnLog->click();
        QCOMPARE(captionsOf(gone), QStringList{"Log not read"});
        QCOMPARE(tabCaptions(w.get()), QStringList{LogCaption});
        QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("late"));
        QCOMPARE(w->TBtnLogTag, 0);
    }

    // ---- the escape dialog ------------------------------------------------------

    void hexUniOpensModally()
    {
        auto w = env->window();
        QString seen;
        bool modal = false;
        // Posted before the trigger, so it runs inside the dialog's own event loop. Rejecting the
        // dialog lets the trigger return.
        QTimer::singleShot(0, this, [&] {
            if (auto *dlg = qobject_cast<TfHexUni *>(QApplication::activeModalWidget())) {
                seen = dlg->metaObject()->className();
                modal = dlg->isModal();
                dlg->reject();
            }
        });
        w->miHexUni->trigger();
        QCOMPARE(seen, QStringLiteral("TfHexUni"));
        QVERIFY(modal);
        // Once rejected, no modal widget is left.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Creates the application object and runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestToolCommands)
#include "tst_toolcommands.moc"
