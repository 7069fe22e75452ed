// A panel that tells the truth: looking is not editing, the variable tab follows the match, a
// refused file says why, captions and the title follow the file, the close query's Yes closes
// when there is nothing to save, and the window fits a 1366x768 screen.
#include "Dialogs.h"
#include "MdTestUtil.h"
#include "MatchFile.h"
#include "fmChgOpts.h"
#include "fmFields.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

class TstPanel : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

private slots:
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // The switch and tab table: for each variable kind, the tab shown when the match is
    // selected (after a match of another kind was shown), and the match still unmodified after
    // a click on every tab the panel offers.
    void switchAndTabTable_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("switchOn");
        QTest::newRow("no variable") << 0 << "TabClip" << QString();
        QTest::newRow("clipboard") << 1 << "TabClip" << "SldrClip";
        QTest::newRow("date") << 2 << "TabDate" << "SldrDate";
        QTest::newRow("choice") << 3 << "TabChoice" << "SldrChoice";
        QTest::newRow("random") << 4 << "TabRnd" << "SldrRnd";
        QTest::newRow("echo") << 5 << "TabEcho" << "SldrEcho";
        QTest::newRow("form") << 6 << "TabForm" << QString();
        QTest::newRow("script") << 7 << "TabScript" << QString();
        QTest::newRow("shell") << 8 << "TabShl" << QString();
    }
    void switchAndTabTable()
    {
        QFETCH(int, node);
        QFETCH(QString, tab);
        QFETCH(QString, switchOn);
        mdtest::WindowOnFile f(QStringLiteral("panel/kinds.yml"));
        // another kind first: the tab shown follows the match, not the last one used
        f.select(node == 2 ? 3 : 2);
        f.select(node);
        QCOMPARE(f.w->PgCtrlVar->currentWidget()->objectName(), tab);
        if (!switchOn.isEmpty())
            QVERIFY(f.w->findChild<QCheckBox *>(switchOn)->isChecked());
        for (int i = 0; i < f.w->PgCtrlVar->count(); ++i) {
            if (!f.w->PgCtrlVar->isTabVisible(i) || !f.w->PgCtrlVar->isTabEnabled(i))
                continue;
            f.w->PgCtrlVar->setCurrentIndex(i);
            QVERIFY2(!f.w->FMtchNotSaved, qPrintable(f.w->PgCtrlVar->widget(i)->objectName()));
        }
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        // and a real change still marks it
        f.w->EditLbl->setText(QStringLiteral("a label"));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
    }

    // A file the dialect refuses says why, in the panel and in the viewer entry.
    void refusedFileSaysWhy()
    {
        mdtest::WindowOnFile f(QStringLiteral("panel/refused.yml"));
        const QString advice = QStringLiteral("a plain value may not hold ',' (line 3, column 19): put the value in quotes, "
                                              "or open the file in Matchsmith");
        QCOMPARE(matchfile::RefusalAdvice("Unexpected content after the root value: Comma", 3, 19), advice);
        QCOMPARE(matchfile::RefusalAdvice("Undefined alias \"x\"", 3, 19), QString());
        QCOMPARE(f.w->PgCtrlMtch->currentWidget(), f.w->TabSel);
        QVERIFY2(f.w->PnlTip->text().contains(advice), qPrintable(f.w->PnlTip->text()));
        QVERIFY(viewer->ErrorText().contains(advice));
        QVERIFY(f.w->TBError->isVisible());
        // another file shown: the strip and the title go
        mdtest::writeAll(f.env.match(QStringLiteral("other.yml")), "matches:\n");
        f.w->RefillFileList();
        QVERIFY(mdtest::selectFile(*f.w, QStringLiteral("other.yml")));
        f.w->LVFileClick();
        QVERIFY(!f.w->TBError->isVisible());
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Matchdash"));
    }

    // The focus goes from the search-terms box to the Terms button; a text typed there starts a
    // new term in the dialog (the first key opens it), Space stays the button's own key.
    void termsButtonKeepsTypedText()
    {
        mdtest::WindowOnFile f(QStringLiteral("panel/kinds.yml"));
        f.select(0);
        f.w->EditST->setText(QStringLiteral("greeting"));
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.w->EditST->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.w->BtnST);

        QString shown;
        mdtest::ModalAnswer<TfST> typed([&](TfST *d) {
            QTest::keyClicks(d->MemoST, QStringLiteral(" b"));
            shown = d->MemoST->toPlainText();
            d->BtnOK->click();
        });
        QTest::keyClick(f.w->BtnST, 'a');
        QVERIFY(typed.seen());
        QCOMPARE(shown, QStringLiteral("greeting\na b"));
        QCOMPARE(f.w->EditST->text(), QStringLiteral("greeting,\"a b\""));

        mdtest::ModalAnswer<TfST> space([&](TfST *d) {
            shown = d->MemoST->toPlainText();
            d->BtnCancel->click();
        });
        QTest::keyClick(f.w->BtnST, Qt::Key_Space);
        QVERIFY(space.seen());
        QCOMPARE(shown, QStringLiteral("greeting\na b"));
        QCOMPARE(f.w->EditST->text(), QStringLiteral("greeting,\"a b\""));
    }

    // Leaving the match for another file with unsaved edits: Cancel keeps the file, the
    // edits and the list's selection; on the way to the file list too.
    void otherFileCancelKeepsEdits()
    {
        mdtest::WindowOnFile f(QStringLiteral("panel/kinds.yml"));
        mdtest::writeAll(f.env.match(QStringLiteral("other.yml")), "matches:\n  - trigger: o\n    replace: O\n");
        f.w->RefillFileList();
        QVERIFY(mdtest::selectFile(*f.w, QStringLiteral("test.yml")));
        f.select(2);
        const int nodes = f.w->TVTgr->topLevelItemCount();
        f.w->EditLbl->setText(QStringLiteral("my label"));
        QVERIFY(f.w->FMtchNotSaved);
        const QByteArray disk = mdtest::readAll(f.path);
        {
            mdtest::ModalAnswer<TfChgOpts> cancel([](TfChgOpts *d) { d->BtnCancel->click(); });
            f.w->PgCtrlFile->setCurrentWidget(f.w->TabFile);
            QVERIFY(cancel.seen());
        }
        QCOMPARE(f.w->PgCtrlFile->currentWidget(), f.w->TabTV);
        {
            mdtest::ModalAnswer<TfChgOpts> cancel([](TfChgOpts *d) { d->BtnCancel->click(); });
            QVERIFY(mdtest::selectFile(*f.w, QStringLiteral("other.yml")));
            f.w->LVFileDblClick();
            QVERIFY(cancel.seen());
        }
        QCOMPARE(f.w->FLoadedFile, QStringLiteral("test.yml"));
        QCOMPARE(f.w->LVFile->currentItem()->text(), QStringLiteral("test.yml"));
        QCOMPARE(f.w->TVTgr->topLevelItemCount(), nodes);
        QCOMPARE(f.currentNode(), 2);
        QCOMPARE(f.w->EditLbl->text(), QStringLiteral("my label"));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Matchdash - test.yml"));
        QCOMPARE(mdtest::readAll(f.path), disk);
    }

    // After a rename of the shown file the page caption follows, the change mark kept.
    void renameCaptionFollows()
    {
        mdtest::WindowOnFile f(QStringLiteral("panel/kinds.yml"));
        f.select(0);
        f.w->EditLbl->setText(QStringLiteral("x"));
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("test.yml*"));
        Dialogs::DialogScript script;
        script.input(QStringLiteral("renamed"));
        f.w->BBFile1RenClick();
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("renamed.yml*"));
        QCOMPARE(f.w->FLoadedFile, QStringLiteral("renamed.yml"));
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Matchdash - renamed.yml"));
    }

    // The title names the loaded file only: renaming another file leaves it as it is.
    void renameTitle_data()
    {
        QTest::addColumn<QString>("renamed"); // the file renamed
        QTest::addColumn<bool>("clickFirst"); // the renamed file single-clicked first (nothing loaded)
        QTest::addColumn<QString>("title");
        QTest::newRow("the loaded file") << "test.yml" << false << "Matchdash - renamed.yml";
        QTest::newRow("another file, one loaded") << "other.yml" << false << "Matchdash - test.yml";
        QTest::newRow("another file, none loaded") << "other.yml" << true << "Matchdash";
    }
    void renameTitle()
    {
        QFETCH(QString, renamed);
        QFETCH(bool, clickFirst);
        QFETCH(QString, title);
        mdtest::WindowOnFile f(QStringLiteral("panel/kinds.yml"));
        QVERIFY(mdtest::writeAll(f.env.match(QStringLiteral("other.yml")), "matches:\n"));
        f.w->RefillFileList();
        QVERIFY(mdtest::selectFile(*f.w, renamed));
        if (clickFirst)
            f.w->LVFileClick();
        Dialogs::DialogScript script;
        script.input(QStringLiteral("renamed"));
        f.w->BBFile1RenClick();
        QVERIFY(script.unexpected().isEmpty());
        QVERIFY(QFileInfo::exists(f.env.match(QStringLiteral("renamed.yml"))));
        QCOMPARE(f.w->windowTitle(), title);
    }

    // An edit, then a click on another file: the close query's Yes closes the window.
    void closeYesWithNothingToSave()
    {
        mdtest::WindowOnFile f(QStringLiteral("panel/kinds.yml"));
        mdtest::writeAll(f.env.match(QStringLiteral("other.yml")), "matches:\n");
        f.w->RefillFileList();
        f.select(0);
        f.w->EditLbl->setText(QStringLiteral("x"));
        QVERIFY(mdtest::selectFile(*f.w, QStringLiteral("other.yml")));
        f.w->LVFileClick();
        Dialogs::DialogScript script;
        mdtest::ModalAnswer<TfChgOpts> yes([](TfChgOpts *d) { d->BtnYes->click(); });
        QVERIFY(f.w->close());
        QVERIFY(yes.seen());
        QVERIFY(script.questions().isEmpty());
        QVERIFY(!f.w->isVisible());
    }

    // The window fits a 1366x768 screen.
    void fitsTheScreen()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        QVERIFY(w.minimumSize().width() <= 1024);
        QVERIFY(w.minimumSize().height() <= 700);
        // and its first size fits the screen's work area
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(w.width() <= area.width());
        QVERIFY(w.height() <= area.height());
    }
};

QTEST_MAIN(TstPanel)
#include "tst_panel.moc"
