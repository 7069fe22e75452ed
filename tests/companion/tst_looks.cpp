// How Matchdash's windows look: the New button after its menu, the CSV export's window icon, the
// form editor's boxes in a dark theme.
#include "../common/FrameEdges.h"
#include "../common/MatchFileDialogLooks.h"
#include "Glyphs.h"
#include "MdDialogs.h"
#include "MdTestUtil.h"
#include "Themes.h"
#include "fmCvCsv.h"
#include "fmFields.h"
#include "fmFileInfo.h"
#include "fmProps.h"
#include "fmAbout.h"
#include "fmChgOpts.h"
#include "fDate.h"

#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

class TstLooks : public QObject
{
    Q_OBJECT

    static QImage image(const QIcon &icon) { return icon.pixmap(32, 32).toImage(); }

private slots:
    void cleanup() { Themes::apply(Themes::NativeIndex); }

    // The dialogs that keep their position and size show a caption with Close and no minimise
    // or maximise button under a window manager: their flags customise the frame (without that,
    // X11 window managers draw every button) and ask for neither.
    void keptDialogsHaveNoMinMax_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const QString &name : mdtest::dialogNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void keptDialogsHaveNoMinMax()
    {
        QFETCH(QString, dialog);
        mdtest::Env env;
        env.noAdvice();
        std::unique_ptr<QDialog> d = mdtest::makeDialog(dialog);
        d->show();
        QVERIFY(d->windowHandle());
        for (const Qt::WindowFlags flags : {d->windowFlags(), d->windowHandle()->flags()}) {
            QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(flags.testFlag(Qt::WindowTitleHint));
            QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        }
        d->close();
    }

    // The New button drops down the menu of its action; once that closes, the button is drawn
    // hovered only while the pointer is over it.
    void newButtonNotHoveredAfterMenu()
    {
        mdtest::WindowOnFile on(QStringLiteral("info/counts.yml"));
        TfMain &w = *on.w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *b = qobject_cast<QToolButton *>(w.BBMtch->widgetForAction(w.BBMtch0New));
        QVERIFY(b && b->isVisible());
        QMenu *menu = w.BBMtch0New->menu<QMenu *>();
        QVERIFY(menu);
        for (const bool over : {false, true}) {
            QCursor::setPos(over ? b->mapToGlobal(b->rect().center()) : w.mapToGlobal(QPoint(w.width() / 2, w.height() - 5)));
            b->setAttribute(Qt::WA_UnderMouse, !over);
            emit menu->aboutToHide();
            QApplication::processEvents();
            QCOMPARE(b->testAttribute(Qt::WA_UnderMouse), over);
        }
    }

    // The one-file dialogs: fixed, and their status bar along the whole bottom edge with no
    // strip of the window below or beside it.
    void matchFileDialogsLayout_data() { looks::addMatchFileDialogRows(); }
    void matchFileDialogsLayout() { looks::checkMatchFileDialogLayout<TfCvCsv, TfFileInfo>(); }

