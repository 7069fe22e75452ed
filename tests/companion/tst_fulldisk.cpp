// Matchdash's writers on a full disk: a match saved from the panel, a new
// match file, the metadata file and the settings file. The error is shown,
// the old file keeps its bytes, and the panel keeps the edit.
#include "../common/FullDisk.h"
#include "Clock.h"
#include "MdTestUtil.h"
#include "Metadata.h"
#include "fmProps.h"

#include <QPushButton>

class TstFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void writerOnFullDisk_data()
    {
        // settings: written as the window closes; sort settings, theme: written
        // at once by the user's command.
        fulldisk::addRows({QStringLiteral("match save"), QStringLiteral("new file"), QStringLiteral("metadata"),
                           QStringLiteral("settings"), QStringLiteral("sort settings"), QStringLiteral("theme")});
    }
    void writerOnFullDisk()
    {
        FULLDISK_OPEN(disk);
        QFETCH(QString, writer);
        // The match folder is the full disk.
        mdtest::Env env(false);
        env.noAdvice();
        env.matchFolder = disk.folder();
        const QString path = env.copyFixture(QStringLiteral("save/five.yml"), QStringLiteral("test.yml"));
        metadata::WriteFiles({QStringLiteral("test.yml")}, env.match(metadata::FileName));
        const bool settings = writer == QLatin1String("settings") || writer == QLatin1String("sort settings")
                              || writer == QLatin1String("theme");
        if (settings) {
            const QString ini = disk.path(QStringLiteral("Matchdash.ini"));
            QFile::copy(env.settings, ini);
            env.settings = ini;
            mdpaths::SetSettingsFile(ini);
        }
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder"), disk.folder());
        auto w = std::make_unique<TfMain>();
        // a full disk stays full: no attempt after the first, no pause holding the window up
        QList<int> pauses;
        w->WriteSleep = [&pauses](int ms) { pauses << ms; };
        w->show();
        QVERIFY(mdtest::openFile(*w, QStringLiteral("test.yml")));
        QCOMPARE(w->ActiveFlr, disk.folder());
        const QByteArray old = mdtest::readAll(path);
        const QByteArray oldMeta = mdtest::readAll(env.match(metadata::FileName));
        std::unique_ptr<TfProps> props;
        if (writer == QLatin1String("sort settings")) {
            props = std::make_unique<TfProps>(w.get());
            props->show();
        }
        const QByteArray oldIni = mdtest::readAll(env.settings);
        disk.fill();

        Dialogs::DialogScript script;
        QString expected;
        if (writer == QLatin1String("match save")) {
            w->TVTgr->setCurrentItem(w->TVTgr->topLevelItem(1));
            w->EditTgr->setText(QStringLiteral(":edited"));
            script.answer(Dialogs::Answer::OK);
            QVERIFY(!w->BBMtch3SaveClickToNode(nullptr, 0, false));
            expected = QStringLiteral("Error saving:");
        } else if (writer == QLatin1String("new file")) {
            script.input(QStringLiteral("fresh")).answer(Dialogs::Answer::OK);
            w->BBFile0NewClick();
            expected = QStringLiteral("Unable to create file");
        } else if (writer == QLatin1String("metadata")) {
            // The window gives a failed entry up after its attempts: the
            // writer's own error is what it has to show.
            try {
                metadata::AddName(QStringLiteral("other.yml"), env.match(metadata::FileName));
                QFAIL("a metadata file written on a full disk was reported as written");
            } catch (const metadata::WriteError &e) {
                const QString what = QString::fromUtf8(e.what());
                QVERIFY2(what.startsWith(QStringLiteral("Cannot write \"") + env.match(metadata::FileName) + QLatin1Char('"')), qPrintable(what));
                QVERIFY2(what.contains(QStringLiteral("No space left on device")), qPrintable(what));
            }
            QCOMPARE(mdtest::readAll(env.match(metadata::FileName)), oldMeta);
            return;
        } else if (writer == QLatin1String("settings")) {
            script.answer(Dialogs::Answer::OK);
            w->close();
            expected = QStringLiteral("The settings could not be written to ") + QDir::toNativeSeparators(env.settings);
        } else {
            script.answer(Dialogs::Answer::OK);
            if (props)
                props->BtnSaveSort->click();
            else
                w->findChild<QAction *>(QStringLiteral("iApp1"))->trigger();
            QCOMPARE(script.questions().size(), 1);
            expected = QStringLiteral("The settings could not be written to ") + QDir::toNativeSeparators(env.settings);
            // The sort order stays on the screen, to save again or give up.
            if (props)
                QVERIFY(props->isVisible());
        }
        QTRY_VERIFY(!script.questions().isEmpty());
        const Dialogs::Question error = script.questions().constLast();
        QCOMPARE(error.kind, Dialogs::Kind::Error);
        QVERIFY2(error.text.contains(expected), qPrintable(error.text));
        QVERIFY2(error.text.contains(QStringLiteral("No space left on device")), qPrintable(error.text));

        QCOMPARE(mdtest::readAll(path), old);
        QCOMPARE(mdtest::readAll(env.match(metadata::FileName)), oldMeta);
        QCOMPARE(mdtest::readAll(env.settings), oldIni);
        QVERIFY(!QFileInfo::exists(disk.path(QStringLiteral("fresh.yml"))));
        if (writer == QLatin1String("match save") || writer == QLatin1String("new file"))
            QCOMPARE(pauses, QList<int>());
        if (writer == QLatin1String("match save")) {
            QCOMPARE(w->EditTgr->text(), QStringLiteral(":edited"));
            QVERIFY(w->FMtchNotSaved);
            QVERIFY(mdtest::currentMatchCaption(*w).endsWith(QLatin1Char('*')));
        }
    }

    // A backup of the same name replaced on a Yes: the old archive stays whole
    // until the new one is written, so a full disk keeps it.
    void backupOnFullDisk_data() { fulldisk::addRows(); }
    void backupOnFullDisk()
    {
        FULLDISK_OPEN(disk);
        mdtest::Env env(false);
        env.noAdvice();
        env.matchFolder = disk.folder();
        env.copyFixture(QStringLiteral("save/five.yml"), QStringLiteral("test.yml"));
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder"), disk.folder());
        Clock::FixedTime fixed(QDateTime(QDate(2026, 5, 20), QTime(9, 30, 15)));
        TfMain w;
        const QString archive = disk.path(QStringLiteral("espanso_backup_260520_093015.zip"));
        {
            Dialogs::DialogScript script;
            script.path(disk.folder()).answer(Dialogs::Answer::No).answer(Dialogs::Answer::No);
            w.iActivBakClick();
            QVERIFY(script.unexpected().isEmpty());
        }
        const QByteArray old = mdtest::readAll(archive);
        QVERIFY(!old.isEmpty());
        QVERIFY(mdtest::writeAll(disk.path(QStringLiteral("new.yml")), "matches:\n"));
        disk.fill();

        Dialogs::DialogScript script;
        script.path(disk.folder()).answer(Dialogs::Answer::Yes).answer(Dialogs::Answer::No).answer(Dialogs::Answer::OK);
        w.iActivBakClick();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 4);
        const Dialogs::Question error = script.questions().constLast();
        QCOMPARE(error.kind, Dialogs::Kind::Error);
        QVERIFY2(error.text.contains(QDir::toNativeSeparators(archive)), qPrintable(error.text));
        QVERIFY2(error.text.contains(QStringLiteral("No space left on device")), qPrintable(error.text));
        QCOMPARE(mdtest::readAll(archive), old);
    }

    // A theme chosen while the settings cannot be written is not lost: the
    // close writes it when it can, and names it among what was not kept
    // when it cannot.
    void choiceKeptAtClose_data() { fulldisk::addCloseRows(); }
    void choiceKeptAtClose()
    {
        FULLDISK_OPEN(disk);
        QFETCH(bool, fullAtClose);
        mdtest::Env env;
        env.noAdvice();
        const QString ini = disk.path(QStringLiteral("Matchdash.ini"));
        QVERIFY(QFile::copy(env.settings, ini));
        env.settings = ini;
        mdpaths::SetSettingsFile(ini);
        auto w = std::make_unique<TfMain>();
        w->show();
        const QByteArray oldIni = mdtest::readAll(ini);
        disk.fill();
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        w->findChild<QAction *>(QStringLiteral("iApp10"))->trigger(); // "Mica"
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(mdtest::readAll(ini), oldIni);
        if (!fullAtClose) {
            QVERIFY(disk.makeRoom());
        } else {
            script.answer(Dialogs::Answer::OK);
        }
        QVERIFY(w->close());
        QVERIFY(script.unexpected().isEmpty());
        if (fullAtClose) {
            QCOMPARE(script.questions().size(), 2);
            const Dialogs::Question error = script.questions().constLast();
            QCOMPARE(error.kind, Dialogs::Kind::Error);
            QVERIFY2(error.text.contains(QStringLiteral("No space left on device")), qPrintable(error.text));
            QVERIFY2(error.text.contains(QStringLiteral("Not kept: ComponentProps/AppTheme")), qPrintable(error.text));
            QCOMPARE(mdtest::readAll(ini), oldIni);
        } else {
            QCOMPARE(script.questions().size(), 1);
            QVERIFY(mdtest::readAll(ini).contains("AppTheme=10"));
        }
        IniFile::clearPendingChangesForTests();
    }
};

QTEST_MAIN(TstFullDisk)
#include "tst_fulldisk.moc"
