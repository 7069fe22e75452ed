// How Matchsmith's windows look: every address that the about box's Uses page shows is drawn
// as a link, however the page is reached.
#include "EditorTestEnv.h"
#include "../common/FrameEdges.h"
#include "../common/MatchFileDialogLooks.h"

#include "SyntaxMemo.h"
#include "Themes.h"
#include "fAbt.h"
#include "fCvCsv.h"
#include "fFileInfo.h"
#include "fProps.h"
#include "fError.h"
#include "fDate.h"
#include "fDupChk.h"
#include "fHexUni.h"
#include "fReOrder.h"
#include "fYmlChk.h"

#include <QLabel>
#include <QAction>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QWindow>

#include <Qsci/qsciscintilla.h>

class TestLooks : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;
    std::unique_ptr<TfError> viewer;

    // The addresses on the memo's lines that show now, each with its byte position.
    static QList<QPair<int, QString>> shownLinks(SyntaxMemo *memo)
    {
        const long firstShown = memo->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long onScreen = memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        const int first = int(memo->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, firstShown));
        const int last = int(memo->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, firstShown + onScreen - 1));
        static const QRegularExpression address(QStringLiteral("https?://[^\\s<>\"]+[^\\s<>\".,;:)]"));
        QList<QPair<int, QString>> out;
        for (int line = first; line <= last && line < memo->lines(); ++line) {
            const QString text = memo->text(line);
            const long start = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)line);
            for (auto it = address.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out.append({int(start + text.left(m.capturedStart()).toUtf8().size()), m.captured()});
            }
        }
        return out;
    }

