// Matchdash's start and close: the active folder's fallbacks, the settings file, the start-up
// advice and the close query.
#include "MdTestUtil.h"
#include "../common/EndSignalChild.h"
#include "Metadata.h"
#include "Themes.h"
#include "fmChgOpts.h"
#include "fmUsrAdv.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <csignal>
#include <unistd.h>

using endsignal::waitForLine;

class TstStartup : public QObject
{
    Q_OBJECT

    const QString props = QStringLiteral("ComponentProps");

    // A Matchdash in a process of its own on env's folder, its panel holding an unsaved edit of
    // a.yml's first match; the unsaved-changes question is answered as told.
    static bool startEdited(QProcess &p, const mdtest::Env &env, const QString &answer)
    {
        p.start(QStringLiteral(MS_BIN_DIR "/md_endsignal"), {env.settings, env.programFolder, QStringLiteral("a.yml"), answer});
        return p.waitForStarted(10000) && waitForLine(p, "ready");
    }
    static void setUpFolder(mdtest::Env &env)
    {
        env.noAdvice();
        env.copyFixture(QStringLiteral("save/five.yml"), QStringLiteral("a.yml"));
        metadata::WriteFiles({QStringLiteral("a.yml")}, env.match(metadata::FileName));
    }

private slots:
    // SIGTERM, SIGHUP and SIGINT sent to a running Matchdash end it through its window's close:
    // the unsaved-changes question is asked as at Alt+F4, its answer is done (Yes saves the
    // match, No leaves the file), the settings are written and the program ends; Cancel keeps
    // it running with its edit.
    void endSignals_data()
    {
        endsignal::addRows();
    }
    void endSignals()
    {
        QFETCH(int, sig);
        QFETCH(QString, answer);
        mdtest::Env env;
        setUpFolder(env);
        const QByteArray text = mdtest::readAll(env.match(QStringLiteral("a.yml")));
        QProcess p;
        QVERIFY(startEdited(p, env, answer));
        const QByteArray settingsBefore = mdtest::readAll(env.settings); // as the start left it
        QVERIFY(::kill(pid_t(p.processId()), sig) == 0);
        QVERIFY(waitForLine(p, "modal: TfChgOpts"));
        if (answer == QLatin1String("cancel")) {
            p.write("state\n");
            QVERIFY(waitForLine(p, "running unsaved=1"));
            QCOMPARE(mdtest::readAll(env.match(QStringLiteral("a.yml"))), text);
            QCOMPARE(mdtest::readAll(env.settings), settingsBefore);
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            return;
        }
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + sig);
        const QByteArray after = mdtest::readAll(env.match(QStringLiteral("a.yml")));
        if (answer == QLatin1String("yes"))
            QVERIFY2(after.contains("label: typed label"), after.constData());
        else
            QCOMPARE(after, text);
        const QString settings = QString::fromUtf8(mdtest::readAll(env.settings));
        QVERIFY2(settings.contains(QStringLiteral("ActiveFolder=") + env.matchFolder), qPrintable(settings));
        QVERIFY2(settings.contains(QStringLiteral("[WindowState]")), qPrintable(settings));
    }

    // A second signal while the first one's question is open ends Matchdash at once: nothing is
    // written, nothing is left half-written.
    void secondSignalEndsAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("SIGHUP, then SIGINT") << int(SIGHUP) << int(SIGINT);
    }
    void secondSignalEndsAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        mdtest::Env env;
        setUpFolder(env);
        const QStringList filesBefore = QDir(env.matchFolder).entryList(QDir::Files | QDir::Hidden);
        const QByteArray text = mdtest::readAll(env.match(QStringLiteral("a.yml")));
        QProcess p;
        QVERIFY(startEdited(p, env, QStringLiteral("ask")));
        const QByteArray settingsBefore = mdtest::readAll(env.settings); // as the start left it
        QVERIFY(::kill(pid_t(p.processId()), first) == 0);
        QVERIFY(waitForLine(p, "modal: TfChgOpts"));
        QVERIFY(::kill(pid_t(p.processId()), second) == 0);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + second);
        QCOMPARE(mdtest::readAll(env.match(QStringLiteral("a.yml"))), text);
        QCOMPARE(mdtest::readAll(env.settings), settingsBefore);
        QCOMPARE(QDir(env.matchFolder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    void activeFolderFallbacks_data()
    {
        QTest::addColumn<QString>("stored");      // "", "match", "gone", "other"
        QTest::addColumn<bool>("defaultExists");
        QTest::addColumn<QString>("expected");    // "match", "program", "other"
        QTest::newRow("no settings, default folder") << QString() << true << QStringLiteral("match");
        QTest::newRow("no settings, no default folder") << QString() << false << QStringLiteral("program");
        QTest::newRow("stored folder") << QStringLiteral("other") << true << QStringLiteral("other");
        QTest::newRow("stored folder gone, default folder") << QStringLiteral("gone") << true << QStringLiteral("match");
        QTest::newRow("stored folder gone, no default folder") << QStringLiteral("gone") << false << QStringLiteral("program");
    }

    void activeFolderFallbacks()
    {
        QFETCH(QString, stored);
        QFETCH(bool, defaultExists);
        QFETCH(QString, expected);
        mdtest::Env env(defaultExists);
        const QString other = env.dir.filePath(QStringLiteral("other"));
        QDir().mkpath(other);
        if (stored == QLatin1String("other"))
            Ini::writeString(env.settings, props, QStringLiteral("ActiveFolder"), other);
        else if (stored == QLatin1String("gone"))
            Ini::writeString(env.settings, props, QStringLiteral("ActiveFolder"), env.dir.filePath(QStringLiteral("gone")));
        if (stored.isEmpty())
            QVERIFY(!QFileInfo::exists(env.settings));
        const QString want = expected == QLatin1String("match") ? env.matchFolder
                           : expected == QLatin1String("other") ? other
                                                                : env.programFolder;
        TfMain w;
        QCOMPARE(w.ActiveFlr, want);
        QCOMPARE(w.StatusText(0), QStringLiteral("Active folder: ") + want);
    }

    void firstStartDefaults()
    {
        mdtest::Env env;
        QVERIFY(!QFileInfo::exists(env.settings));
        mdtest::writeAll(env.match(QStringLiteral("b.yml")), "matches:\n");
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        QString adviceText;
        bool hideChecked = true;
        mdtest::ModalAnswer<TfUsrAdv> advice([&](TfUsrAdv *d) {
            adviceText = d->MemoUsrAdv->toPlainText();
            hideChecked = d->ChkHide->isChecked();
            d->BtnOK->click();
        });
        TfMain w;
        QCOMPARE(w.ActiveFlr, env.matchFolder);
        QVERIFY(RecentFolders.isEmpty());
        QCOMPARE(w.StatusText(1), QStringLiteral("YML file count: 2"));
        QCOMPARE(w.LVFile->item(0)->text(), QStringLiteral("a.yml"));
        QCOMPARE(w.CboBoxFltr->count(), 7);
        QCOMPARE(w.CboBoxFltr->currentText(), QStringLiteral("All matches"));
        // theme 0 applied and written
        QCOMPARE(Ini::readInteger(env.settings, props, QStringLiteral("AppTheme"), -1), 0);
        QCOMPARE(Themes::current(), 0);
        QVERIFY(w.iApp[0]->isChecked());
        // the advice follows the first show
        QVERIFY(!advice.seen());
        w.show();
        QTRY_VERIFY(advice.seen());
        QVERIFY(adviceText.contains(QLatin1String("mt_metadata.json")));
        QVERIFY(!hideChecked);
        QCOMPARE(w.PgCtrlMtch->tabText(w.PgCtrlMtch->currentIndex()), QStringLiteral("Select a file"));
        QCOMPARE(w.PnlTip->text(), QStringLiteral("< Double click a file from the YML files tab"));
    }

    // A settings file that cannot be read as one: the start names the file
    // and what is wrong, keeps it beside as "Matchdash.ini.bad" before any
    // write, and runs on the defaults; the close writes a new file.
    void unreadableSettingsFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a folder stands there
        QTest::addColumn<QString>("reason");
        QTest::newRow("binary bytes") << QByteArray("\x00\x01\x02\xff\xfe binary", 12) << "line 1 holds binary bytes, not text";
        QTest::newRow("broken section line") << QByteArray("[ComponentProps]\nAppTheme=6\n[MRUFolders\nMRUFolder1=/f\n")
                                             << "line 3 is a broken section line: [MRUFolders";
        QTest::newRow("a folder") << QByteArray() << "it is a folder, not a file";
    }
    void unreadableSettingsFileIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        mdtest::Env env;
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(env.settings));
        else
            QVERIFY(mdtest::writeAll(env.settings, bytes));
        const QString kept = env.settings + QStringLiteral(".bad");
        bool adviceSeen = false;
        mdtest::ModalAnswer<TfUsrAdv> advice([&](TfUsrAdv *d) {
            adviceSeen = true;
            d->BtnOK->click();
        });
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        {
            TfMain w;
            QVERIFY(w.iApp[0]->isChecked()); // the defaults
            w.show();
            QCOMPARE(script.questions().size(), 1);
            const Dialogs::Question note = script.questions().at(0);
            QCOMPARE(note.caption, QStringLiteral("Matchdash"));
            QCOMPARE(note.kind, Dialogs::Kind::Warning);
            QCOMPARE(note.text, QStringLiteral("The settings file %1 cannot be read: %2.\r\n"
                                               "Matchdash starts with its default settings. The file is kept as %3.")
                                    .arg(env.settings, reason, kept));
            QTRY_VERIFY(adviceSeen); // the start goes on as a first start
            QVERIFY(w.close());
        }
        QVERIFY(script.unexpected().isEmpty());
        if (bytes.isEmpty())
            QVERIFY(QFileInfo(kept).isDir());
        else
            QCOMPARE(mdtest::readAll(kept), bytes);
        const IniFile ini(env.settings);
        QVERIFY(ini.loadOk());
        QCOMPARE(ini.readString(props, QStringLiteral("ActiveFolder")), env.matchFolder);
    }

    // Values out of range fall back to their defaults, and the start says so
    // once: the next start is silent.
    void outOfRangeSettingsToldOnce()
    {
        mdtest::Env env;
        env.noAdvice();
        Ini::writeInteger(env.settings, props, QStringLiteral("AppTheme"), 99);
        Ini::writeInteger(env.settings, QStringLiteral("Sort"), QStringLiteral("SortShell"), 3);
        Ini::writeString(env.settings, QStringLiteral("Update"), QStringLiteral("CheckInterval"), QStringLiteral("often"));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        {
            TfMain w;
            w.show();
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("Some settings in %1 were out of range and are back at their defaults:\r\n"
                                    "AppTheme = 99 (allowed: 0 to 18)\r\nCheckInterval = often (allowed: 0, 3, 7, 28)")
                         .arg(env.settings));
            QVERIFY(w.iApp[0]->isChecked());
            QCOMPARE(Ini::readInteger(env.settings, QStringLiteral("Sort"), QStringLiteral("SortShell"), -1), 3);
            QVERIFY(w.close());
        }
        QVERIFY(script.unexpected().isEmpty());
        script.clear();
        TfMain again;
        again.show();
        QVERIFY(script.questions().isEmpty());
    }

    void storedThemeIsApplied()
    {
        mdtest::Env env;
        env.noAdvice();
        Ini::writeInteger(env.settings, props, QStringLiteral("AppTheme"), 7);
        TfMain w;
        QCOMPARE(Themes::current(), 7);
        QVERIFY(w.iApp[7]->isChecked());
        QVERIFY(!w.iApp[0]->isChecked());
        w.iApp[18]->trigger();
        QCOMPARE(Ini::readInteger(env.settings, props, QStringLiteral("AppTheme"), -1), 18);
        QCOMPARE(Themes::current(), 18);
    }

    void legacyKeysRemoved()
    {
        mdtest::Env env;
        const QStringList legacy = {"ShowUserAdvice", "HideUserAdvice", "TextTheme", "ShowRtMargin", "RtMarginPos",
                                    "HighlightLine", "EditorFontSize", "ShowBackupAdvice", "ShowLineNum", "LineNumEvery"};
        {
            IniFile ini(env.settings);
            for (const QString &k : legacy)
                ini.writeString(props, k, QStringLiteral("1"));
            ini.writeBool(props, QStringLiteral("ShowStartAdvice"), false);
            ini.writeBool(QStringLiteral("Sort"), QStringLiteral("SortTypes"), true);
            QVERIFY(ini.updateFile());
        }
        TfMain w;
        IniFile ini(env.settings);
        for (const QString &k : legacy)
            QVERIFY2(!ini.valueExists(props, k), qPrintable(k));
        QVERIFY(ini.valueExists(props, QStringLiteral("ShowStartAdvice")));
        QVERIFY(ini.readBool(QStringLiteral("Sort"), QStringLiteral("SortTypes"), false));
    }

    void adviceCheckBoxWritesAtOnce()
    {
        mdtest::Env env;
        TfUsrAdv dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("User advice"));
        dlg.ChkHide->click();
        QCOMPARE(Ini::readBool(env.settings, props, QStringLiteral("ShowStartAdvice"), true), false);
        dlg.ChkHide->click();
        QCOMPARE(Ini::readString(env.settings, props, QStringLiteral("ShowStartAdvice")), QStringLiteral("1"));
    }

    void recentFoldersRoundTrip()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString sec = QStringLiteral("MRUFolders");
        Ini::writeString(env.settings, sec, QStringLiteral("MRUFolder1"), QStringLiteral("/f/one"));
        Ini::writeString(env.settings, sec, QStringLiteral("MRUFolder2"), QStringLiteral("/f/two"));
        Ini::writeString(env.settings, sec, QStringLiteral("MRUFolder4"), QStringLiteral("/f/four"));
        Ini::writeString(env.settings, sec, QStringLiteral("MRUFolder9"), QStringLiteral("/f/one")); // the same folder again
        {
            TfMain w;
            QCOMPARE(RecentFolders, (QStringList{"/f/one", "/f/two", "/f/four"}));
            QVERIFY(w.close());
        }
        IniFile ini(env.settings);
        QCOMPARE(ini.readString(sec, QStringLiteral("MRUFolder1")), QStringLiteral("/f/one"));
        QCOMPARE(ini.readString(sec, QStringLiteral("MRUFolder2")), QStringLiteral("/f/two"));
        QCOMPARE(ini.readString(sec, QStringLiteral("MRUFolder3")), QStringLiteral("/f/four"));
        for (int n = 4; n <= 9; ++n)
            QVERIFY(!ini.valueExists(sec, QStringLiteral("MRUFolder%1").arg(n)));
        QCOMPARE(ini.readString(props, QStringLiteral("ActiveFolder")), env.matchFolder);
    }

    void closeQuery_data()
    {
        QTest::addColumn<QList<int>>("answers"); // buttons of TfChgOpts, in order
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("warnings");
        QTest::newRow("cancel keeps the window") << QList<int>{TfChgOpts::ResultCancel} << false << 0;
        QTest::newRow("no closes without saving") << QList<int>{TfChgOpts::ResultNo} << true << 0;
        // Yes saves; with no match to save there is nothing to do and the window closes.
        QTest::newRow("yes with nothing to save closes")
            << QList<int>{TfChgOpts::ResultYes} << true << 0;
    }

    void closeQuery()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, closes);
        QFETCH(int, warnings);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        w.FMtchNotSaved = true;
        Dialogs::DialogScript script;
        for (int i = 0; i < warnings; ++i)
            script.answer(Dialogs::Answer::OK);
        int asked = 0;
        QString memo;
        std::function<void()> arm;
        std::unique_ptr<mdtest::ModalAnswer<TfChgOpts>> answer;
        arm = [&] {
            answer = std::make_unique<mdtest::ModalAnswer<TfChgOpts>>([&](TfChgOpts *d) {
                memo = d->MemoChgOpts->toPlainText();
                const int a = answers.value(asked++);
                if (asked < answers.size())
                    QTimer::singleShot(0, [&] { arm(); });
                QPushButton *b = a == TfChgOpts::ResultYes ? d->BtnYes : a == TfChgOpts::ResultNo ? d->BtnNo : d->BtnCancel;
                b->click();
            });
        };
        arm();
        const bool closed = w.close();
        QCOMPARE(closed, closes);
        QCOMPARE(asked, int(answers.size()));
        QCOMPARE(memo, QStringLiteral("There are unsaved changes to the current match\nSelect from the options below:\n"
                                      "* Yes to save changes and proceed\n* No to discard changes and proceed\n"
                                      "* Cancel to return to the current match"));
        QCOMPARE(int(script.questions().size()), warnings);
        QCOMPARE(w.FMtchNotSaved, !closes);
        QCOMPARE(Ini::valueExists(env.settings, props, QStringLiteral("ActiveFolder")), closes);
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