    // The form editor's layout memo and its tip box keep the theme's dark paper and show their
    // frames: the border line stands out from the paper and from the window around it.
    void formEditorBoxesInDarkTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("box");
        for (const int theme : {2, 7, 17})
            for (const char *box : {"MemoForm", "MemoTipForm"})
                QTest::addRow("%s, theme %d", box, theme) << theme << QString::fromLatin1(box);
    }
    void formEditorBoxesInDarkTheme()
    {
        QFETCH(int, theme);
        QFETCH(QString, box);
        QVERIFY(Themes::apply(theme));
        TfForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *memo = form.findChild<QPlainTextEdit *>(box);
        QVERIFY(memo);
        const QImage shot = memo->grab().toImage();
        const QColor paper = shot.pixelColor(shot.width() / 2, shot.height() / 2 + 6);
        const QColor border = shot.pixelColor(0, shot.height() / 2);
        const QColor window = form.palette().color(QPalette::Window);
        QVERIFY2(paper.lightness() < 80, qPrintable(paper.name()));
        QVERIFY2(qAbs(border.lightness() - paper.lightness()) >= 40, qPrintable(border.name() + " " + paper.name()));
        QVERIFY2(qAbs(border.lightness() - window.lightness()) >= 40, qPrintable(border.name() + " " + window.name()));
    }

    // The trigger tree in a dark theme has the dark paper of the editor's trigger tree with
    // white text; a light theme leaves it the theme's list paper.
    void triggerTreeColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("text");
        QTest::newRow("Windows 10 Dark") << 17 << "#2b2b2b" << "#ffffff";
        QTest::newRow("Material Dark") << 7 << "#2b2b2b" << "#ffffff";
        QTest::newRow("Mica") << 10 << "#2b2b2b" << "#ffffff";
        QTest::newRow("Windows 10, light") << 16 << "#ffffff" << "#000000";
    }
    void triggerTreeColours()
    {
        QFETCH(int, theme);
        QFETCH(QString, paper);
        QFETCH(QString, text);
        mdtest::WindowOnFile on(QStringLiteral("save/five.yml"));
        TfMain &w = *on.w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.iApp[theme]->trigger();
        QCOMPARE(Themes::current(), theme);
        QCoreApplication::processEvents();
        const QImage shot = w.TVTgr->viewport()->grab().toImage();
        // below the five nodes the tree shows its paper; a node's caption is written in the
        // text colour (the darkest or lightest pixel of an unselected row)
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 4).name(), paper);
        const QRect row = w.TVTgr->visualItemRect(w.TVTgr->topLevelItem(4));
        QColor extreme = shot.pixelColor(row.topLeft());
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right() && x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (qAbs(c.lightness() - QColor(paper).lightness()) > qAbs(extreme.lightness() - QColor(paper).lightness()))
                    extreme = c;
            }
        QCOMPARE(extreme.name(), text);
    }

    // The read-only search-terms field shows the window's paper of the theme now applied, also
    // after another theme was applied before it (a dark one, then the native look, and back).
    void readOnlyFieldFollowsTheme_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("Windows 10 Dark, then native") << 17 << int(Themes::NativeIndex);
        QTest::newRow("Material Dark, then native") << 7 << int(Themes::NativeIndex);
        QTest::newRow("native, then Windows 10 Dark") << int(Themes::NativeIndex) << 17;
        QTest::newRow("Windows 10 Dark, then light") << 17 << 16;
    }
    void readOnlyFieldFollowsTheme()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        mdtest::WindowOnFile on(QStringLiteral("save/five.yml"));
        TfMain &w = *on.w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.iApp[before]->trigger();
        QCoreApplication::processEvents();
        w.iApp[after]->trigger();
        QCOMPARE(Themes::current(), after);
        QCoreApplication::processEvents();
        w.EditST->clear();
        const QImage shot = w.EditST->grab().toImage();
        const QColor shown = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        const QColor paper = QApplication::palette().color(QPalette::Window);
        QVERIFY2(qAbs(shown.lightness() - paper.lightness()) < 24,
                 qPrintable(QStringLiteral("%1 shown, %2 the window's paper").arg(shown.name(), paper.name())));
    }

    // The settings dialog's convert note keeps a frame that shows against its paper, in a light
    // theme and in a dark one.
    void convertNoteFramed_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 16;
        QTest::newRow("dark") << 17;
        QTest::newRow("native") << int(Themes::NativeIndex);
    }
    void convertNoteFramed()
    {
        QFETCH(int, theme);
        mdtest::Env env;
        QCOMPARE(Themes::apply(theme), Themes::info(theme).dark);
        TfProps d;
        d.TabCvTag = 1;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.MemoCv->isVisible());
        const QImage shot = d.MemoCv->grab().toImage();
        const QColor paper = shot.pixelColor(shot.width() - 8, shot.height() - 8);
        const QString edge = testcommon::EdgeLikePaper(shot, paper);
        QVERIFY2(edge.isEmpty(), qPrintable(edge));
    }

    // The export's icon is a table, not the version check's red exclamation mark.
    void csvExportIcon()
    {
        mdtest::Env env;
        TfCvCsv csv;
        const QImage shown = image(csv.windowIcon());
        QVERIFY(!shown.isNull());
        // the version check's icon, as the main window gives it
        const int exclamation = Glyphs::ILExtraDash()->indexOf(QStringLiteral("fa-exclamation-circle"));
        QVERIFY(exclamation >= 0);
        QVERIFY(shown != image(Glyphs::ILExtraDash()->icon(exclamation)));
        const int table = Glyphs::ILExtraDash()->indexOf(QStringLiteral("fa-table"));
        QVERIFY(table >= 0);
        QCOMPARE(shown, image(Glyphs::ILExtraDash()->icon(table)));
    }
};

QTEST_MAIN(TstLooks)
#include "tst_looks.moc"
