// Matchdash's about box, help commands, theme menu and the zip backup of the active folder.
#include "Clock.h"
#include "MdTestUtil.h"
#include "../common/BackupCases.h"
#include "../common/MinimisedModal.h"
#include "Themes.h"
#include "VersionInfo.h"
#include "fmAbout.h"
#include "fmProps.h"
#include "fmUsrAdv.h"

#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTextBrowser>
#include <QUrl>

#include <zip.h>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

struct ZipFacts
{
    QStringList entries;
    QString comment;
    bool ok = false;
};

ZipFacts readZip(const QString &path)
{
    ZipFacts facts;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return facts;
    facts.ok = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        facts.entries << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    facts.entries.sort();
    int length = 0;
    if (const char *c = zip_get_archive_comment(z, &length, 0))
        facts.comment = QString::fromUtf8(c, length);
    zip_close(z);
    return facts;
}

// The bytes of one member of an archive; empty when it is not there.
QByteArray readEntry(const QString &path, const QString &name)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return QByteArray();
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name.toUtf8().constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t *f = zip_fopen(z, name.toUtf8().constData(), 0)) {
            bytes.resize(qsizetype(st.size));
            if (zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size))
                bytes.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    return bytes;
}

} // namespace

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void open(const QUrl &url) { Opened << url; }
};

class TstAboutHelp : public QObject
{
    Q_OBJECT

    UrlRecorder recorder;

private slots:
    void initTestCase()
    {
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    void init() { recorder.Opened.clear(); }

    void aboutPages()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        QVERIFY(w.BBMain8Abt->isEnabled());
        QString caption, version, uses, usesCaption;
        mdtest::ModalAnswer<TfAbt> answer([&](TfAbt *d) {
            caption = d->windowTitle();
            version = d->Version->text();
            d->PgCtrlAbt->setCurrentIndex(1);
            usesCaption = d->windowTitle();
            uses = d->REUses->toPlainText();
            d->BtnOKUses->click();
        });
        w.BBMain8Abt->trigger();
        QVERIFY(answer.seen());
        QCOMPARE(caption, QStringLiteral("Matchdash - About"));
        QCOMPARE(version, QStringLiteral("Version ") + VersionInfo::self().productVersion());
        QCOMPARE(usesCaption, QStringLiteral("Matchdash - Uses"));
        QCOMPARE(uses.trimmed(), about::AcknowledgementText().trimmed());
    }

