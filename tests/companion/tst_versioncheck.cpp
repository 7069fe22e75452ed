// Matchdash's check of Matchsmith beside it: the dialog of each outcome ends Matchdash without
// its close query and without writing its settings; a good version starts normally.
#include "MdTestUtil.h"
#include "fmUsrAdv.h"
#include "fmVerChk.h"

#include <QPlainTextEdit>
#include <QPushButton>

class TstVersionCheck : public QObject
{
    Q_OBJECT

    struct Outcome
    {
        int rc = -1;
        QString caption, text;
    };

    // Starts the main window and runs the application's loop until the version dialog ended
    // it (rc 0) or until the posted messages were handled without a dialog (rc 7).
    Outcome start(TfMain *&w)
    {
        Outcome out;
        w = new TfMain;
        w->show();
        QMetaObject::invokeMethod(qApp, [&out] {
            if (auto *d = qobject_cast<TfVerChk *>(QApplication::activeModalWidget())) {
                out.caption = d->windowTitle();
                out.text = d->MemoChk->toPlainText();
                d->BtnClose->click();
            } else {
                QCoreApplication::exit(7);
            }
        }, Qt::QueuedConnection);
        out.rc = QCoreApplication::exec();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(mdtest::versionFixture(QStringLiteral("version_3.0.0.0"))),
                 "the version fixtures are built with the platform tests");
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString closing = QStringLiteral(
            "\n\nMatchdash will close when this dialog is closed or on clicking the download link below.");
        QTest::newRow("missing") << QString() << true << QStringLiteral("Matchsmith not found")
                                 << QStringLiteral("Matchsmith not found in the required location. It must be in same folder as Matchdash.") + closing;
        QTest::newRow("no record") << QStringLiteral("version_none") << true << QStringLiteral("Error on version check")
                                   << QStringLiteral("Unable to confirm version number of Matchsmith. Matchdash requires Matchsmith 2.0.0.0 or higher.") + closing;
        QTest::newRow("unreadable record") << QStringLiteral("version_malformed") << false << QString() << QString();
        QTest::newRow("1.9.9.9") << QStringLiteral("version_1.9.9.9") << true << QStringLiteral("Matchsmith update required")
                                 << QStringLiteral("Matchdash requires Matchsmith version 2.0.0.0 or higher. You have version 1.9.9.9 - please update to the current version.") + closing;
        // Each part is shown with its low 8 bits only: 300 = 0x12C gives 44.
        QTest::newRow("1.300.0.0") << QStringLiteral("version_1.300.0.0") << true << QStringLiteral("Matchsmith update required")
                                   << QStringLiteral("Matchdash requires Matchsmith version 2.0.0.0 or higher. You have version 1.44.0.0 - please update to the current version.") + closing;
        QTest::newRow("2.0.0.0") << QStringLiteral("version_2.0.0.0") << false << QString() << QString();
        QTest::newRow("3.0.0.0") << QStringLiteral("version_3.0.0.0") << false << QString() << QString();
    }

    void outcomes()
    {
        QFETCH(QString, editor);
        QFETCH(bool, ends);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        mdtest::Env env(true, editor);
        env.noAdvice();
        TfMain *w = nullptr;
        const Outcome out = start(w);
        QCOMPARE(out.rc, ends ? 0 : 7);
        QCOMPARE(out.caption, caption);
        QCOMPARE(out.text, text);
        if (ends) {
            // Ended from the dialog: no close query, no settings written.
            QVERIFY(w->isVisible());
            delete w;
            QVERIFY(!Ini::valueExists(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder")));
            QVERIFY(!Ini::sectionExists(env.settings, QStringLiteral("MRUFolders")));
        } else {
            // Runs on: a normal close writes the settings.
            QVERIFY(w->close());
            QCOMPARE(Ini::readString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder")),
                     env.matchFolder);
            delete w;
        }
    }

    // A start whose version check fails shows that dialog alone: the start-up advice, switched
    // on, waits for a passed check and never opens on top of it.
    void failedCheckShowsNoAdvice()
    {
        mdtest::Env env(true, QString());
        TfMain *w = nullptr;
        bool adviceSeen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                adviceSeen = adviceSeen || (qobject_cast<TfUsrAdv *>(t) && t->isVisible());
        });
        watch.start(5);
        const Outcome out = start(w);
        QCOMPARE(out.rc, 0);
        QCOMPARE(out.caption, QStringLiteral("Matchsmith not found"));
        QVERIFY(!adviceSeen);
        delete w;
    }

    void closingByTitleBarEnds()
    {
        mdtest::Env env(true, QStringLiteral("version_1.9.9.9"));
        env.noAdvice();
        auto *w = new TfMain;
        bool seen = false;
        QMetaObject::invokeMethod(qApp, [&seen] {
            if (auto *d = qobject_cast<TfVerChk *>(QApplication::activeModalWidget())) {
                seen = true;
                d->close(); // the title bar's close button
            } else {
                QCoreApplication::exit(7);
            }
        }, Qt::QueuedConnection);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(seen);
        delete w;
        QVERIFY(!Ini::valueExists(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder")));
    }

    void builtEditorPassesCheck()
    {
        const QString built = QStringLiteral(MS_BIN_DIR "/Matchsmith");
        QVERIFY2(QFileInfo::exists(built), "Matchsmith is built beside Matchdash");
        mdtest::Env env(true, QString());
        env.noAdvice();
        mdpaths::SetProgramFolder(QStringLiteral(MS_BIN_DIR));
        TfMain *w = nullptr;
        const Outcome out = start(w);
        QCOMPARE(out.rc, 7);
        QCOMPARE(out.caption, QString());
        delete w;
    }
};

QTEST_MAIN(TstVersionCheck)
#include "tst_versioncheck.moc"
