// The main window's controls: names, captions, the menu headings, the status
// bar panels, the toolbar looks and the theme items.
#include "EditorTestEnv.h"
#include "../common/MinimisedModal.h"

#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "Themes.h"
#include "fEdit.h"
#include "mnuHdrItm.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Qt Test fixture for the main window. Test slots get their window from env->window(), and env is
// rebuilt by init before every test and dropped by cleanup after it, so no window or settings
// state carries over from one test to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture. It is null between tests, so only slots that run after init may touch
    // it.
    std::unique_ptr<EditorTestEnv> env;

private slots:
    // Every option of the List page shows its whole caption in the narrowest left panel.
    void listPageOptionsFit()
    {
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The List tab is made current and pending events are processed, so the tab switch and any
        // queued layout requests take effect before any geometry is read.
        w->PgCtrlFile->setCurrentWidget(w->TabList);
        QApplication::processEvents();
        // This pins the panel at its narrowest width. Every fit check below is only meaningful at
        // this width.
        QCOMPARE(w->PnlLt->width(), 256);
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{w->ChkListImp, w->ChkListStd, w->ChkListMulti, w->ChkListRegex, w->ChkListFile,
                                                        w->RadLblWith, w->RadLblWo, w->RadLblAll}) {
            // A button narrower than its size hint would clip or elide its caption. The caption is
            // passed as the failure message, so a failure names the option.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            // Each button must also end inside the group box's contents rectangle, so the frame
            // cannot cut the caption.
            QVERIFY2(b->geometry().right() <= w->GpBoxList->contentsRect().right(), qPrintable(b->text()));
        }
    }

    // A drop-down button is drawn as hovered only while the pointer is over it, also after its
    // menu closed with the pointer elsewhere.
    void dropButtonNotHoveredAfterMenu()
    {
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QToolButton *b = w->BtnYaml;
        QVERIFY(b && b->menu());
        // There are two passes: first with the pointer away, then with it over the button. Each
        // pass sets the attribute to the opposite of the expected value, so the comparison passes
        // only if the menu-close handling works out hover from the real cursor position.
        for (const bool over : {false, true}) {
            // The away point is midway across the window and 5 pixels above its bottom edge.
            QCursor::setPos(over ? b->mapToGlobal(b->rect().center()) : w->mapToGlobal(QPoint(w->width() / 2, w->height() - 5)));
            b->setAttribute(Qt::WA_UnderMouse, !over);
            // Emitting aboutToHide runs the window's handling of a closing menu without the test
            // opening the menu.
            emit b->menu()->aboutToHide();
            QApplication::processEvents();
            QCOMPARE(b->testAttribute(Qt::WA_UnderMouse), over);
        }
    }

    // A tool bar button left drawn hot when the pointer went to a menu or dialog over it (the
    // window below is told nothing) is drawn plain once that menu or dialog closes elsewhere.
    void toolBarButtonNotHotAfterMenuOrDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dialog"); // else a menu
        for (const char *b : {"TBtnRepl", "TBtnPrint"}) {
            // The row tag reads like "TBtnRepl, menu". newRow reads the tag at once, so the
            // temporary byte array is enough.
            QTest::newRow(QByteArray(b).append(", menu").constData()) << b << false;
            QTest::newRow(QByteArray(b).append(", dialog").constData()) << b << true;
        }
    }
    void toolBarButtonNotHotAfterMenuOrDialog()
    {
        QFETCH(QString, button);
        QFETCH(bool, dialog);
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The button is looked up by object name, so any data row can name any tool button.
        auto *b = w->findChild<QToolButton *>(button);
        QVERIFY(b && b->isVisible());
        // The pointer is parked away from the button before the button is marked hot, so the close
        // handling sees the pointer elsewhere.
        QCursor::setPos(w->mapToGlobal(QPoint(w->width() / 2, w->height() - 5)));
        b->setAttribute(Qt::WA_UnderMouse, true); // hot, as the pointer left it for the menu or dialog
        if (dialog) {
            // The close is queued before the trigger, so it runs from the event loop the dialog
            // starts and the trigger can return. Whatever modal widget is active at that moment is
            // closed.
            QTimer::singleShot(0, w.get(), [] {
                if (QWidget *dlg = QApplication::activeModalWidget())
                    dlg->close();
            });
            w->miProps->trigger();
        } else {
            // A plain menu pops up below the button. Showing it and then hiding it is the close
            // the window must react to.
            QMenu menu;
            menu.addAction(QStringLiteral("item"));
            menu.popup(b->mapToGlobal(b->rect().bottomLeft()));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            menu.hide();
        }
        // Events queued by the close run here, before the attribute is read.
        QApplication::processEvents();
        QVERIFY(!b->testAttribute(Qt::WA_UnderMouse));
        // Under the pointer it stays hot.
        QCursor::setPos(b->mapToGlobal(b->rect().center()));
        // Second half: the pointer rests on the button's centre. A menu opened near the window's
        // lower left (x 10, 60 pixels above the bottom) and then closed must leave the button hot.
        b->setAttribute(Qt::WA_UnderMouse, true);
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        menu.popup(w->mapToGlobal(QPoint(10, w->height() - 60)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.hide();
        QApplication::processEvents();
        QVERIFY(b->testAttribute(Qt::WA_UnderMouse));
    }

    // A modal dialog that the window manager minimises takes the main window with it; restoring
    // the main window brings the dialog back in front, and so does restoring the dialog itself.
    void minimisedDialogTakesTheWindow_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("restoreWindow"); // else the dialog is restored
        for (const char *opener : {"Settings", "About", "Stats"}) {
            // Three openers times two restore modes gives six rows.
            QTest::newRow(QByteArray(opener).append(", window restored").constData()) << opener << true;
            QTest::newRow(QByteArray(opener).append(", dialog restored").constData()) << opener << false;
        }
    }
    void minimisedDialogTakesTheWindow()
    {
        QFETCH(QString, opener);
        QFETCH(bool, restoreWindow);
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // minimised together, then both back
        const QList<bool> seen = testcommon::MinimiseModalDialog(w.get(), restoreWindow, [&] {
            // The opener name chooses which menu action opens the dialog. Any name other than
            // Settings or About falls through to Stats.
            if (opener == QLatin1String("Settings"))
                w->miProps->trigger();
            else if (opener == QLatin1String("About"))
                w->miAbt->trigger();
            else
                w->miStats->trigger();
        });
        QCOMPARE(seen, (QList<bool>{true, true, true, true}));
    }

    void init()
    {
        // Runs before each test: a fresh environment with its ini written, so every window starts
        // from the same settings.
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
    }
    // Dropping the environment after each test leaves nothing for the next test to see.
    void cleanup() { env.reset(); }

    void window()
    {
        auto w = env->window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith"));
        // The window must not shrink below 824 by 618.
        QCOMPARE(w->minimumSize(), QSize(824, 618));
        QCOMPARE(w->objectName(), QStringLiteral("fMain"));
    }

    void controlsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption"); // text of the action, button or menu; "" = not checked
        // Rows with an empty caption only prove that the object exists. Captions are compared
        // exactly, so the trailing space of "Whole word " and the padding of " Options " are part
        // of the check.
        const QList<QPair<const char *, const char *>> rows = {
            {"MnuMain", ""},          {"mFolder", "F&older"},       {"mFav", "Fa&vorites"},
            {"mImp", "&Imports"},     {"mPkg", "&Packages"},        {"mTools", "&Tools"},
            {"mConvert", "&Convert"}, {"mHelp", "&Help"},           {"miMRUFile", "Reopen recent"},
            {"miMRUFlr", "Use a recent folder"},                    {"smImp", "Links from active folder"},
            {"smCmd", "Espanso commands"},                          {"smNewMatch", "New Espanso match"},
            {"miFlrDef", "Use install default folder"},             {"miFlrSel", "Use any folder"},
            {"miListMatch", "List matches"},                        {"miCvCsv", "Current file to CSV"},
            {"miAbt", "About"},       {"actUnTabSel", "T&abs into spaces"}, {"ecClear", "&Delete selected"},
            {"TBMain", ""},           {"TBSub", ""},                {"TBError", ""},
            {"BtnTheme", "Theme"},    {"BtnZoom", "Zoom"},          {"BtnWrap", "Wrap"},
            {"BtnYaml", "Yaml"},      {"TBtnMatch", "New"},         {"TBtnBuild", "Builder"},
            {"TBtnDate", "Date"},     {"BtnMatches", "Matches"},    {"TBtnLog", "Log"},
            {"PnlLt", ""},            {"PnlUp", ""},                {"BtnUpHide", "Dismiss"},
            {"PgCtrlFile", ""},       {"LVFile", ""},               {"PnlFind", ""},
            {"EditFind", ""},         {"ChkBoxCase", "Case sensitive"}, {"ChkBoxWord", "Whole word "},
            {"BtnFind", "Find"},      {"BtnClr", "Clear"},          {"LVFind", ""},
            {"TVFile", ""},           {"EditTVFind", ""},           {"FrameBar", ""},
            {"MemoList", ""},         {"BtnList", "List"},          {"GpBoxList", " Options "},
            {"ChkListImp", "Include imported matches"},             {"RadLblAll", "Include with or without labels"},
            {"BtnListAll", "Select all"},                           {"PgCtrlEdit", ""},
            {"PopTheme", ""},         {"PopZoom", ""},              {"PopWrap", ""},
            {"PopYaml", ""},          {"PopEdit", ""},              {"PopTab", ""},
            {"PopFile", ""},          {"PopTV", ""},                {"PopTB", ""},
            {"StatusBar", ""},        {"PopError", "YAML parser error !"}, {"TBtnHide", ""}};
        // Every name here is ASCII, so fromLatin1 reproduces it exactly.
        for (const auto &r : rows)
            QTest::newRow(r.first) << QString::fromLatin1(r.first) << QString::fromLatin1(r.second);
    }
    void controlsByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto w = env->window();
        // findChild searches all descendants recursively, so actions, menus, tool bars and popups
        // are found wherever they are parented.
        QObject *o = w->findChild<QObject *>(name);
        QVERIFY2(o, qPrintable(name));
        if (caption.isEmpty())
            return;
        QString text;
        // The caption source depends on the object's type: an action's text, a menu's title,
        // otherwise the "text" property. When "text" is empty, "title" is used instead; a group
        // box such as GpBoxList, for example, yields " Options " from its title.
        if (auto *a = qobject_cast<QAction *>(o))
            text = a->text();
        else if (auto *m = qobject_cast<QMenu *>(o))
            text = m->title();
        else
            text = o->property("text").toString().isEmpty() ? o->property("title").toString()
                                                            : o->property("text").toString();
        QCOMPARE(text, caption);
    }

    void laterCommandsAreDisabled()
    {
        auto w = env->window();
        // In a freshly created window, these three actions start disabled, while every action in
        // the next list starts enabled.
        for (QAction *a : {w->iIns[0], w->iAdd[9], w->iFileDel})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        for (QAction *a : {w->miNew, w->actOpen, w->actExit, w->iTheme[3], w->iZoom[0], w->iWrapNo, w->iHide,
                           w->miListMatch, w->miActivBak, w->miHexUni, w->miAbt, w->miProps, w->miFlrDef, w->miPkgSel})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!w->BtnYaml->isEnabled());
        QVERIFY(w->BtnTheme->isEnabled());
    }

    void headerItems()
    {
        auto w = env->window();
        const QList<QAction *> items = w->smNewMatch->actions();
        // There are 22 items in two groups of 11. Index 0 is the "Insert from cursor" heading,
        // followed by ten trigger items up to "Word trigger" at index 10. Index 11 is the "Add at
        // end of file" heading, and iAddBasic follows at 12.
        QCOMPARE(items.size(), 22);
        auto *insert = qobject_cast<THeaderMenuItem *>(items.at(0));
        auto *add = qobject_cast<THeaderMenuItem *>(items.at(11));
        QVERIFY(insert && add);
        QCOMPARE(insert->text(), QStringLiteral("Insert from cursor"));
        QCOMPARE(add->text(), QStringLiteral("Add at end of file"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("Basic trigger"));
        QCOMPARE(items.at(10)->text(), QStringLiteral("Word trigger"));
        QCOMPARE(items.at(12)->objectName(), QStringLiteral("iAddBasic"));
        // Never enabled, whichever way a caller asks.
        insert->setEnabled(true);
        QVERIFY(!insert->isEnabled());
        static_cast<QAction *>(add)->setEnabled(true);
        QVERIFY(!add->isEnabled());
        add->setDisabled(false);
        QVERIFY(!add->isEnabled());
    }

    void headerItemLooksLikeAHeading()
    {
        QMenu menu;
        // "&Insert && more" should show as "Insert & more": the mnemonic marker is dropped and the
        // doubled ampersand becomes one.
        THeaderMenuItem item(QStringLiteral("&Insert && more"));
        menu.addAction(&item);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        auto *label = qobject_cast<QLabel *>(menu.findChild<QLabel *>(QStringLiteral("HeaderMenuItemLabel")));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Insert & more"));
        // The pixel at (1, 1) samples the label's background, which must be the grey 0xA4, 0xA0,
        // 0xA0. The style sheet must also give white, bold text.
        const QImage img = label->grab().toImage();
        QCOMPARE(QColor(img.pixel(1, 1)), QColor(0xA4, 0xA0, 0xA0));
        QVERIFY(label->styleSheet().contains(QLatin1String("#FFFFFF")));
        QVERIFY(label->styleSheet().contains(QLatin1String("bold")));
    }

    void statusBarPanels()
    {
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The panels are 480, 160 and 160 pixels wide; the last two centre their text.
        QCOMPARE(w->StatusPanels[0]->width(), 480);
        QCOMPARE(w->StatusPanels[1]->width(), 160);
        QCOMPARE(w->StatusPanels[2]->width(), 160);
        QVERIFY(w->StatusPanels[1]->alignment() & Qt::AlignHCenter);
        QVERIFY(w->StatusPanels[2]->alignment() & Qt::AlignHCenter);
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Active folder = ") + env->work());
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 0"));
        QCOMPARE(w->StatusPanelText(2), QStringLiteral("Version ") + w->ProductVersion());
        // A caret far down a read-only tab: the caret panel shows its whole text.
        QByteArray lines;
        // Writes 20000 long comment lines, so the caret can sit far down and in a high column.
        for (int i = 0; i < 20000; ++i)
            lines += "# a comment line that is long enough to set the caret in a far column\n";
        EditorTestEnv::writeFile(env->work(QStringLiteral("long.yml")), lines);
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("long.yml")));
        QVERIFY(f);
        f->Memo1->setReadOnly(true);
        // The note that the file is shown unwrapped would cover the panels.
        w->StatusBar->clearMessage();
        f->Memo1->setCaret(19999, 60);
        w->UpdateStatusBar(f->Memo1);
        QCOMPARE(w->StatusPanelText(2), QStringLiteral("Caret at 20000:61 Read only"));
        QApplication::processEvents();
        QLabel *caret = w->StatusPanels[2];
        // The panel's contents must be at least as wide as its text, so the caret text is never
        // clipped.
        QVERIFY(caret->contentsRect().width() >= caret->fontMetrics().horizontalAdvance(caret->text()));
        // After a file that parses, neither the error tool bar nor the upper panel is shown.
        QVERIFY(!w->TBError->isVisible());
        QVERIFY(!w->PnlUp->isVisible());
        QCOMPARE(w->TBtnLog->toolTip(), QStringLiteral("Open Espanso log as read-only"));
    }

    void toolbarLooks_data()
    {
        QTest::addColumn<bool>("captions");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("glyph");
        // Heights are minimums. Small icons without captions need 28. Standard icons raise the
        // glyph from 16 to 24 and the height by 8, to 36. Captions add another 8 (36 small, 44
        // standard).
        QTest::newRow("hidden, small") << false << false << 28 << 16;
        QTest::newRow("hidden, standard") << false << true << 36 << 24;
        QTest::newRow("shown, small") << true << false << 36 << 16;
        QTest::newRow("shown, standard") << true << true << 44 << 24;
    }
    void toolbarLooks()
    {
        QFETCH(bool, captions);
        QFETCH(bool, standard);
        QFETCH(int, height);
        QFETCH(int, glyph);
        {
            // The block gives the first window to the look checks only. That window is gone before
            // the settings are read and a second window is built from them.
            auto w = env->window();
            (captions ? w->iShow : w->iHide)->trigger();
            (standard ? w->iStd : w->iSml)->trigger();
            // At least the height of the looks; taller where a button needs more room (a caption
            // in a taller font keeps the tails of its letters), every button as high as its bar.
            const int barHeight = w->TBMain->height();
            QVERIFY2(barHeight >= height, qPrintable(QString::number(barHeight)));
            QCOMPARE(w->TBSub->height(), barHeight);
            QCOMPARE(w->GlyphHeight(), glyph);
            QCOMPARE(w->BtnTheme->toolButtonStyle(), captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            // The tallest size hint among the buttons of both bars is collected. The bar must be
            // at least that tall, so no button is squeezed below what it asks for.
            int tallest = 0;
            for (QToolBar *bar : {w->TBMain, w->TBSub})
                for (QToolButton *b : bar->findChildren<QToolButton *>()) {
                    QCOMPARE(b->height(), barHeight);
                    tallest = std::max(tallest, b->sizeHint().height());
                }
            QVERIFY2(barHeight >= tallest, qPrintable(QStringLiteral("%1 < %2").arg(barHeight).arg(tallest)));
            if (captions)
                QVERIFY(w->BtnTheme->height() >= glyph + w->BtnTheme->fontMetrics().height());
        }
        // Written at once, and read at the next start.
        IniFile ini(env->ini());
        // Each read's default is the opposite of the expected value, so a missing key fails the
        // check.
        QCOMPARE(ini.readBool("ComponentProps", "TBCaptions", !captions), captions);
        QCOMPARE(ini.readBool("ComponentProps", "TBStdIcons", !standard), standard);
        auto again = env->window();
        // A second window must restore both looks from the same ini.
        QVERIFY(again->TBMain->height() >= height);
        QCOMPARE(again->iShow->isChecked(), captions);
        QCOMPARE(again->iStd->isChecked(), standard);
    }

    void themeItems()
    {
        auto w = env->window();
        // The theme menu has 19 entries: index 10 is Mica, 18 is the native look.
        QCOMPARE(w->PopTheme->actions().size(), 19);
        QCOMPARE(w->iTheme[10]->text(), QStringLiteral("Mica"));
        QCOMPARE(w->iTheme[18]->text(), QStringLiteral("Native - no theme"));
        // A tab is opened first, so AFrame exists and its editor's analyzer can be checked.
        w->actNewFileExecute();
        w->iTheme[10]->trigger();
        // Mica sets SADYTag to 1 and makes the analyzer dark; the native look sets 0 and makes it
        // light.
        QCOMPARE(w->SADYTag, 1);
        QVERIFY(w->AFrame()->Memo1->analyzerIsDark());
        // The ini stores the item's index. The default of -1 fails the check if the key was not
        // written.
        QCOMPARE(IniFile(env->ini()).readInteger("ComponentProps", "AppTheme", -1), 10);
        w->iTheme[18]->trigger();
        QCOMPARE(w->SADYTag, 0);
        QVERIFY(!w->AFrame()->Memo1->analyzerIsDark());
        QCOMPARE(IniFile(env->ini()).readInteger("ComponentProps", "AppTheme", -1), 18);
        auto again = env->window();
        QVERIFY(again->iTheme[18]->isChecked());
    }

    void zoomAndWrapItems()
    {
        auto w = env->window();
        // With no tab open, only PopZoomTag changes. The new tab then takes step 7, which is 400
        // percent.
        w->iZoom[7]->trigger(); // with no tab: only the step
        QCOMPARE(w->PopZoomTag, 7);
        w->actNewFileExecute();
        QCOMPARE(w->AFrame()->Memo1->zoomPercent(), 400);
        w->iWrapRt->trigger();
        QCOMPARE(w->AFrame()->Memo1->wrap(), SyntaxMemo::Wrap::RightMargin);
        IniFile ini(env->ini());
        // Wrapping at the right margin stores WordWrapLines true and WrapToWindow false. The
        // defaults are again the opposite values, so a missing key fails.
        QCOMPARE(ini.readBool("ComponentProps", "WordWrapLines", false), true);
        QCOMPARE(ini.readBool("ComponentProps", "WrapToWindow", true), false);
        w->iWrapNo->trigger();
        QCOMPARE(w->AFrame()->Memo1->wrap(), SyntaxMemo::Wrap::None);
        // No wrap clears WordWrapLines.
        QCOMPARE(IniFile(env->ini()).readBool("ComponentProps", "WordWrapLines", true), false);
    }

    void listOptions()
    {
        auto w = env->window();
        QVERIFY(w->RadLblAll->isChecked());
        // Select all starts disabled while the options are at their starting state. Changing
        // ChkListStd enables it; clicking it then leaves ChkListStd checked, RadLblAll checked,
        // and itself disabled again.
        QVERIFY(!w->BtnListAll->isEnabled());
        w->ChkListStd->click();
        QVERIFY(w->BtnListAll->isEnabled());
        w->BtnListAll->click();
        QVERIFY(w->ChkListStd->isChecked());
        QVERIFY(w->RadLblAll->isChecked());
        QVERIFY(!w->BtnListAll->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