    // Only the caption of the page shown is bold, with or without a theme: a caption has more
    // ink while its page is shown than while the other one is.
    void aboutActiveCaptionBold_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("no theme") << Themes::NativeIndex;
        QTest::newRow("light theme") << 16;
        QTest::newRow("dark theme") << 17;
    }
    void aboutActiveCaptionBold()
    {
        QFETCH(int, theme);
        mdtest::Env env;
        Themes::apply(theme);
        TfAbt d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTabBar *bar = d.PgCtrlAbt->tabBar();
        // the pixels that stand out from the tab's own paper (its most frequent colour)
        auto ink = [&](int tab) {
            const QImage shot = bar->grab(bar->tabRect(tab)).toImage();
            QHash<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    ++counts[shot.pixel(x, y)];
            QRgb paper = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(paper))
                    paper = it.key();
            const int paperLight = QColor(paper).lightness();
            int marked = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    marked += qAbs(shot.pixelColor(x, y).lightness() - paperLight) > 96 ? 1 : 0;
            return marked;
        };
        for (const int tab : {0, 1}) {
            d.PgCtrlAbt->setCurrentIndex(1 - tab);
            const int idle = ink(tab);
            d.PgCtrlAbt->setCurrentIndex(tab);
            const int active = ink(tab);
            QVERIFY2(idle > 0 && active * 100 >= idle * 115,
                     qPrintable(QStringLiteral("tab %1: %2 pixels of ink shown, %3 not shown").arg(tab).arg(active).arg(idle)));
        }
        Themes::apply(Themes::NativeIndex);
    }

    // The about box and the settings dialog have one size: the window manager offers no
    // handle to change it and no maximise button.
    void dialogsKeepTheirSize_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("about") << "about";
        QTest::newRow("settings") << "settings";
    }
    void dialogsKeepTheirSize()
    {
        QFETCH(QString, dialog);
        mdtest::Env env;
        env.noAdvice();
        std::unique_ptr<QDialog> d;
        if (dialog == QLatin1String("about"))
            d = std::make_unique<TfAbt>();
        else
            d = std::make_unique<TfProps>();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->size(), d->minimumSize());
        QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // what it shows fits in that size
        QVERIFY(d->size().expandedTo(d->minimumSizeHint()) == d->size());
    }

    // The page names what this build is made of, each with its source and licence.
    void acknowledgements()
    {
        const QStringList lines = about::AcknowledgementText().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Acknowledgement is given for use of the software "));
        QCOMPARE(lines.value(1), QStringLiteral("listed below."));
        QCOMPARE(lines.value(2), QString());
        QStringList names;
        for (int i = 3; i + 3 < lines.size(); i += 4) {
            QVERIFY(lines.at(i).startsWith(QLatin1String("* ")) && lines.at(i).endsWith(QLatin1String(" from:")));
            QVERIFY(lines.at(i + 1).startsWith(QLatin1String("https://")));
            QVERIFY(lines.at(i + 2).startsWith(QLatin1String("License: ")));
            QVERIFY(lines.at(i + 2).contains(QLatin1String(" per https://")));
            QCOMPARE(lines.at(i + 3), QString());
            names << lines.at(i).mid(2).chopped(6);
        }
        for (const char *part : {"Qt 6", "SimpleIni", "ICU", "JSON for Modern C++", "libcsv", "libzip", "zlib", "libelf",
                                 "Font Awesome", "DejaVu"})
            QVERIFY2(names.join(QLatin1Char('|')).contains(QLatin1String(part)), part);
        // none of the original program's components, which this build does not contain
        for (const char *absent : {"ButtonBar", "Cromis", "Abbrevia", "mxWebUpdate", "TPJVersionInfo", "Neslib"})
            QVERIFY2(!about::AcknowledgementText().contains(QLatin1String(absent)), absent);
    }

    void linkTargets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");
        QTest::newRow("with scheme") << "https://libzip.org/" << "https://libzip.org/";
        QTest::newRow("www.") << "www.example.org/x" << "https://www.example.org/x";
        QTest::newRow("WWW. case ignored") << "WWW.example.org" << "https://www.example.org";
        QTest::newRow("mailto unchanged") << "mailto:someone@example.org" << "mailto:someone@example.org";
    }
    void linkTargets()
    {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QCOMPARE(about::LinkTarget(address).toString(), target);
    }

    // A click on an address opens it and closes the box.
    void linkClick()
    {
        mdtest::Env env;
        TfAbt d;
        d.show();
        d.REUsesLinkClick(QUrl(QStringLiteral("www.qt.io")));
        QCOMPARE(recorder.Opened, QList<QUrl>{QUrl(QStringLiteral("https://www.qt.io"))});
        QVERIFY(!d.isVisible());
    }

    void usesColour_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("colour"); // empty: left as it was
        QTest::newRow("dark") << 7 << "#fafafa";
        QTest::newRow("light") << 3 << "window";
        QTest::newRow("native") << 18 << "";
    }
    void usesColour()
    {
        QFETCH(int, theme);
        QFETCH(QString, colour);
        mdtest::Env env;
        Ini::writeInteger(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), theme);
        TfAbt d;
        const QColor before = d.REUses->palette().color(QPalette::Text);
        d.show();
        d.PgCtrlAbt->setCurrentIndex(1);
        const QColor now = d.REUses->palette().color(QPalette::Text);
        if (colour.isEmpty())
            QCOMPARE(now, before);
        else if (colour == QLatin1String("window"))
            QCOMPARE(now, d.palette().color(QPalette::WindowText));
        else
            QCOMPARE(now.name(), colour);
    }

    void helpCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("Espanso docs") << "iHlpDocs" << "https://espanso.org/docs/";
        QTest::newRow("tips") << "iHlpTips" << "/usage/tips/";
        QTest::newRow("troubleshooting") << "iHlpTrouble" << "/support/troubleshoot/";
        QTest::newRow("changelog") << "iHlpChgLog" << "/setup/changelog/";
        QTest::newRow("license") << "iHlpLic" << "/support/license/";
    }
    void helpCommands()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        QAction *a = w.findChild<QAction *>(action);
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QCOMPARE(recorder.Opened.size(), 1);
        QVERIFY2(recorder.Opened.first().toString().endsWith(path), qPrintable(recorder.Opened.first().toString()));
        QCOMPARE(recorder.Opened.first().scheme(), QStringLiteral("https"));
    }

    // With no browser to start, a help command says so and shows the address
    // to copy, instead of doing nothing visible.
    void helpWithoutBrowserSaysSo()
    {
        mdtest::Env env;
        env.noAdvice();
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(env.dir.filePath(QStringLiteral("bin"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        TfMain w;
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        w.findChild<QAction *>(QStringLiteral("iHlpDocs"))->trigger();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        qputenv("PATH", oldPath);
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("No web browser could be started to open this address. Copy it to open it yourself:\r\n"
                                "https://espanso.org/docs/"));
        QVERIFY(recorder.Opened.isEmpty());
    }

    void userAdvice()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        bool hidden = false;
        int height = 0;
        mdtest::ModalAnswer<TfUsrAdv> answer([&](TfUsrAdv *d) {
            hidden = !d->ChkHide->isVisible();
            height = d->height();
            d->BtnOK->click();
        });
        w.iHlpAdv->trigger();
        QVERIFY(answer.seen());
        QVERIFY(hidden);
        QCOMPARE(height, 332);
    }

    void theme_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("Fluent Night") << 2;
        QTest::newRow("Native - no theme") << 18;
    }
    void theme()
    {
        QFETCH(int, index);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.iApp[index]->trigger();
        QVERIFY(w.iApp[index]->isChecked());
        QCOMPARE(Ini::readInteger(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), -1), index);
        QCOMPARE(Themes::current(), index);
        w.iApp[0]->trigger();
    }

    // A drop-down button of the window is drawn as hovered only while the pointer is over it,
    // also after its menu closed with the pointer elsewhere.
    void dropDownNotHoveredAfterMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Theme") << QStringLiteral("BBMainTheme");
        QTest::newRow("Sort") << QStringLiteral("BBMainSort");
        QTest::newRow("Help") << QStringLiteral("BBMainHelp");
    }
    void dropDownNotHoveredAfterMenu()
    {
        QFETCH(QString, button);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *b = w.findChild<QToolButton *>(button);
        QVERIFY(b && b->menu());
        for (const bool over : {false, true}) {
            QCursor::setPos(over ? b->mapToGlobal(b->rect().center()) : w.mapToGlobal(QPoint(w.width() / 2, w.height() - 5)));
            b->setAttribute(Qt::WA_UnderMouse, !over);
            emit b->menu()->aboutToHide();
            QApplication::processEvents();
            QCOMPARE(b->testAttribute(Qt::WA_UnderMouse), over);
        }
    }

    // A modal dialog that the window manager minimises takes the main window with it; restoring
    // the main window brings the dialog back in front, and so does restoring the dialog itself.
    void minimisedDialogTakesTheWindow_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("restoreWindow"); // else the dialog is restored
        for (const char *opener : {"Settings", "About", "User advice"}) {
            QTest::newRow(QByteArray(opener).append(", window restored").constData()) << opener << true;
            QTest::newRow(QByteArray(opener).append(", dialog restored").constData()) << opener << false;
        }
    }
    void minimisedDialogTakesTheWindow()
    {
        QFETCH(QString, opener);
        QFETCH(bool, restoreWindow);
        mdtest::Env env;
        env.noAdvice();
        TfMain win;
        TfMain *w = &win;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // minimised together, then both back
        const QList<bool> seen = testcommon::MinimiseModalDialog(w, restoreWindow, [&] {
            if (opener == QLatin1String("Settings"))
                w->BBMain5Set->trigger();
            else if (opener == QLatin1String("About"))
                w->BBMain8Abt->trigger();
            else
                w->iHlpAdv->trigger();
        });
        QCOMPARE(seen, (QList<bool>{true, true, true, true}));
    }

    // ---- backup -------------------------------------------------------------------------------

    void backup_data()
    {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QStringList>("entries");
        // the metadata files go with the match files, so a restored folder keeps its marks; every
        // match file goes, hidden ones too
        QTest::newRow("this folder") << false << QStringList{".hidden.yml", "a.yml", "b.yml", "mt_metadata.json"};
        QTest::newRow("with subfolders")
            << true
            << QStringList{".hidden.yml", ".private/d.yml", "a.yml", "b.yml", "mt_metadata.json", "sub/c.yml", "sub/mt_metadata.json"};
    }
    void backup()
    {
        QFETCH(bool, subfolders);
        QFETCH(QStringList, entries);
        Clock::FixedTime fixed(QDateTime(QDate(2026, 5, 20), QTime(9, 30, 15)));
        mdtest::Env env;
        env.noAdvice();
        for (const char *name : {"a.yml", "b.yml", "sub/c.yml", "notes.txt", ".hidden.yml", ".private/d.yml"})
            QVERIFY(mdtest::writeAll(env.match(QLatin1String(name)), "matches:\n"));
        metadata::WriteFiles({QStringLiteral("a.yml")}, env.match(metadata::FileName));
        metadata::WriteFiles({QStringLiteral("c.yml")}, env.match(QStringLiteral("sub/") + metadata::FileName));
        const QByteArray meta = mdtest::readAll(env.match(metadata::FileName));
        QTemporaryDir out;
        TfMain w;
        QVERIFY(w.iActivBak->isEnabled());
        DialogScript script;
        script.path(out.path()).answer(subfolders ? Answer::Yes : Answer::No).answer(Answer::No);
        w.iActivBak->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select destination folder for backup"));
        // The chooser starts in a folder that exists: the active one.
        QCOMPARE(script.questions().at(0).folder, w.ActiveFlr);
        QVERIFY(QFileInfo(w.ActiveFlr).isDir());
        QCOMPARE(script.questions().at(1).caption, QStringLiteral("Confirm folder level"));
        QCOMPARE(script.questions().at(1).text, QStringLiteral("Do you want to include subfolders?"));
        QCOMPARE(script.questions().at(2).caption, QStringLiteral("Backup created"));
        const QString archive = out.filePath(QStringLiteral("espanso_backup_260520_093015.zip"));
        const ZipFacts facts = readZip(archive);
        QVERIFY(facts.ok);
        QCOMPARE(facts.entries, entries);
        QCOMPARE(readEntry(archive, metadata::FileName), meta);
        // deflated at zlib's usual level, as zip does it: the flags say "normal", not "maximum"
        const QList<backupcases::Compression> methods = backupcases::compressions(archive);
        QCOMPARE(methods.size(), entries.size());
        for (const backupcases::Compression &c : methods) {
            QCOMPARE(c.method, 8);
            QVERIFY2(c.option == 0, qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": option %1").arg(c.option)));
        }
        QCOMPARE(facts.comment, QStringLiteral("YML file backup from ") + QDir::toNativeSeparators(w.ActiveFlr)
                                    + QStringLiteral(" - created with Matchdash on Wed 20 May 2026 at 09:30"));
    }

    // Two backups in one minute get two archives; one in the same second asks before replacing.
    void backupTwice()
    {
        mdtest::Env env;
        env.noAdvice();
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n"));
        QTemporaryDir out;
        TfMain w;
        auto run = [&](const QTime &t, QList<Answer> answers) {
            Clock::FixedTime fixed(QDateTime(QDate(2026, 5, 20), t));
            DialogScript script;
            script.path(out.path());
            for (Answer a : answers)
                script.answer(a);
            w.iActivBakClick();
            return script.questions();
        };
        run(QTime(9, 30, 1), {Answer::No, Answer::No});
        run(QTime(9, 30, 42), {Answer::No, Answer::No});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{"espanso_backup_260520_093001.zip", "espanso_backup_260520_093042.zip"}));
        // the same second: the question comes first; No keeps the archive as it is
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("new.yml")), "matches:\n"));
        QList<Dialogs::Question> asked = run(QTime(9, 30, 42), {Answer::No});
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).caption, QStringLiteral("Confirm overwrite"));
        QCOMPARE(readZip(out.filePath(QStringLiteral("espanso_backup_260520_093042.zip"))).entries, QStringList{"a.yml"});
        // Yes replaces it with a new archive (not one added to the old)
        asked = run(QTime(9, 30, 42), {Answer::Yes, Answer::No, Answer::No});
        QCOMPARE(asked.size(), 4);
        QCOMPARE(readZip(out.filePath(QStringLiteral("espanso_backup_260520_093042.zip"))).entries,
                 (QStringList{"a.yml", "new.yml"}));
    }

    // What is not a match file's bytes in the folder (its metadata file linked out of it too):
    // a link is stored as a link, no text from outside goes in, what is not read is left out
    // and named with its reason in the closing question, which then says the backup is
    // incomplete; a file that a named pipe takes the place of while the backup runs is named too.
    void backupNamesWhatItPassesOver_data()
    {
        backupcases::addKindRows();
        QTest::newRow("metadata file linked out of the folder") << QStringLiteral("metadata link");
        QTest::newRow("swapped for a named pipe while the backup runs") << QStringLiteral("swapped");
    }
    void backupNamesWhatItPassesOver()
    {
        QFETCH(QString, kind);
        Clock::FixedTime fixed(QDateTime(QDate(2026, 5, 20), QTime(9, 30, 15)));
        mdtest::Env env;
        env.noAdvice();
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n"));
        const QString outside = env.dir.filePath(QStringLiteral("outside"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        std::unique_ptr<backupcases::NoReadOverride> noOverride;
        backupcases::Made made;
        std::unique_ptr<backupcases::ReadHook> hook;
        if (kind == QLatin1String("metadata link")) {
            made = backupcases::make(QStringLiteral("link out of the folder"), env.matchFolder, outside, watch,
                                     metadata::FileName);
            // A metadata file that Matchdash reads, naming a file (beside it) by the outside text.
            QVERIFY(mdtest::writeAll(QDir(outside).filePath(QString::fromUtf8(backupcases::OutsideText) + QStringLiteral(".yml")),
                                     "matches:\n"));
            metadata::WriteFiles({QString::fromUtf8(backupcases::OutsideText) + QStringLiteral(".yml")},
                                 QDir(outside).filePath(QStringLiteral("private.yml")));
            QVERIFY(mdtest::readAll(QDir(outside).filePath(QStringLiteral("private.yml"))).contains(backupcases::OutsideText));
        } else if (kind == QLatin1String("swapped")) {
            const QString path = env.match(QStringLiteral("x.yml"));
            QVERIFY(mdtest::writeAll(path, "matches:\n"));
            hook = std::make_unique<backupcases::ReadHook>([&watch, path](const QString &name, qint64 read) {
                if (name == QLatin1String("x.yml") && read == -1 && !watch) {
                    QFile::remove(path);
                    specialfiles::makeFifo(path);
                    watch = std::make_unique<specialfiles::FifoWatch>(path);
                }
            });
            made.line = QStringLiteral("  x.yml: It is a named pipe (FIFO), not a regular file");
            made.whole = false;
        } else {
            made = backupcases::make(kind, env.matchFolder, outside, watch, QStringLiteral("x.yml"), &noOverride);
        }
        if (!made.skip.isEmpty())
            QSKIP(qPrintable(made.skip));
        QTemporaryDir out;
        DialogScript script;
        // A metadata file that is a link is not followed: the window names it once, when it shows.
        const bool metadataLink = kind == QLatin1String("metadata link");
        if (metadataLink)
            script.answer(Answer::OK);
        TfMain w;
        w.show();
        const int before = metadataLink ? 1 : 0;
        QTRY_COMPARE_WITH_TIMEOUT(script.questions().size(), before, 5000);
        if (metadataLink) {
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Metadata file error"));
            QVERIFY2(script.questions().at(0).text.contains(QStringLiteral("link")), qPrintable(script.questions().at(0).text));
        }
        script.path(out.path()).answer(made.subfolders ? Answer::Yes : Answer::No).answer(Answer::No);
        w.iActivBak->trigger();
        noOverride.reset();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), before + 3);
        const Dialogs::Question &closing = script.questions().at(before + 2);
        QCOMPARE(closing.caption, made.whole ? QStringLiteral("Backup created") : QStringLiteral("Backup incomplete"));
        QCOMPARE(closing.kind, made.whole ? Dialogs::Kind::Confirmation : Dialogs::Kind::Warning);
        QVERIFY2(closing.text.contains(made.line + QStringLiteral("\r\n")), qPrintable(closing.text));
        bool opened = false;
        const QList<backupcases::Member> members =
            backupcases::members(out.filePath(QStringLiteral("espanso_backup_260520_093015.zip")), &opened);
        QVERIFY(opened);
        QList<QByteArray> expected{"a.yml"};
        if (!made.member.isEmpty())
            expected << made.member;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(backupcases::names(members), expected);
        for (const backupcases::Member &m : members) {
            QVERIFY2(!m.bytes.contains(backupcases::OutsideText), m.name.constData());
            if (m.name == made.member) {
                QCOMPARE(m.link, made.link);
                QCOMPARE(m.bytes, made.target);
            }
        }
    }

    // What the backup cannot copy as it copies a file, met while listing the folder (a link to a
    // folder, stored as a link; a subfolder that cannot be read), is stored or named once and
    // counted once, though the match files and the metadata files are taken apart.
    void backupNamesEachEntryOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("linked folder") << QStringLiteral("linked folder");
        QTest::newRow("unreadable subfolder") << QStringLiteral("unreadable subfolder");
    }
    void backupNamesEachEntryOnce()
    {
        QFETCH(QString, kind);
        Clock::FixedTime fixed(QDateTime(QDate(2026, 5, 20), QTime(9, 30, 15)));
        mdtest::Env env;
        env.noAdvice();
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        std::unique_ptr<backupcases::NoReadOverride> noOverride;
        QString line;
        const QString locked = env.match(QStringLiteral("locked"));
        struct Unlock
        {
            QString path;
            ~Unlock() { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
        } unlock{locked};
        if (kind == QLatin1String("linked folder")) {
            line = backupcases::make(kind, env.matchFolder, env.dir.filePath(QStringLiteral("outside")), watch).line;
        } else {
            QVERIFY(mdtest::writeAll(env.match(QStringLiteral("locked/x.yml")), "matches:\n"));
            QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
            noOverride = std::make_unique<backupcases::NoReadOverride>();
            if (!backupcases::NoReadOverride::unreadable(locked + QStringLiteral("/x.yml")))
                QSKIP("a folder without permissions is readable here");
            line = QStringLiteral("  locked/: Permission denied");
        }
        QTemporaryDir out;
        TfMain w;
        DialogScript script;
        script.path(out.path()).answer(Answer::Yes).answer(Answer::No);
        w.iActivBak->trigger();
        noOverride.reset();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        const QString text = script.questions().at(2).text;
        QCOMPARE(text.count(line + QStringLiteral("\r\n")), 1);
        const QList<backupcases::Member> members =
            backupcases::members(out.filePath(QStringLiteral("espanso_backup_260520_093015.zip")));
        if (kind == QLatin1String("linked folder")) {
            QCOMPARE(script.questions().at(2).caption, QStringLiteral("Backup created"));
            QCOMPARE(backupcases::names(members), (QList<QByteArray>{"a.yml", "linked"}));
        } else {
            QCOMPARE(script.questions().at(2).caption, QStringLiteral("Backup incomplete"));
            QVERIFY2(text.contains(QStringLiteral("1 file is not in the backup:\r\n") + line + QStringLiteral("\r\n")), qPrintable(text));
            QCOMPARE(backupcases::names(members), QList<QByteArray>{"a.yml"});
        }
    }

    // The backup holds one file's bytes at a time and writes the archive as it goes: over a
    // folder of six files of 8 MB, its memory at the peak grows by one file and a few MB.
    void backupMemoryBoundedByOneFile()
    {
        constexpr qint64 size = 8 * 1024 * 1024;
        Clock::FixedTime fixed(QDateTime(QDate(2026, 5, 20), QTime(9, 30, 15)));
        mdtest::Env env;
        env.noAdvice();
        QVERIFY(backupcases::writeLargeFiles(env.matchFolder, 6, size));
        QTemporaryDir out;
        TfMain w;
        DialogScript script;
        script.path(out.path()).answer(Answer::No).answer(Answer::No);
        qint64 grown = -1;
        {
            const specialfiles::PeakGrowth peak;
            w.iActivBak->trigger();
            grown = peak.kilobytes();
        }
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        QCOMPARE(script.questions().at(2).caption, QStringLiteral("Backup created"));
        const QList<backupcases::Member> members =
            backupcases::members(out.filePath(QStringLiteral("espanso_backup_260520_093015.zip")));
        QCOMPARE(members.size(), 6);
        for (const backupcases::Member &m : members)
            QCOMPARE(m.bytes, mdtest::readAll(env.match(QString::fromUtf8(m.name))));
        if (!specialfiles::MemoryAsBuilt)
            QSKIP("the sanitizer's own memory hides what the backup holds");
        QVERIFY2(grown >= 0 && grown < (size + 16 * 1024 * 1024) / 1024,
                 qPrintable(QString::number(grown) + " KB more at the peak"));
    }

    void backupOfNothing()
    {
        mdtest::Env env;
        env.noAdvice();
        QTemporaryDir out;
        TfMain w;
        DialogScript script;
        script.path(out.path()).answer(Answer::No).answer(Answer::OK);
        w.iActivBakClick();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().last().caption, QStringLiteral("No backup created"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
    }

    void backupCancelled()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        DialogScript script;
        script.pathCancel();
        w.iActivBakClick();
        QCOMPARE(script.questions().size(), 1);
    }
};

QTEST_MAIN(TstAboutHelp)
#include "tst_abouthelp.moc"
