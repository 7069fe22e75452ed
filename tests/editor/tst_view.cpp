// The view commands through the real main window: themes over open tabs, zoom, wrap, moving
// lines, folding, the right panel's double click, the help menu and the automatic update check
// with its notice.
#include "EditorTestEnv.h"

#include "Clock.h"
#include "Dialogs.h"
#include "Lexers.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

// Registers LexerKind with Qt's meta-type system so that values of it can be held in a QVariant.
Q_DECLARE_METATYPE(LexerKind)

namespace {

// A local HTTP server for the update-check tests: every request whose headers are complete gets
// the same fixed page, and each answer is counted in requests.
class PageServer : public QObject
{
public:
    // Listens on localhost at a port the system picks, so several tests never clash over a fixed
    // port.
    explicit PageServer(const QByteArray &body)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The reply is built once: Content-Length comes from the body's byte count, and
        // Connection: close tells the client the page ends when the socket closes.
        response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                   + "\r\nConnection: close\r\n\r\n" + body;
        // One newConnection signal can stand for several queued connections, so the loop drains
        // them all.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Only a chunk that holds the blank line ending the request headers gets the
                    // answer; a request body is never read.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    // Counted before the write, so automaticCheck can compare it with the number
                    // of pages the window fetched.
                    ++requests;
                    s->write(response);
                    s->disconnectFromHost();
                });
                // Each socket deletes itself once the client has gone, after the server has closed
                // its side.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // The address written as UpdateHost in the settings; serverPort() is valid only while the
    // server listens.
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    QTcpServer server;
    QByteArray response;
    int requests = 0;
};

} // namespace

// Each slot runs against a fresh EditorTestEnv, with the real main window and a settings file of
// its own.
class TestView : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

