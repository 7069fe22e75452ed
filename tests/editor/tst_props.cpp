// The settings dialog against a settings file of the test's own: openers and pages, the keys
// each control writes, Save and Cancel, the paths page and the manual update check.
#include "EditorTestEnv.h"
#include "../common/ShownText.h"

#include "Clock.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fProps.h"
#include "WebUpdate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QMenu>
#include <QToolButton>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

const QByteArray FixtureIni = "[ComponentProps]\n"
                              "ShowLineNum=1\nLineNumEvery=0\nLoadLastSet=1\nShowRtMargin=0\nRtMarginPos=100\n"
                              "WordWrapLines=1\nWrapToWindow=0\nTabSize=6\nIndentSize=3\nHighlightLine=0\n"
                              "ShowHints=0\nSaveZoom=1\nShowPath=0\nEditorFontName=DejaVu Sans Mono\n"
                              "EditorFontSize=14\n"
                              "[Update]\nCheckInterval=28\nLastDate=2026-12-01\n"
                              "[Yaml]\nSortTypes=1\nSortSingle=3\nSortBasic=2\nSortMulti=1\nSortRegex=0\n"
                              "[Convert]\nSort=0\nWord=1\nCase=1\nDeDup=0\nLnSep=1\n";

// One page answered to every request.
class PageServer : public QObject
{
public:
    explicit PageServer(const QByteArray &body)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                   + "\r\nConnection: close\r\n\r\n" + body;
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    s->write(response);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    QTcpServer server;
    QByteArray response;
    int requests = 0;
};

// A product page offering version; a null version gives a page that names none.
QByteArray page(const QString &version)
{
    if (version.isNull())
        return QByteArrayLiteral("<html><head><meta name=\"mxProduct\" content=\"Matchsmith\"></head></html>");
    return QStringLiteral("<html><head><meta name=\"mxVersion\" content=\"%1\"></head></html>").arg(version).toUtf8();
}

} // namespace