private slots:
    // The modal tool dialogs and the date format builder keep their position and size: a
    // caption with Close and no minimise or maximise button under a window manager (their flags
    // customise the frame, without which X11 window managers draw every button).
    void keptDialogsHaveNoMinMax_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *name : {"about", "settings", "CSV export", "file information", "duplicate triggers",
                                 "YAML check", "key re-orderer", "escapes", "date format builder"})
            QTest::newRow(name) << name;
    }
    void keptDialogsHaveNoMinMax()
    {
        QFETCH(QString, dialog);
        auto w = env->window();
        std::unique_ptr<QDialog> d;
        if (dialog == "about")
            d = std::make_unique<TfAbt>(w.get());
        else if (dialog == "settings")
            d = std::make_unique<TfProps>(w.get());
        else if (dialog == "CSV export")
            d = std::make_unique<TfCvCsv>();
        else if (dialog == "file information")
            d = std::make_unique<TfFileInfo>();
        else if (dialog == "duplicate triggers")
            d = std::make_unique<TfDupChk>(env->work());
        else if (dialog == "YAML check")
            d = std::make_unique<TfYmlChk>(env->work());
        else if (dialog == "key re-orderer")
            d = std::make_unique<TfReOrder>(w.get());
        else if (dialog == "escapes")
            d = std::make_unique<TfHexUni>();
        else
            d = std::make_unique<TfDate>();
        d->show();
        QVERIFY(d->windowHandle());
        for (const Qt::WindowFlags flags : {d->windowFlags(), d->windowHandle()->flags()}) {
            QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        }
        d->close();
    }

    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        viewer = std::make_unique<TfError>(TErrorViewerProgram::Matchsmith);
    }
    void cleanup()
    {
        viewer.reset();
        env.reset();
    }

    // The one-file dialogs: fixed, and their status bar along the whole bottom edge with no
    // strip of the window below or beside it.
    void matchFileDialogsLayout_data() { looks::addMatchFileDialogRows(); }
    void matchFileDialogsLayout() { looks::checkMatchFileDialogLayout<TfCvCsv, TfFileInfo>(); }

    // The settings dialog's update information panel takes the theme's text paper: white in a
    // light theme, dark in a dark one.
    void updatePageInfoPanelFollowsTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << 16 << false;
        QTest::newRow("dark") << 17 << true;
    }
    void updatePageInfoPanelFollowsTheme()
    {
        QFETCH(int, theme);
        QFETCH(bool, dark);
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->iTheme[theme]->trigger();
        {
            TfProps dlg(w.get());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            dlg.TabUpdateShow();
            QApplication::processEvents();
            QLabel *panel = dlg.PnlInfo;
            const QImage shot = panel->grab().toImage();
            const QColor paper = shot.pixelColor(3, 3);
            if (dark)
                QVERIFY2(paper.lightness() < 100, qPrintable(paper.name()));
            else
                QCOMPARE(paper, QColor(Qt::white));
        }
        w->iTheme[Themes::NativeIndex]->trigger();
    }

    // The colour most of a widget shows.
    static QColor mostShown(QWidget *widget)
    {
        const QImage shot = widget->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                ++counts[shot.pixel(x, y)];
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most))
                most = it.key();
        return QColor(most);
    }

    // The YAML check's text and the date builder's boxes take the theme's paper: dark in a dark
    // theme (they stayed white), white in a light one.
    void textBoxesFollowTheme_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("theme");
        for (const char *box : {"YAML check", "date string", "date preview"}) {
            QTest::addRow("%s, Windows 10 Dark", box) << QString::fromLatin1(box) << 17;
            QTest::addRow("%s, Material Dark", box) << QString::fromLatin1(box) << 7;
            QTest::addRow("%s, Windows 10", box) << QString::fromLatin1(box) << 16;
        }
        // The duplicate check's report, in every theme.
        for (const Themes::ThemeInfo &t : Themes::table())
            QTest::addRow("duplicate check, %s", qPrintable(t.caption)) << QStringLiteral("duplicate check") << t.index;
    }
    void textBoxesFollowTheme()
    {
        QFETCH(QString, box);
        QFETCH(int, theme);
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->iTheme[theme]->trigger();
        // opened as the user opens it: from the main window, modal
        QColor paper;
        bool seen = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QDialog *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            timer.stop();
            QWidget *memo = dlg->findChild<QWidget *>(box == QLatin1String("YAML check") || box == QLatin1String("duplicate check")
                                                          ? QStringLiteral("MemoChk")
                                                      : box == QLatin1String("date string") ? QStringLiteral("MemoStr")
                                                                                             : QStringLiteral("MemoRepl"));
            if (memo) {
                QApplication::processEvents();
                paper = mostShown(memo);
                seen = true;
            }
            dlg->reject();
        });
        timer.start(5);
        if (box == QLatin1String("YAML check"))
            w->miYmlChk->trigger();
        else if (box == QLatin1String("duplicate check"))
            w->miDupChk->trigger();
        else
            w->TBtnDate->click();
        QVERIFY(seen);
        if (box == QLatin1String("duplicate check"))
            // The paper of the YAML check's memo and of the editor's tabs in that theme.
            QCOMPARE(paper.name(), Themes::memoColors(theme).paper.name());
        else if (Themes::isDark(theme))
            QVERIFY2(paper.lightness() < 80, qPrintable(paper.name()));
        else
            QCOMPARE(paper, QColor(Qt::white));
        w->iTheme[Themes::NativeIndex]->trigger();
    }

    // The settings dialog's update information panel keeps a frame that shows against its paper,
    // in a light theme and in a dark one.
    void updatePageInfoPanelFramed_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 16;
        QTest::newRow("dark") << 17;
        QTest::newRow("native") << int(Themes::NativeIndex);
    }
    void updatePageInfoPanelFramed()
    {
        QFETCH(int, theme);
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->iTheme[theme]->trigger();
        {
            TfProps dlg(w.get());
            dlg.TabUpdateTag = 1;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QApplication::processEvents();
            const QImage shot = dlg.PnlInfo->grab().toImage();
            const QColor paper = shot.pixelColor(4, shot.height() / 2);
            const QString edge = testcommon::EdgeLikePaper(shot, paper);
            QVERIFY2(edge.isEmpty(), qPrintable(edge));
        }
        w->iTheme[Themes::NativeIndex]->trigger();
    }

    // The update notice in a dark theme: dark paper, light text and a frame that shows.
    void updateNoticeInDarkTheme()
    {
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->iTheme[17]->trigger();
        w->UpAutoUpdateAvailable(QStringLiteral("1.0.0.0"), QStringLiteral("9.9.9.9"));
        QApplication::processEvents();
        QVERIFY(w->PnlUp->isVisible());
        const QImage shot = w->MemoUp->grab().toImage();
        const QColor border = shot.pixelColor(0, shot.height() / 2);
        const QColor paper = mostShown(w->MemoUp);
        QVERIFY2(paper.lightness() < 80, qPrintable(paper.name()));
        QVERIFY2(qAbs(border.lightness() - paper.lightness()) >= 40, qPrintable(border.name() + " " + paper.name()));
        w->iTheme[Themes::NativeIndex]->trigger();
    }

    void usesLinksAreDrawn_data()
    {
        QTest::addColumn<bool>("openedOnUses");
        QTest::newRow("opened on the Uses page") << true;
        QTest::newRow("Uses page chosen later") << false;
    }
    void usesLinksAreDrawn()
    {
        QFETCH(bool, openedOnUses);
        auto w = env->window();
        TfAbt dlg(w.get());
        dlg.PgCtrlAbt->setCurrentIndex(openedOnUses ? 2 : 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        if (!openedOnUses)
            dlg.PgCtrlAbt->setCurrentIndex(2);
        QApplication::processEvents();
        const auto links = shownLinks(dlg.MemoUses);
        QVERIFY2(links.size() >= 8, qPrintable(QString::number(links.size())));
        for (const auto &[pos, link] : links) {
            QVERIFY2(dlg.MemoUses->linkDrawnAt(pos), qPrintable(link));
            QVERIFY2(dlg.MemoUses->linkDrawnAt(pos + int(link.toUtf8().size()) - 1), qPrintable(link));
        }
    }
};

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