private slots:
    // Runs before every test function and every data row, so no window state or setting carries
    // over between them.
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")),
                                 "matches:\n  - trigger: \":a\"\n    replace: |\n      one\n      two\n"
                                 "  - trigger: \":b\"\n    replace: \"b\"\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("b.md")), "# Title\n\nText *em*\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("c.bat")), "@echo off\nrem note\n");
        // d.MD holds Markdown text, but themeOverOpenTabs expects the Yaml lexer for it: the lexer
        // is chosen by the exact, case-sensitive extension.
        EditorTestEnv::writeFile(env->work(QStringLiteral("d.MD")), "# not markdown by name\n");
    }
    // Dropping the environment closes the window and its files before the next test builds new
    // ones.
    void cleanup() { env.reset(); }

    // theme is the index into w->iTheme; dark says whether that theme counts as dark for the
    // window and the editors.
    void themeOverOpenTabs_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Mica") << 10 << true;
        QTest::newRow("Graphite") << 6 << true;
        QTest::newRow("Material Light") << 8 << false;
        QTest::newRow("Office 2010 Blue") << 12 << false;
        QTest::newRow("Native") << 18 << false;
    }
    void themeOverOpenTabs()
    {
        QFETCH(int, theme);
        QFETCH(bool, dark);
        auto w = env->window();
        w->show();
        const QList<QPair<QString, LexerKind>> tabs = {{"a.yml", LexerKind::Yaml},
                                                       {"b.md", LexerKind::Markdown},
                                                       {"c.bat", LexerKind::Batch},
                                                       {"d.MD", LexerKind::Yaml}};
        for (const auto &t : tabs)
            QVERIFY(w->OpenFile(env->work(t.first)));
        // The theme is applied after all four tabs are open, so the loop below checks tabs that
        // were not current when it changed.
        w->iTheme[theme]->trigger();
        // SADYTag holds 1 for a dark theme and 0 for a light one.
        QCOMPARE(w->SADYTag, dark ? 1 : 0);
        // The theme number is written to the settings file at once; the default -1 marks a missing
        // key.
        QCOMPARE(Ini::readInteger(env->ini(), QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), -1), theme);
        QVERIFY(w->iTheme[theme]->isChecked());
        for (int i = 0; i < tabs.size(); ++i) {
            SyntaxMemo *m = w->Frames(i)->Memo1;
            QCOMPARE(m->analyzer(), tabs.at(i).second);
            QCOMPARE(m->analyzerIsDark(), dark);
            // A gutter colour and a lexer colour of the tab.
            QCOMPARE(m->colorScheme().gutter, Themes::memoColors(theme).gutter);
            QCOMPARE(m->colorScheme().lineNumbers, dark ? QColor(Qt::white) : QColor(Qt::black));
            // A fresh lexer of the same kind and darkness gives the expected colour of style 1,
            // showing that each tab's lexer was rebuilt for the theme.
            std::unique_ptr<QsciLexer> expected(makeLexer(tabs.at(i).second, dark, nullptr));
            QCOMPARE(m->lexer()->color(1), expected->color(1));
        }
        if (theme == 12)
            QCOMPARE(w->Frames(0)->Memo1->colorScheme().paper, QColor(0xED, 0xF5, 0xFF));
    }

    // step is the index into w->iZoom; percent is the zoom that a tab opened afterwards must get.
    void zoomStepsOnANewTab_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("percent");
        QTest::newRow("50%") << 0 << 50;
        QTest::newRow("100%") << 2 << 100;
        QTest::newRow("200%") << 6 << 200;
        QTest::newRow("400%") << 7 << 400;
    }
    void zoomStepsOnANewTab()
    {
        QFETCH(int, step);
        QFETCH(int, percent);
        auto w = env->window();
        w->show();
        TfEdit *plain = w->actNewFileExecute();
        // The text height at the default zoom, measured on a throwaway tab, is the base for the
        // ratio checked below.
        const long baseHeight = plain->Memo1->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
        w->actCloseAllExecute();
        w->iZoom[step]->trigger(); // no tab open: only the step is recorded
        QCOMPARE(w->PopZoomTag, step);
        TfEdit *f = w->actNewFileExecute();
        QCOMPARE(f->Memo1->zoomPercent(), percent);
        // The point size is 11 scaled and rounded: at 50 % that is 5.5, which std::lround makes 6;
        // at 400 % it is 44.
        QCOMPARE(f->Memo1->effectivePointSize(), int(std::lround(11 * percent / 100.0)));
        // The text is drawn at that size, 400 % included.
        const long height = f->Memo1->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
        // Line heights are whole pixels, so the ratio may miss the zoom by up to 0.15; at 200 % a
        // base height of 17 should give about 34.
        QVERIFY2(std::abs(double(height) / baseHeight - percent / 100.0) < 0.15,
                 qPrintable(QStringLiteral("%1 / %2").arg(height).arg(baseHeight)));
        // The zoom is not written until the close.
        QVERIFY(!Ini::valueExists(env->ini(), QStringLiteral("ComponentProps"), QStringLiteral("ZoomLevel")));
    }

    void wrapVariants_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("wrapLines");
        QTest::addColumn<QString>("toWindow");
        QTest::addColumn<int>("mode");
        QTest::newRow("do not wrap") << "iWrapNo" << "0" << "<none>" << int(SyntaxMemo::Wrap::None);
        QTest::newRow("right margin") << "iWrapRt" << "1" << "0" << int(SyntaxMemo::Wrap::RightMargin);
        QTest::newRow("window edge") << "iWrapWin" << "1" << "1" << int(SyntaxMemo::Wrap::Window);
    }
    void wrapVariants()
    {
        QFETCH(QString, item);
        QFETCH(QString, wrapLines);
        QFETCH(QString, toWindow);
        QFETCH(int, mode);
        auto w = env->window();
        TfEdit *f = w->actNewFileExecute();
        // The action is looked up by object name, so renaming it in the window breaks this test.
        w->findChild<QAction *>(item)->trigger();
        QCOMPARE(int(f->Memo1->wrap()), mode);
        const QString cp = QStringLiteral("ComponentProps");
        QCOMPARE(Ini::readString(env->ini(), cp, QStringLiteral("WordWrapLines"), QStringLiteral("<none>")), wrapLines);
        QCOMPARE(Ini::readString(env->ini(), cp, QStringLiteral("WrapToWindow"), QStringLiteral("<none>")), toWindow);
    }

    void wrapAtTheMarginColumn()
    {
        // Wraps at a right margin of 40 columns rather than at the window edge.
        env->writeIni(QStringLiteral("RtMarginPos=40\nWordWrapLines=1\nWrapToWindow=0\n"));
        auto w = env->window();
        w->resize(1300, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TfEdit *f = w->actNewFileExecute();
        QString line;
        for (int i = 0; i < 20; ++i)
            line += QStringLiteral("word ");
        // Twenty five-character words trimmed to 99 characters: at 40 columns the word wrap fits 8
        // words per row, giving rows of 8, 8 and 4 words.
        f->Memo1->setText(line.trimmed()); // 99 characters
        QApplication::processEvents();
        auto rows = [f] { return int(f->Memo1->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL)); };
        QCOMPARE(rows(), 3); // 40 characters a row
        // Narrowing the window leaves the count at 3, because the wrap follows the margin column
        // and not the width.
        w->resize(1000, 700);
        QApplication::processEvents();
        QCOMPARE(rows(), 3);
        // Widening comes before the switch to window wrap so that the whole line fits on one row.
        w->resize(1366, 700);
        w->iWrapWin->trigger();
        QApplication::processEvents();
        QCOMPARE(rows(), 1);
    }

    void moveLinesThroughTheButtons()
    {
        auto w = env->window();
        w->show();
        // With no tab open the line buttons are disabled.
        QVERIFY(!w->TBtnUp->isEnabled());
        TfEdit *f = w->actNewFileExecute();
        QVERIFY(w->TBtnUp->isEnabled() && w->TBtnDn->isEnabled() && w->TBtnFold->isEnabled());
        f->Memo1->setText(QStringLiteral("one\ntwo\nthree\n"));
        f->Memo1->setCaret(1, 0);
        w->TBtnUp->click();
        QCOMPARE(f->Memo1->text(), QStringLiteral("two\none\nthree\n"));
        QCOMPARE(f->Memo1->caretLine(), 0);
        w->TBtnDn->click();
        w->TBtnDn->click();
        QCOMPARE(f->Memo1->text(), QStringLiteral("one\nthree\ntwo\n"));
        QCOMPARE(f->Memo1->caretLine(), 2);
        // One undo reverts only the last move, which here gives back the original text.
        f->Memo1->undo();
        QCOMPARE(f->Memo1->text(), QStringLiteral("one\ntwo\nthree\n"));
    }

    // iGutFold and iGutUnfold behave as a checked pair: triggering one unchecks the other.
    void foldAllAndUnfoldAll()
    {
        auto w = env->window();
        w->show();
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        QVERIFY(w->iGutFold->isEnabled() && w->iGutUnfold->isEnabled());
        QVERIFY(w->iGutUnfold->isChecked());
        w->iGutFold->trigger();
        QVERIFY(w->iGutFold->isChecked());
        QVERIFY(!w->iGutUnfold->isChecked());
        // Folding all hides the lines of a.yml's nested ranges, such as the literal block.
        QVERIFY(a->Memo1->hiddenLineCount() > 0);
        w->iGutUnfold->trigger();
        QVERIFY(w->iGutUnfold->isChecked() && !w->iGutFold->isChecked());
        QCOMPARE(a->Memo1->hiddenLineCount(), 0);
        // A tab change unfolds and resets the checks.
        w->iGutFold->trigger();
        TfEdit *b = w->actNewFileExecute();
        QVERIFY(b);
        w->iGutFold->trigger();
        w->PgCtrlEdit->setCurrentIndex(0);
        QCOMPARE(a->Memo1->hiddenLineCount(), 0);
        QVERIFY(w->iGutUnfold->isChecked() && !w->iGutFold->isChecked());
        // So does a close.
        w->iGutFold->trigger();
        // a is folded, the current tab becomes b, b is folded and closed; a is current again and
        // must be unfolded.
        w->PgCtrlEdit->setCurrentIndex(1);
        w->iGutFold->trigger();
        w->actCloseExecute();
        QCOMPARE(a->Memo1->hiddenLineCount(), 0);
        QVERIFY(w->iGutUnfold->isChecked() && !w->iGutFold->isChecked());
        // The toggle folds and unfolds the range at the caret.
        a->Memo1->setCaret(3, 0);
        w->TBtnFold->click();
        QVERIFY(a->Memo1->hiddenLineCount() > 0);
        w->TBtnFold->click();
        QCOMPARE(a->Memo1->hiddenLineCount(), 0);
    }

    void gutterOffersThePopup()
    {
        auto w = env->window();
        w->show();
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QMenu *shown = nullptr;
        // A zero-delay timer runs inside the menu's own event loop; it records the open popup and
        // closes it so that sendEvent can return.
        QTimer::singleShot(0, this, [&] {
            shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (shown)
                shown->close();
        });
        // The point (3, 5) lies in the left margin area, where the gutter popup and not the text
        // popup is expected.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(3, 5), a->Memo1->mapToGlobal(QPoint(3, 5)));
        QApplication::sendEvent(a->Memo1->viewport(), &ev);
        QTRY_VERIFY(shown);
        QCOMPARE(shown, w->PopGutter);
    }

    // A double click on the tab bar's empty area opens a new tab, but only when a tab is already
    // open.
    void doubleClickOnTheEmptyRightPanel()
    {
        auto w = env->window();
        w->resize(1200, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTabBar *bar = w->PgCtrlEdit->tabBar();
        // With no tab open nothing happens.
        QTest::mouseDClick(w->PgCtrlEdit, Qt::LeftButton, {}, QPoint(600, 10));
        QCOMPARE(w->FrameCount(), 0);
        w->actNewFileExecute();
        QApplication::processEvents();
        // If the tab bar is wider than 600 px, the point is 20 px from its right end, otherwise 20
        // px from the tab widget's edge; it sits at half the bar's height.
        const QPoint empty(bar->width() > 600 ? bar->width() - 20 : w->PgCtrlEdit->width() - 20, bar->height() / 2);
        QVERIFY(bar->tabAt(empty) < 0);
        // The click goes to whichever widget the point was measured in.
        QTest::mouseDClick(bar->width() > 600 ? static_cast<QWidget *>(bar) : w->PgCtrlEdit, Qt::LeftButton, {}, empty);
        // Two frames: the one from actNewFileExecute and the one the double click opened.
        QCOMPARE(w->FrameCount(), 2);
        // A double click on a tab opens nothing.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(w->FrameCount(), 2);
    }

    void helpMenuPages()
    {
        auto w = env->window();
        QStringList opened;
        // The hook records each address instead of starting a browser, and the comparison also
        // checks the order of the items.
        w->OpenUrlHook = [&](const QUrl &u) { opened << u.toString(); };
        for (QAction *a : {w->miDocs, w->miTips, w->miSync, w->miShortcuts, w->miChgLog, w->miLicense}) {
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
            a->trigger();
        }
        QCOMPARE(opened, (QStringList{"https://espanso.org/docs/", "https://matchsmith.github.io/usage/tips/",
                                      "https://matchsmith.github.io/usage/syncedit/",
                                      "https://matchsmith.github.io/usage/shortcuts/",
                                      "https://matchsmith.github.io/setup/changelog/",
                                      "https://matchsmith.github.io/support/license/"}));
    }

    // With no browser to start, a help page says so and shows the address
    // to copy, instead of doing nothing visible.
    void helpPageWithoutBrowserSaysSo()
    {
        // PATH is set to the environment's bin folder for the rest of the process, so the browser
        // launch fails.
        qputenv("PATH", QFile::encodeName(env->path(QStringLiteral("bin"))));
        auto w = env->window();
        // The script answers the next box with OK and records every box shown.
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        w->miChgLog->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Matchsmith"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("No web browser could be started to open this address. Copy it to open it yourself:\r\n"
                                "https://matchsmith.github.io/setup/changelog/"));
    }

    // ---- the automatic update check --------------------------------------------------------

    void automaticCheck_data()
    {
        // interval is the check interval in days; daysAgo is how long before the pinned day the
        // last check ran.
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("web"); // empty: server down
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("dateMoved");
        QTest::newRow("7 days, six ago: no check") << 7 << 6 << "9.0" << 0 << false << false;
        QTest::newRow("7 days, seven ago: newer") << 7 << 7 << "2.2.0.0" << 1 << true << true;
        QTest::newRow("3 days, three ago: newer by number") << 3 << 3 << "2.10" << 1 << true << true;
        QTest::newRow("28 days, 28 ago: same") << 28 << 28 << "2.1.0.0" << 1 << false << true;
        QTest::newRow("3 days: older") << 3 << 5 << "1.9" << 1 << false << true;
        // A page without a readable version is fetched but leaves LastDate alone, as does a server
        // that cannot be reached.
        QTest::newRow("3 days: unreadable page") << 3 << 5 << "new" << 1 << false << false;
        QTest::newRow("3 days: server down") << 3 << 5 << "" << 0 << false << false;
        // An interval of 0 turns the automatic check off, however old the last check is.
        QTest::newRow("never") << 0 << 400 << "9.0" << 0 << false << false;
    }
    void automaticCheck()
    {
        QFETCH(int, interval);
        QFETCH(int, daysAgo);
        QFETCH(QString, web);
        QFETCH(int, requests);
        QFETCH(bool, notice);
        QFETCH(bool, dateMoved);
        const QDate today(2026, 12, 15);
        // Pins the time the window reads, so LastDate can be set a number of days before it.
        Clock::FixedTime fixed(QDateTime(today, QTime(9, 0)));
        PageServer server(QStringLiteral("<meta name=\"mxVersion\" content=\"%1\">").arg(web).toUtf8());
        QString host = server.host();
        // The port is read first and the server closed afterwards, so the host points at a port
        // nobody listens on and no request is counted.
        if (web.isEmpty())
            server.server.close();
        const QString last = today.addDays(-daysAgo).toString(Qt::ISODate);
        env->writeIni(QStringLiteral("UpdateHost=%1\n[Update]\nCheckInterval=%2\nLastDate=%3\n")
                          .arg(host)
                          .arg(interval)
                          .arg(last));
        auto w = env->window();
        w->show();
        const bool started = w->UpdateCheckStarted();
        // A check starts when the interval is not 0 and at least that many days have passed; among
        // these rows only 7 days with 6 ago falls short.
        QCOMPARE(started, interval != 0 && !(interval == 7 && daysAgo == 6));
        if (started)
            QTRY_VERIFY(!w->UpAutoRunning());
        QCOMPARE(server.requests, requests);
        QCOMPARE(w->PnlUp->isVisible(), notice);
        // LastDate moves to today only when a version was read from the page.
        QCOMPARE(Ini::readString(env->ini(), QStringLiteral("Update"), QStringLiteral("LastDate")),
                 dateMoved ? today.toString(Qt::ISODate) : last);
        if (notice) {
            QCOMPARE(w->MemoUp->text(),
                     QStringLiteral("An update to Matchsmith is available.\r\nYour version: 2.1.0.0\r\n"
                                    "Latest version: %1\r\nCtrl-click the links below for further details.\r\n"
                                    "Changelog:\r\nhttps://matchsmith.github.io/setup/changelog\r\n"
                                    "Download:\r\nhttps://matchsmith.github.io/setup/download")
                         .arg(web));
            QVERIFY(w->MemoUp->isReadOnly());
            // Hiding the notice also empties its text.
            w->BtnUpHide->click();
            QVERIFY(!w->PnlUp->isVisible());
            QVERIFY(w->MemoUp->text().isEmpty());
        }
    }

    void noticeFollowsTheTheme()
    {
        PageServer server("<meta name=\"mxVersion\" content=\"3.0\">");
        env->writeIni(QStringLiteral("AppTheme=10\nUpdateHost=%1\n[Update]\nCheckInterval=3\nLastDate=2020-01-01\n")
                          .arg(server.host()));
        auto w = env->window();
        w->show();
        QTRY_VERIFY(w->PnlUp->isVisible());
        QCOMPARE(w->MemoUp->colorScheme().paper, Themes::noticeColors(true).back);
        // Theme 8 is light: the open notice's background and link colour must switch to the light
        // set.
        w->iTheme[8]->trigger();
        QCOMPARE(w->MemoUp->colorScheme().paper, Themes::noticeColors(false).back);
        QCOMPARE(w->MemoUp->linkHighlighter()->color(), Themes::linkColor(false));
    }
};

// QTEST_MAIN builds the QApplication and runs the slots; the moc include is needed because
// TestView is declared in this .cpp file.
QTEST_MAIN(TestView)
#include "tst_view.moc"