class TestProps : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

    QString iniText() const { return QString::fromUtf8(EditorTestEnv::readFile(env->ini())); }
    QString key(const QString &section, const QString &name) const
    {
        return Ini::readString(env->ini(), section, name, QStringLiteral("<none>"));
    }
    void writeFixture(const QByteArray &extra = QByteArray())
    {
        EditorTestEnv::writeFile(env->ini(), "[ComponentProps]\nActiveFolder=" + env->work().toUtf8() + "\n"
                                                 + FixtureIni.mid(FixtureIni.indexOf('\n') + 1) + extra);
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
    }
    void cleanup() { env.reset(); }

    void openersShowTheirPage_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::newRow("Settings") << "miProps" << "BtnGen" << "TabGen";
        QTest::newRow("Convert settings") << "miCvSet" << "BtnCv" << "TabCv";
        QTest::newRow("Edit match sort settings") << "iYamlSet" << "BtnSort" << "TabSort";
        QTest::newRow("Check for update") << "miUpdate" << "BtnUpdate" << "TabUpdate";
        QTest::newRow("Check folder paths") << "miFlrPath" << "BtnPaths" << "TabPaths";
    }
    void openersShowTheirPage()
    {
        QFETCH(QString, opener);
        QFETCH(QString, button);
        QFETCH(QString, page);
        auto w = env->window();
        w->show();
        auto *a = w->findChild<QAction *>(opener);
        QVERIFY(a && a->isEnabled());
        QString shownPage, caption;
        bool pressed = false, modal = false;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TfProps *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            shownPage = dlg->PgCtrlNav->currentWidget()->objectName();
            pressed = dlg->findChild<QToolButton *>(button)->isChecked();
            caption = dlg->windowTitle();
            modal = dlg->isModal();
            dlg->BtnCancelGen->click();
        });
        a->trigger();
        QCOMPARE(shownPage, page);
        QVERIFY(pressed);
        QVERIFY(modal);
        QCOMPARE(caption, QStringLiteral("Settings"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The Copy button of the Paths page is drawn as hovered only while the pointer is over it,
    // also after its menu closed with the pointer elsewhere.
    void copyButtonNotHoveredAfterMenu()
    {
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.TabPathsTag = 1;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QToolButton *b = dlg.BtnCopy;
        QVERIFY(b && b->menu());
        for (const bool over : {false, true}) {
            QCursor::setPos(over ? b->mapToGlobal(b->rect().center()) : dlg.mapToGlobal(QPoint(dlg.width() / 2, 5)));
            b->setAttribute(Qt::WA_UnderMouse, !over);
            emit b->menu()->aboutToHide();
            QApplication::processEvents();
            QCOMPARE(b->testAttribute(Qt::WA_UnderMouse), over);
        }
    }

    void emptyIniShowsDefaultsAndWritesNothing()
    {
        EditorTestEnv::writeFile(env->ini(), QByteArray());
        auto w = env->window();
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        TfProps dlg(w.get());
        dlg.show();
        QCOMPARE(dlg.ComboLnNum->currentText(), QStringLiteral("Show number of every line"));
        QVERIFY(dlg.ChkRtMargin->isChecked());
        QCOMPARE(dlg.EditRtMargin->value(), 80);
        QCOMPARE(dlg.EditTabSp->value(), 4);
        QCOMPARE(dlg.EditIndentSp->value(), 2);
        QVERIFY(dlg.ChkLnBg->isChecked() && dlg.ChkHints->isChecked() && dlg.ChkPath->isChecked());
        QVERIFY(!dlg.ChkLastSet->isChecked() && !dlg.ChkZoom->isChecked());
        QCOMPARE(dlg.ComboWdWrap->currentText(), QStringLiteral("Wrap at window edge"));
        // The stored default "Consolas" (a Windows font): the sample and the list show the family
        // that stands in for it here, and nothing is written.
        const QString standIn = Glyphs::mapFontName(QStringLiteral("Consolas"));
        QCOMPARE(dlg.SampleText(), QStringLiteral("Sample - %1 11 point size").arg(standIn));
        QCOMPARE(dlg.MemoSample->toPlainText(), dlg.SampleText());
        QVERIFY(dlg.LBFont->currentItem());
        QCOMPARE(dlg.LBFont->currentItem()->text(), standIn);
        QVERIFY(dlg.ChkStyleDef->isChecked());
        QCOMPARE(dlg.ChkStyleDef->text(), QStringLiteral("Use default style    "));
        QVERIFY(dlg.RadUp00->isChecked());
        QVERIFY(dlg.ChkSortAll->isChecked());
        QVERIFY(!dlg.ListBoxYml->isEnabled() && !dlg.BtnUp->isEnabled() && !dlg.BtnDwn->isEnabled());
        QStringList rows;
        for (int i = 0; i < dlg.ListBoxYml->count(); ++i)
            rows << dlg.ListBoxYml->item(i)->text();
        QCOMPARE(rows, TfProps::SortNames());
        QVERIFY(dlg.ChkCvSort->isChecked() && dlg.ChkCvDup->isChecked());
        QVERIFY(!dlg.ChkCvWd->isChecked() && !dlg.ChkCvCase->isChecked() && !dlg.ChkCvLn->isChecked());
        dlg.BtnCancelGen->click();
        QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
    }

    void fixtureIniShownAndLeftByteEqual()
    {
        writeFixture();
        auto w = env->window();
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        for (TfProps::Page p : {TfProps::Page::None, TfProps::Page::Paths, TfProps::Page::Update, TfProps::Page::Sort,
                                TfProps::Page::Cv}) {
            TfProps dlg(w.get());
            dlg.TabPathsTag = p == TfProps::Page::Paths;
            dlg.TabUpdateTag = p == TfProps::Page::Update;
            dlg.TabSortTag = p == TfProps::Page::Sort;
            dlg.TabCvTag = p == TfProps::Page::Cv;
            dlg.show();
            QCOMPARE(dlg.ComboLnNum->currentIndex(), 2);
            QCOMPARE(dlg.ComboWdWrap->currentIndex(), 1); // from the wrap menu, which read the same file
            QVERIFY(dlg.ChkLastSet->isChecked());
            QVERIFY(!dlg.ChkRtMargin->isChecked());
            QCOMPARE(dlg.EditRtMargin->value(), 100);
            QCOMPARE(dlg.EditTabSp->value(), 6);
            QCOMPARE(dlg.EditIndentSp->value(), 3);
            QCOMPARE(dlg.EditFontSize->value(), 14);
            QVERIFY(!dlg.ChkStyleDef->isChecked());
            QCOMPARE(dlg.LBFont->currentItem() ? dlg.LBFont->currentItem()->text() : QString(),
                     QStringLiteral("DejaVu Sans Mono"));
            QVERIFY(dlg.RadUp28->isChecked());
            QVERIFY(!dlg.ChkSortAll->isChecked());
            QCOMPARE(dlg.ListBoxYml->item(0)->text(), QStringLiteral("Regex matches"));
            QCOMPARE(dlg.ListBoxYml->item(3)->text(), QStringLiteral("Single-line matches"));
            QVERIFY(!dlg.ChkCvSort->isChecked() && dlg.ChkCvWd->isChecked() && dlg.ChkCvLn->isChecked());
            dlg.BtnCancelPropsClick();
        }
        QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
    }

    void generalAndStyleKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("keys"); // key=value after the change; "<none>" for absent
        QTest::newRow("no line numbers") << "ComboLnNum" << "0" << QStringList{"ShowLineNum=0", "LineNumEvery=<none>"};
        QTest::newRow("every line") << "ComboLnNum" << "1" << QStringList{"ShowLineNum=1", "LineNumEvery=1"};
        QTest::newRow("every 5 lines") << "ComboLnNum" << "2" << QStringList{"ShowLineNum=1", "LineNumEvery=0"};
        QTest::newRow("wrap off") << "ComboWdWrap" << "0" << QStringList{"WordWrapLines=0", "WrapToWindow=0"};
        QTest::newRow("wrap at margin") << "ComboWdWrap" << "1" << QStringList{"WordWrapLines=1", "WrapToWindow=0"};
        QTest::newRow("wrap at edge") << "ComboWdWrap" << "2" << QStringList{"WordWrapLines=1", "WrapToWindow=1"};
        QTest::newRow("last set") << "ChkLastSet" << "1" << QStringList{"LoadLastSet=1"};
        QTest::newRow("right margin off") << "ChkRtMargin" << "0" << QStringList{"ShowRtMargin=0"};
        QTest::newRow("margin position") << "EditRtMargin" << "120" << QStringList{"RtMarginPos=120"};
        QTest::newRow("tab size") << "EditTabSp" << "8" << QStringList{"TabSize=8"};
        QTest::newRow("indent") << "EditIndentSp" << "4" << QStringList{"IndentSize=4"};
        QTest::newRow("hints off") << "ChkHints" << "0" << QStringList{"ShowHints=0"};
        QTest::newRow("line off") << "ChkLnBg" << "0" << QStringList{"HighlightLine=0"};
        QTest::newRow("zoom saved") << "ChkZoom" << "1" << QStringList{"SaveZoom=1"};
        QTest::newRow("path off") << "ChkPath" << "0" << QStringList{"ShowPath=0"};
        QTest::newRow("font size") << "EditFontSize" << "14" << QStringList{"EditorFontSize=14", "EditorFontName=<none>"};
        QTest::newRow("font name") << "LBFont" << "DejaVu Sans Mono"
                                   << QStringList{"EditorFontName=DejaVu Sans Mono", "EditorFontSize=11"};
    }
    void generalAndStyleKeys()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QStringList, keys);
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.show();
        QObject *c = dlg.findChild<QObject *>(control);
        QVERIFY2(c, qPrintable(control));
        if (auto *combo = qobject_cast<QComboBox *>(c)) {
            if (combo->currentIndex() == value.toInt())
                combo->setCurrentIndex((value.toInt() + 1) % 3); // a change to make
            combo->setCurrentIndex(value.toInt());
        }
        else if (auto *box = qobject_cast<QCheckBox *>(c)) {
            if (box->isChecked() != (value == QLatin1String("1")))
                box->click();
        } else if (auto *s = qobject_cast<QSpinBox *>(c))
            s->setValue(value.toInt());
        else if (auto *list = qobject_cast<QListWidget *>(c)) {
            const auto found = list->findItems(value, Qt::MatchFixedString);
            QVERIFY(!found.isEmpty());
            // A click, as the user picks it (also when it is the family already shown).
            list->scrollToItem(found.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QCOMPARE(list->currentItem(), found.first());
        }
        // Written at once, before any button.
        for (const QString &kv : keys) {
            const QString k = kv.section(QLatin1Char('='), 0, 0);
            QCOMPARE(k + QLatin1Char('=') + key(QStringLiteral("ComponentProps"), k), kv);
        }
        dlg.BtnCancelGen->click();
        for (const QString &kv : keys) {
            const QString k = kv.section(QLatin1Char('='), 0, 0);
            QCOMPARE(k + QLatin1Char('=') + key(QStringLiteral("ComponentProps"), k), kv);
        }
    }

    void defaultStyleTick()
    {
        writeFixture(); // DejaVu Sans Mono at 14
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.show();
        QVERIFY(!dlg.ChkStyleDef->isChecked());
        dlg.ChkStyleDef->click();
        QVERIFY(dlg.ChkStyleDef->isChecked());
        QCOMPARE(dlg.EditFontSize->value(), 11);
        QCOMPARE(dlg.SampleText(),
                 QStringLiteral("Sample - %1 11 point size").arg(Glyphs::mapFontName(QStringLiteral("Consolas"))));
        QCOMPARE(dlg.LBFont->currentItem() ? dlg.LBFont->currentItem()->text() : QString(),
                 Glyphs::mapFontName(QStringLiteral("Consolas")));
        QCOMPARE(key(QStringLiteral("ComponentProps"), QStringLiteral("EditorFontName")), QStringLiteral("Consolas"));
        QCOMPARE(key(QStringLiteral("ComponentProps"), QStringLiteral("EditorFontSize")), QStringLiteral("11"));
        // The default style cannot be unticked.
        dlg.ChkStyleDef->click();
        QVERIFY(dlg.ChkStyleDef->isChecked());
        // The tick follows font and size only (not the sample's colours).
        dlg.EditFontSize->setValue(12);
        QVERIFY(!dlg.ChkStyleDef->isChecked());
        dlg.EditFontSize->setValue(11);
        QVERIFY(dlg.ChkStyleDef->isChecked());
    }

    void sortSaveAndCancel_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Save") << true;
        QTest::newRow("Cancel") << false;
    }
    void sortSaveAndCancel()
    {
        QFETCH(bool, save);
        auto w = env->window();
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        TfProps dlg(w.get());
        dlg.TabSortTag = 1;
        dlg.show();
        QCOMPARE(dlg.PgCtrlNav->currentWidget(), dlg.TabSort);
        QCOMPARE(dlg.ListBoxYml->currentRow(), 0);
        dlg.ChkSortAll->click();
        QVERIFY(dlg.ListBoxYml->isEnabled());
        QVERIFY(!dlg.BtnUp->isEnabled());
        QVERIFY(dlg.BtnDwn->isEnabled());
        dlg.ListBoxYml->setCurrentRow(3);
        QVERIFY(!dlg.BtnDwn->isEnabled());
        for (int i = 0; i < 3; ++i)
            dlg.BtnUp->click();
        QCOMPARE(dlg.ListBoxYml->item(0)->text(), QStringLiteral("Regex matches"));
        QCOMPARE(dlg.ListBoxYml->currentRow(), 0);
        QVERIFY(!dlg.BtnUp->isEnabled());
        (save ? dlg.BtnSaveYaml : dlg.BtnCancelYaml)->click();
        if (!save) {
            QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
            return;
        }
        const QString y = QStringLiteral("Yaml");
        QCOMPARE(key(y, QStringLiteral("SortRegex")), QStringLiteral("0"));
        QCOMPARE(key(y, QStringLiteral("SortSingle")), QStringLiteral("1"));
        QCOMPARE(key(y, QStringLiteral("SortBasic")), QStringLiteral("2"));
        QCOMPARE(key(y, QStringLiteral("SortMulti")), QStringLiteral("3"));
        QCOMPARE(key(y, QStringLiteral("SortTypes")), QStringLiteral("1"));
    }

    void sortPlacesThatAreNoPermutation_data()
    {
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QStringList>("rows");
        const QStringList &n = TfProps::SortNames();
        QTest::newRow("permutation") << QList<int>{1, 0, 3, 2} << QStringList{n[1], n[0], n[3], n[2]};
        QTest::newRow("a place twice") << QList<int>{0, 0, 2, 3} << n;
        QTest::newRow("out of range") << QList<int>{0, 1, 2, 7} << n;
        QTest::newRow("negative") << QList<int>{-1, 1, 2, 3} << n;
    }
    void sortPlacesThatAreNoPermutation()
    {
        QFETCH(QList<int>, places);
        QFETCH(QStringList, rows);
        QCOMPARE(PropsText::SortRows(places), rows);
    }

    void convertSaveAndCancel()
    {
        auto w = env->window();
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        {
            TfProps dlg(w.get());
            dlg.TabCvTag = 1;
            dlg.show();
            QCOMPARE(dlg.PgCtrlNav->currentWidget(), dlg.TabCv);
            QVERIFY(dlg.BtnCv->isChecked());
            dlg.ChkCvWd->click();
            dlg.ChkCvSort->click();
            dlg.BtnCancelCv->click();
        }
        QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
        TfProps dlg(w.get());
        dlg.TabCvTag = 1;
        dlg.show();
        dlg.ChkCvWd->click();
        dlg.ChkCvSort->click();
        dlg.BtnSaveCv->click();
        const QString c = QStringLiteral("Convert");
        QStringList got;
        for (const char *k : {"Sort", "Word", "Case", "DeDup", "LnSep"})
            got << key(c, QString::fromLatin1(k));
        QCOMPARE(got, (QStringList{"0", "1", "0", "1", "0"}));
    }

    void tabSizeCancelledStaysInFileOnly()
    {
        auto w = env->window();
        w->show();
        TfEdit *open = w->actNewFileExecute();
        QCOMPARE(open->Memo1->tabWidth(), 4);
        {
            TfProps dlg(w.get());
            dlg.show();
            dlg.EditTabSp->setValue(6);
            dlg.BtnCancelGen->click();
        }
        QCOMPARE(key(QStringLiteral("ComponentProps"), QStringLiteral("TabSize")), QStringLiteral("6"));
        QCOMPARE(open->Memo1->tabWidth(), 4);
        TfEdit *later = w->actNewFileExecute();
        QCOMPARE(later->Memo1->tabWidth(), 6);
        // Save brings the open tabs into line.
        TfProps dlg(w.get());
        dlg.show();
        dlg.BtnSaveGen->click();
        QCOMPARE(open->Memo1->tabWidth(), 6);
    }

    void saveAppliesToEveryTab()
    {
        env->writeIni(QStringLiteral("AppTheme=10\n")); // a dark theme
        auto w = env->window();
        w->show();
        TfEdit *a = w->actNewFileExecute();
        TfEdit *b = w->actNewFileExecute();
        const QColor numbers = a->Memo1->colorScheme().lineNumbers;
        TfProps dlg(w.get());
        dlg.show();
        dlg.ComboLnNum->setCurrentIndex(2);
        dlg.ComboWdWrap->setCurrentIndex(0);
        dlg.ChkRtMargin->click(); // off
        dlg.EditIndentSp->setValue(4);
        dlg.ChkLnBg->click();     // off
        dlg.ChkHints->click();    // off
        dlg.EditFontSize->setValue(16);
        dlg.ChkPath->click();     // off
        dlg.BtnSaveGen->click();
        for (TfEdit *f : {a, b}) {
            SyntaxMemo *m = f->Memo1;
            QVERIFY(!m->lineNumbersEvery());
            QCOMPARE(m->wrap(), SyntaxMemo::Wrap::None);
            QVERIFY(!m->rightMarginShown());
            QCOMPARE(m->indentationWidth(), 4);
            QVERIFY(!m->highlightCurrentLine());
            QVERIFY(!m->hintsEnabled());
            QCOMPARE(m->editorFont().pointSize(), 16);
            // The line numbers keep the theme's colour and their own width.
            QCOMPARE(m->colorScheme().lineNumbers, numbers);
            QVERIFY(m->marginWidth(0) > 0);
        }
        QVERIFY(w->iWrapNo->isChecked());
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith"));
    }

    void untitledCaptionAfterSave()
    {
        auto w = env->window();
        w->show();
        w->actNewFileExecute();
        TfProps dlg(w.get());
        dlg.show();
        dlg.BtnSaveGen->click();
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - Untitled01"));
    }

    // ---- paths ---------------------------------------------------------------------------------

    void pathsOfTheDefaultLayout()
    {
        const QString appData = env->path(QStringLiteral("config"));
        QDir().mkpath(appData + QStringLiteral("/espanso/match/sub2"));
        QDir().mkpath(appData + QStringLiteral("/espanso/match/packages/emoji"));
        QDir().mkpath(appData + QStringLiteral("/espanso/match/packages/dummy"));
        auto w = env->window();
        const QString pkg = appData + QStringLiteral("/espanso/match/packages");
        QCOMPARE(w->emDirMnu.Directory, pkg);
        TfProps dlg(w.get());
        dlg.TabPathsTag = 1;
        dlg.show();
        QCOMPARE(dlg.PgCtrlNav->currentWidget(), dlg.TabPaths);
        QCOMPARE(dlg.RadActive->text(), env->work());
        QCOMPARE(dlg.RadDef->text(), appData + QStringLiteral("/espanso/match"));
        QCOMPARE(dlg.RadCfg->text(), appData + QStringLiteral("/espanso/config"));
        QCOMPARE(dlg.RadPkg->text(), pkg);
        QCOMPARE(dlg.RadPorDef->text(), QStringLiteral("Portable default folder not assigned"));
        QCOMPARE(dlg.RadPorCfg->text(), QStringLiteral("Portable config folder not assigned"));
        QVERIFY(!dlg.RadPorDef->isEnabled() && !dlg.RadPorCfg->isEnabled());
        QVERIFY(!dlg.iCopySel->isEnabled());
        dlg.RadCfg->click();
        QVERIFY(dlg.iCopySel->isEnabled());

        DialogScript script;
        script.answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
        dlg.iCopySel->trigger();
        QCOMPARE(QApplication::clipboard()->text(), appData + QStringLiteral("/espanso/config"));
        dlg.iCopyAll->trigger();
        const QString all = QStringList{"* Matchsmith active folder:", env->work(), "",
                                        "* Installed Espanso default folder:", appData + "/espanso/match", "",
                                        "* Installed Espanso config folder:", appData + "/espanso/config", "",
                                        "* Portable Espanso default folder:", "Not assigned", "",
                                        "* Portable Espanso config folder:", "Not assigned", "",
                                        "* Espanso packages folder:", pkg}
                                .join(QStringLiteral("\r\n"));
        QCOMPARE(QApplication::clipboard()->text(), all);
        dlg.iCopySub->trigger();
        const QString sub = QStringList{"* Matchsmith active folder:", env->work(), "",
                                        "* Installed Espanso default folder and subfolders:", appData + "/espanso/match",
                                        appData + "/espanso/match/packages", appData + "/espanso/match/sub2", "",
                                        "* Installed Espanso config folder:", appData + "/espanso/config", "",
                                        "* Portable Espanso default folder:", "Not assigned", "",
                                        "* Portable Espanso config folder:", "Not assigned", "",
                                        "* Espanso packages folder and subfolders:", pkg, pkg + "/dummy", pkg + "/emoji"}
                                .join(QStringLiteral("\r\n"));
        QCOMPARE(QApplication::clipboard()->text(), sub);
        QStringList boxes;
        for (const auto &q : script.questions())
            boxes << q.caption + QLatin1Char('|') + q.text;
        QCOMPARE(boxes, (QStringList{"Clipboard updated|Folder path copied to clipboard",
                                     "Clipboard updated|Folder paths copied to clipboard",
                                     "Clipboard updated|Folder and subfolder paths copied to clipboard"}));
    }

    // The radios show folders whose names hold "&" as written, and copy them as written.
    void pathsShownAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        AddAmpersandNameRows();
    }
    void pathsShownAsWritten()
    {
        QFETCH(QString, name);
        const QString active = env->path(name);
        const QString root = active + QStringLiteral("/P/.espanso");
        QDir().mkpath(root + QStringLiteral("/match/packages"));
        QDir().mkpath(root + QStringLiteral("/config"));
        auto w = env->window();
        w->ActiveFlr = active;
        w->emDirMnu.Tag = 1;
        w->emDirMnu.Directory = root + QStringLiteral("/match/packages");
        TfProps dlg(w.get());
        dlg.show();
        QCOMPARE(ShownText(dlg.RadActive->text()), active);
        QCOMPARE(ShownText(dlg.RadPorDef->text()), root + QStringLiteral("/match"));
        QCOMPARE(ShownText(dlg.RadPorCfg->text()), root + QStringLiteral("/config"));
        QCOMPARE(ShownText(dlg.RadPkg->text()), root + QStringLiteral("/match/packages"));
        DialogScript script;
        script.answer(Answer::OK).answer(Answer::OK);
        dlg.RadActive->click();
        dlg.iCopySel->trigger();
        QCOMPARE(QApplication::clipboard()->text(), active);
        dlg.iCopyAll->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("* Matchsmith active folder:\r\n") + active
                                                             + QStringLiteral("\r\n")));
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("\r\n") + root + QStringLiteral("/config\r\n")));
    }

    void pathsOfThePortableLayout()
    {
        const QString root = env->path(QStringLiteral("P/.espanso"));
        QDir().mkpath(root + QStringLiteral("/match/packages"));
        QDir().mkpath(root + QStringLiteral("/config"));
        auto w = env->window();
        w->emDirMnu.Tag = 1;
        w->emDirMnu.Directory = root + QStringLiteral("/match/packages");
        TfProps dlg(w.get());
        dlg.show();
        QCOMPARE(dlg.RadPorDef->text(), root + QStringLiteral("/match"));
        QCOMPARE(dlg.RadPorCfg->text(), root + QStringLiteral("/config"));
        QVERIFY(dlg.RadPorDef->isEnabled() && dlg.RadPorCfg->isEnabled());
        DialogScript script;
        script.answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
        dlg.RadPorDef->click();
        dlg.iCopySel->trigger();
        QCOMPARE(QApplication::clipboard()->text(), root + QStringLiteral("/match"));
        dlg.RadPorCfg->click();
        dlg.iCopySel->trigger();
        QCOMPARE(QApplication::clipboard()->text(), root + QStringLiteral("/config"));
        dlg.iCopyAll->trigger();
        const QString all = QApplication::clipboard()->text();
        QVERIFY(all.contains(QStringLiteral("* Portable Espanso default folder:\r\n") + root + QStringLiteral("/match\r\n")));
        QVERIFY(all.contains(QStringLiteral("* Portable Espanso config folder:\r\n") + root + QStringLiteral("/config\r\n")));
        // A packages folder with a trailing separator gives the same folders.
        QString d, c;
        PropsText::PortableFromPackages(root + QStringLiteral("/match/packages/"), d, c);
        QCOMPARE(d, root + QStringLiteral("/match"));
        QCOMPARE(c, root + QStringLiteral("/config"));
    }

    void subfoldersOfAMissingFolderCopyNothing()
    {
        auto w = env->window(); // no Espanso folders at all
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        TfProps dlg(w.get());
        dlg.show();
        DialogScript script;
        script.answer(Answer::OK);
        dlg.iCopySub->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
    }

    // ---- update page ---------------------------------------------------------------------------

    void updateIntervalRadios()
    {
        const QDate today(2026, 12, 15);
        Clock::FixedTime fixed(QDateTime(today, QTime(10, 0)));
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.TabUpdateTag = 1;
        dlg.show();
        QCOMPARE(dlg.LblChkDat->text(), QStringLiteral("Date of next automatic check: not assigned"));
        QCOMPARE(dlg.LblVerWeb->text(), QStringLiteral("?.?.?.?"));
        QCOMPARE(dlg.PnlInfo->text(), QStringLiteral("Click the button below to check now for an updated version"));
        dlg.RadUp07->click();
        QCOMPARE(key(QStringLiteral("Update"), QStringLiteral("CheckInterval")), QStringLiteral("7"));
        QCOMPARE(key(QStringLiteral("Update"), QStringLiteral("LastDate")), QStringLiteral("2026-12-15"));
        QCOMPARE(dlg.LblChkDat->text(), QStringLiteral("Date of next automatic check: Tue 22 Dec 2026"));
        dlg.RadUp00->click();
        QVERIFY(!Ini::sectionExists(env->ini(), QStringLiteral("Update")));
        QCOMPARE(dlg.LblChkDat->text(), QStringLiteral("Date of next automatic check: not assigned"));
        dlg.BtnCloseUp->click();
        QVERIFY(!Ini::sectionExists(env->ini(), QStringLiteral("Update")));
    }

    void manualCheck_data()
    {
        QTest::addColumn<QString>("web"); // null: the page names no version
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("latest"); // what "Latest version" shows after the check
        const QString v = QStringLiteral("2.1.0.0"); // the version this suite is built with
        const QString unknown = QStringLiteral("?.?.?.?");
        QTest::newRow("newer") << "2.2.0.0"
                               << "You are using Matchsmith version " + v
                                      + "\r\nNewer version 2.2.0.0 is available online \r\nClick the link below to obtain the update"
                               << false << "2.2.0.0";
        QTest::newRow("newer by number") << "2.10"
                                         << "You are using Matchsmith version " + v
                                                + "\r\nNewer version 2.10 is available online \r\nClick the link below to obtain the update"
                                         << false << "2.10";
        QTest::newRow("same") << "2.1" << "There is no update available\r\nYou have the current version" << false << "2.1";
        QTest::newRow("older") << "2.0.9" << "There is no update available\r\nYou are ahead of the current version!" << false
                               << "2.0.9";
        // A page that offers no version is a failed check like any other: no text that is no
        // version stands under "Latest version".
        QTest::newRow("not a version") << "beta"
                                       << "The update check did not complete \r\nThe update page names no readable version: beta"
                                       << true << unknown;
        QTest::newRow("empty version") << ""
                                       << "The update check did not complete \r\nThe update page names no version" << true
                                       << unknown;
        QTest::newRow("no version tag") << QString()
                                        << "The update check did not complete \r\nThe update page names no version" << true
                                        << unknown;
    }
    void manualCheck()
    {
        QFETCH(QString, web);
        QFETCH(QString, info);
        QFETCH(bool, enabled);
        QFETCH(QString, latest);
        PageServer server(page(web));
        env->writeIni(QStringLiteral("UpdateHost=%1\n").arg(server.host()));
        auto w = env->window();
        QCOMPARE(w->ProductVersion(), QStringLiteral("2.1.0.0"));
        TfProps dlg(w.get());
        dlg.TabUpdateTag = 1;
        dlg.show();
        QCOMPARE(dlg.LblVerLocal->text(), QStringLiteral("2.1.0.0"));
        dlg.BtnUpdateMan->click();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.PnlInfo->text(), info, 10000);
        QCOMPARE(dlg.BtnUpdateMan->isEnabled(), enabled);
        QCOMPARE(dlg.LblVerWeb->text(), latest);
        QCOMPARE(server.requests, 1);
    }

    void manualCheckWithServerDown()
    {
        quint16 port;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        env->writeIni(QStringLiteral("UpdateHost=http://127.0.0.1:%1\n").arg(port));
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.TabUpdateTag = 1;
        dlg.show();
        dlg.BtnUpdateMan->click();
        // The failure names itself: no connection, not a guess at the reason.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.PnlInfo->text(),
                                  QStringLiteral("The update check did not complete \r\nNo connection: the update host "
                                                 "127.0.0.1:%1 refused the connection. Please check your internet connection")
                                      .arg(port),
                                  10000);
        QVERIFY(dlg.BtnUpdateMan->isEnabled());
        QCOMPARE(dlg.LblVerWeb->text(), QStringLiteral("?.?.?.?"));
    }

    // "Latest version" holds only what the last check read: nothing of an earlier check while a
    // new one runs or after it failed.
    void latestVersionOnlyOfTheLastCheck_data()
    {
        QTest::addColumn<bool>("fails"); // else the new check is still waiting for the host
        QTest::newRow("while a new check runs") << false;
        QTest::newRow("after a new check failed") << true;
    }
    void latestVersionOnlyOfTheLastCheck()
    {
        QFETCH(bool, fails);
        PageServer server(page(QStringLiteral("2.0.9")));
        env->writeIni(QStringLiteral("UpdateHost=%1\n").arg(server.host()));
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.TabUpdateTag = 1;
        dlg.show();
        dlg.BtnUpdateMan->click();
        QTRY_VERIFY_WITH_TIMEOUT(dlg.PnlInfo->text().startsWith(QLatin1String("There is no update available")), 10000);
        QCOMPARE(dlg.LblVerWeb->text(), QStringLiteral("2.0.9"));
        if (fails)
            server.server.close(); // nobody listens on the port now
        else
            server.server.pauseAccepting(); // the connection waits unanswered
        // "Check now" is disabled after a check that found its answer; its handler starts the
        // new check.
        dlg.BtnUpdateManClick();
        if (fails)
            QTRY_VERIFY_WITH_TIMEOUT(dlg.PnlInfo->text().contains(QLatin1String("refused the connection")), 10000);
        else
            QVERIFY(dlg.UpMan->isRunning());
        QCOMPARE(dlg.LblVerWeb->text(), QStringLiteral("?.?.?.?"));
        dlg.BtnCloseUp->click();
    }

    // Answers that are not the page: the text names what failed.
    void manualCheckNamesTheFailure_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("reason");
        QTest::newRow("HTTP status") << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                                     << "The update page answered with HTTP status 500 (Internal Server Error)";
        QTest::newRow("redirect elsewhere")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://example.org/update/mwu.htm\r\nContent-Length: 0\r\n\r\n")
            << "The update page redirects to an address that is not allowed: http://example.org/update/mwu.htm";
        QTest::newRow("page without a version")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 13\r\nConnection: close\r\n\r\n<html></html>")
            << "The update page names no version";
    }
    void manualCheckNamesTheFailure()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, reason);
        PageServer server{QByteArray()};
        server.response = response;
        env->writeIni(QStringLiteral("UpdateHost=%1\n").arg(server.host()));
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.TabUpdateTag = 1;
        dlg.show();
        dlg.BtnUpdateMan->click();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.PnlInfo->text(), QStringLiteral("The update check did not complete \r\n") + reason,
                                  10000);
        QVERIFY(dlg.BtnUpdateMan->isEnabled());
    }

    // A host that takes the request and never answers: "Check now" returns at
    // once, the window goes on handling its events (a timer fires, Close
    // closes it) while the check waits.
    void checkNowNeverBlocksTheWindow()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held << s; // read nothing, answer nothing
        });
        env->writeIni(QStringLiteral("UpdateHost=http://127.0.0.1:%1\n").arg(silent.serverPort()));
        auto w = env->window();
        TfProps dlg(w.get());
        dlg.TabUpdateTag = 1;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.BtnUpdateMan->click();
        // The click has returned with the check still waiting for the host.
        QVERIFY(dlg.UpMan->isRunning());
        QCOMPARE(dlg.PnlInfo->text(), QStringLiteral("Checking for update..."));
        QVERIFY(!dlg.BtnUpdateMan->isEnabled());
        bool fired = false;
        QTimer::singleShot(0, &dlg, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 5000);
        QVERIFY(dlg.UpMan->isRunning());
        // Closing the window while the check waits ends the check with it.
        dlg.BtnCloseUp->click();
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.UpMan->isRunning());
        qDeleteAll(held);
    }
};

QTEST_MAIN(TestProps)
#include "tst_props.moc"
