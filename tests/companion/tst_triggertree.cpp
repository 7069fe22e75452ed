// Loading a match file into the trigger tree: the nodes of each filter, the load outcomes, the
// foreign-file prompt, the panel's fill, the find box, and every file of the hub sample.
#include "MdTestUtil.h"
#include "../common/ShownText.h"
#include "../common/TestLocale.h"
#include "Metadata.h"
#include "fmYmlExt.h"

#include <QDirIterator>
#include <QRegularExpression>

using namespace Orvane::YAML;

// Qt Test suite in which each private slot builds a TfMain window over match files copied into a
// fresh mdtest::Env, drives it through its public members, and checks the trigger tree, panel
// controls, tab pages, status text and window title. Data-driven slots pair with a `_data`
// function whose columns are read back through QFETCH, so one slot runs once per row. The one
// TfError viewer made in initTestCase is shared by every slot, and slots that read its text clear
// it before the load they test. listAll prepares the fixtures, and nodeData reads the match index
// stored on each top-level node, which lets tests count distinct matches behind the nodes.
class TstTriggerTree : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

    // A folder holding the fixture files, all listed as written by Matchdash.
    static void listAll(const mdtest::Env &env, const QStringList &names)
    {
        // Each fixture is copied from the tree/ folder under its own name, so a name passed here
        // is both the fixture path and the file the window sees.
        for (const QString &n : names)
            env.copyFixture(QStringLiteral("tree/") + n, n);
        // foreignFile copies a fixture without writing this listing and meets the TfYmlExt prompt,
        // so the listing is what lets the other slots open files without that prompt.
        metadata::WriteFiles(names, env.match(metadata::FileName));
    }

    // The tree stores, in Qt::UserRole of column 0, the index of the node's match in
    // FLoaded.Matches, as targetNode checks. One match can own two nodes: a form match with a
    // regex yields {…, 3, 3, …}.
    static QList<int> nodeData(TfMain &w)
    {
        QList<int> out;
        for (int i = 0; i < w.TVTgr->topLevelItemCount(); ++i)
            out << w.TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return out;
    }

private slots:
    void initTestCase()
    {
        // Made once for the whole run and shared by every slot, so any slot that reads its text
        // must first clear it with SetErrorText.
        viewer = new TfError(TErrorViewerProgram::Matchdash);
    }

    // The match page's tab shows the loaded file's name as written: a "&" in it is no shortcut
    // mark, after a load, a rename and with the mark of unsaved changes.
    void captionShowsNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from AddAmpersandNameRows, which fills the single "name" column declared
        // above.
        AddAmpersandNameRows();
    }
    void captionShowsNameAsWritten()
    {
        QFETCH(QString, name);
        // The ".yml" suffix is added here because the rename below takes a bare name and the
        // window stores the full file name in FLoadedFile.
        const QString file = name + QStringLiteral(".yml");
        mdtest::WindowOnFile f(QStringLiteral("tree/kinds.yml"), file);
        QCOMPARE(f.w->PgCtrlMtch->currentWidget(), f.w->TabEdit);
        QCOMPARE(f.w->FLoadedFile, file);
        // ShownText gives the caption as displayed, so an "&" read as a shortcut mark would drop
        // from the result and fail the compare.
        QCOMPARE(ShownText(mdtest::currentMatchCaption(*f.w)), file);
        // renamed to another name with a "&"
        const QString renamed = QStringLiteral("x&") + name;
        {
            // The script answers the rename's input prompt with the new name; unexpected() must
            // stay empty, meaning no other dialog came up during the rename.
            Dialogs::DialogScript script;
            script.input(renamed);
            QVERIFY(mdtest::selectFile(*f.w, file));
            f.w->BBFile1RenClick();
            QVERIFY(script.unexpected().isEmpty());
        }
        // The typed name had no extension, yet both the stored file name and the caption carry
        // ".yml".
        QCOMPARE(f.w->FLoadedFile, renamed + QStringLiteral(".yml"));
        QCOMPARE(ShownText(mdtest::currentMatchCaption(*f.w)), renamed + QStringLiteral(".yml"));
        // Any panel edit marks the match unsaved, and the caption then gains a trailing "*" after
        // the file name.
        f.w->EditLbl->setText(QStringLiteral("changed"));
        QVERIFY(f.w->FMtchNotSaved);
        QCOMPARE(ShownText(mdtest::currentMatchCaption(*f.w)), renamed + QStringLiteral(".yml*"));
    }

    // Filter 0 shows every match; filters 1 to 6 each keep one kind. In the "All matches" row,
    // match 3 owns two nodes ("[form] :form" and its regex), so 8 nodes come from 7 matches.
    void nodesPerFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QList<int>>("indexes");
        QTest::newRow("All matches") << 0
            << QStringList{"[plain] :hello", "[regex] (?P<x>\\d+)kg", "[multi] :bye,\"see you\"", "[form] :form",
                           "[regex] :f(?P<n>\\w)", "[script] :script", "[shell] :shell", "[plain] :date"}
            << QList<int>{0, 1, 2, 3, 3, 4, 5, 6};
        QTest::newRow("plain") << 1 << QStringList{"[plain] :hello", "[plain] :date"} << QList<int>{0, 6};
        // The second regex node is the regex half of the form match, hence index 3 rather than a
        // match of its own.
        QTest::newRow("regex") << 2 << QStringList{"[regex] (?P<x>\\d+)kg", "[regex] :f(?P<n>\\w)"} << QList<int>{1, 3};
        QTest::newRow("multi") << 3 << QStringList{"[multi] :bye,\"see you\""} << QList<int>{2};
        QTest::newRow("form") << 4 << QStringList{"[form] :form"} << QList<int>{3};
        QTest::newRow("script") << 5 << QStringList{"[script] :script"} << QList<int>{4};
        QTest::newRow("shell") << 6 << QStringList{"[shell] :shell"} << QList<int>{5};
    }

    void nodesPerFilter()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, nodes);
        QFETCH(QList<int>, indexes);
        mdtest::Env env;
        env.noAdvice();
        listAll(env, {QStringLiteral("kinds.yml")});
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("kinds.yml")));
        // the filter box reloads the selected file
        w.CboBoxFltr->setCurrentIndex(filter);
        QCOMPARE(w.NodeTexts(), nodes);
        QCOMPARE(nodeData(w), indexes);
        // the count is of matches (a match may have two nodes)
        QCOMPARE(w.StatusText(2), QStringLiteral("Matches in filter: %1").arg(QSet<int>(indexes.begin(), indexes.end()).size()));
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabEdit);
        // Only the edit page may be visible once a file with matches is loaded.
        QCOMPARE(mdtest::visibleTabCount(w.PgCtrlMtch), 1);
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("kinds.yml"));
        QCOMPARE(w.PgCtrlFile->currentWidget(), w.TabTV);
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - kinds.yml"));
        // After a load or reload the first node is selected.
        QCOMPARE(w.TVTgr->currentItem(), w.TVTgr->topLevelItem(0));
        QVERIFY(!w.TBError->isVisible());
    }

    void panelFill_data()
    {
        QTest::addColumn<int>("node"); // under "All matches"
        QTest::addColumn<QStringList>("expect"); // "control=value" pairs
        // Each row lists only the controls it checks, so controls not named keep whatever value
        // the selection gives them.
        QTest::newRow("plain, word") << 0 << QStringList{
            "LblTgr=trigger", "EditTgr=:hello", "readonly=0", "BtnTgrs=0", "LblRepl=replace", "MemoRepl=Hello world",
            "EditLbl=Greeting", "EditCmt=says hello", "EditST=", "SldrWord=1", "RadWdAll=1", "RadWdLt=0",
            "SldrForce=0", "SldrCase=0", "tabonly=0"};
        QTest::newRow("regex, case") << 1 << QStringList{
            "LblTgr=regex", "EditTgr=(?P<x>\\d+)kg", "readonly=0", "SldrWord=0", "SldrCase=1", "ChkCaps=1"};
        QTest::newRow("multi") << 2 << QStringList{
            "LblTgr=triggers", "EditTgr=:bye,\"see you\"", "readonly=1", "BtnTgrs=1", "EditST=farewell,\"so long\"",
            "LblRepl=replace", "MemoRepl=Goodbye"};
        // Node 3 is the form node of the match that also has a regex: the trigger label and edit
        // show the regex, and the replace controls stay empty.
        QTest::newRow("form + regex: regex wins the trigger") << 3 << QStringList{
            "LblTgr=regex", "EditTgr=:f(?P<n>\\w)", "MemoForm=Hi [[name]]", "LblRepl=", "MemoRepl=", "tabonly=1",
            "vartab=TabForm"};
        QTest::newRow("script") << 5 << QStringList{
            "EditLang=python", "EditPath=/tmp/s.py", "tabonly=1", "vartab=TabScript", "LblRepl=replace"};
        QTest::newRow("shell") << 6 << QStringList{"EditCmd=echo hi", "tabonly=1", "vartab=TabShl"};
        // Node 7 is the last node under "All matches", a match using force, word, date and choice
        // settings together.
        QTest::newRow("date and choice") << 7 << QStringList{
            "LblRepl=html", "MemoRepl=Today is <b>{{today}}</b>", "SldrForce=1", "RadKeys=1", "RadClip=0",
            "SldrWord=1", "RadWdLt=1", "RadWdAll=0", "SldrDate=1", "EditDate=today", "EditFmt=%Y-%m-%d",
            "EditLoc=en-GB", "EditOff=", "EditTz=", "SldrChoice=1", "EditChoice=pick", "MemoChoice=one\ntwo\n",
            "SldrClip=0", "tabonly=0"};
    }

    void panelFill()
    {
        QFETCH(int, node);
        QFETCH(QStringList, expect);
        mdtest::Env env;
        env.noAdvice();
        listAll(env, {QStringLiteral("kinds.yml")});
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("kinds.yml")));
        // Serialised before any selection so the final compare proves that selecting nodes wrote
        // nothing into the document.
        const QString before = QString::fromStdString(w.FLoaded.Doc->ToYAMLString());
        // the user's selection fills the panel (visit another node first, so nothing is left over)
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(node == 7 ? 5 : 7));
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(node));
        // Four pseudo names read state that has no control of its own; real names are looked up by
        // type in the order line edit, plain text edit, label, then checkable button.
        for (const QString &pair : expect) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // Taking section 1 onward keeps everything after the first "=", so a value that itself
            // holds "=" would survive intact.
            const QString want = pair.section(QLatin1Char('='), 1);
            QString got;
            if (name == QLatin1String("readonly"))
                got = w.EditTgr->isReadOnly() ? "1" : "0";
            else if (name == QLatin1String("tabonly"))
                got = w.FTabOnlyMode ? "1" : "0";
            else if (name == QLatin1String("vartab"))
                got = w.PgCtrlVar->currentWidget()->objectName();
            else if (name == QLatin1String("BtnTgrs"))
                got = w.BtnTgrs->isVisibleTo(&w) ? "1" : "0";
            else if (auto *e = w.findChild<QLineEdit *>(name))
                got = e->text();
            else if (auto *m = w.findChild<QPlainTextEdit *>(name))
                got = m->toPlainText();
            else if (auto *l = w.findChild<QLabel *>(name))
                got = l->text();
            else if (auto *b = w.findChild<QAbstractButton *>(name))
                got = b->isChecked() ? "1" : "0";
            else
                QFAIL(qPrintable(QStringLiteral("no control ") + name));
            QVERIFY2(got == want, qPrintable(name + QStringLiteral(": got \"") + got + QStringLiteral("\", want \"") + want + "\""));
        }
        // Filling the panel from a selection must neither mark the match unsaved nor enable Save.
        QVERIFY(!w.FMtchNotSaved);
        QVERIFY(!w.BBMtch3Save->isEnabled());
        // viewing changes nothing in the document
        QCOMPARE(QString::fromStdString(w.FLoaded.Doc->ToYAMLString()), before);
    }

    void viewingAddsNothingToTheDocument()
    {
        mdtest::Env env;
        env.noAdvice();
        // noparams.yml has variables without a params key, which the panel shows with default
        // values.
        listAll(env, {QStringLiteral("noparams.yml")});
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("noparams.yml")));
        const std::string before = w.FLoaded.Doc->ToYAMLString();
        // The first node is selected on load, and its date variable shows "time" with an empty
        // format although the file has no params for it.
        QVERIFY(w.SldrDate->isChecked());
        QCOMPARE(w.EditDate->text(), QStringLiteral("time"));
        QCOMPARE(w.EditFmt->text(), QString());
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(1));
        QCOMPARE(w.PgCtrlVar->currentWidget(), w.TabScript);
        QCOMPARE(w.EditLang->text(), QString());
        // Showing defaults must not write them back: the YAML text and the first variable's keys
        // are unchanged after visiting two nodes.
        QCOMPARE(w.FLoaded.Doc->ToYAMLString(), before);
        const IYAMLMappingPtr var = w.FLoaded.Matches->GetItem(0)->AsMapping()->GetSequence("vars")->GetMapping(0);
        QVERIFY(!var->ContainsKey("params"));
    }

    void loadOutcomes_data()
    {
        // The page is compared by object name; an empty tip skips the tip check, and an empty
        // status means the status slot must be blank.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("errorPane");
        QTest::newRow("no matches key") << QStringLiteral("nomatches.yml") << QStringLiteral("TabSel") << QStringLiteral("No matches")
            << QStringLiteral("No matches section found in current YML file - select another file or create a new file") << QString() << false;
        // An empty matches key and an empty sequence both land on TabNil, but only the first
        // replaces the caption; the second keeps the file name.
        QTest::newRow("empty matches") << QStringLiteral("emptymatches.yml") << QStringLiteral("TabNil") << QStringLiteral("Empty match file")
            << QString() << QStringLiteral("Matches in filter: 0") << false;
        QTest::newRow("empty sequence") << QStringLiteral("emptylist.yml") << QStringLiteral("TabNil") << QStringLiteral("emptylist.yml")
            << QString() << QStringLiteral("Matches in filter: 0") << false;
        QTest::newRow("matches a single value") << QStringLiteral("matchesscalar.yml") << QStringLiteral("TabSel")
            << QStringLiteral("No match list")
            << QStringLiteral("The matches section of the current YML file is a single value, not a list of matches - "
                              "edit the file in Matchsmith or select another file")
            << QString() << false;
        QTest::newRow("matches a mapping") << QStringLiteral("matchesmapping.yml") << QStringLiteral("TabSel")
            << QStringLiteral("No match list")
            << QStringLiteral("The matches section of the current YML file is a mapping, not a list of matches - "
                              "edit the file in Matchsmith or select another file")
            << QString() << false;
        QTest::newRow("parse error") << QStringLiteral("broken.yml") << QStringLiteral("TabSel") << QStringLiteral("YAML parser error")
            << QStringLiteral("YAML parser error on loading file - review error details from the red panel below") << QString() << true;
    }

    void loadOutcomes()
    {
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        QFETCH(QString, status);
        QFETCH(bool, errorPane);
        mdtest::Env env;
        env.noAdvice();
        // kinds.yml is listed next to the file under test so a file with matches can be loaded
        // first.
        listAll(env, {QStringLiteral("kinds.yml"), file});
        // Cleared so an error text read later can only come from this slot's loads.
        viewer->SetErrorText(QString());
        TfMain w;
        w.show();
        // a file with matches first: nothing of it may stay
        QVERIFY(mdtest::openFile(w, QStringLiteral("kinds.yml")));
        // 8 nodes confirm the first load worked, so an empty tree after the second load proves the
        // tree was cleared rather than never filled.
        QCOMPARE(w.TVTgr->topLevelItemCount(), 8);
        QVERIFY(mdtest::openFile(w, file));
        QCOMPARE(w.PgCtrlMtch->currentWidget()->objectName(), page);
        QCOMPARE(mdtest::visibleTabCount(w.PgCtrlMtch), 1);
        QCOMPARE(mdtest::currentMatchCaption(w), caption);
        if (!tip.isEmpty())
            QCOMPARE(w.PnlTip->text(), tip);
        QCOMPARE(w.StatusText(2), status);
        QCOMPARE(w.TVTgr->topLevelItemCount(), 0);
        // No match may stay selected from the earlier file, whatever the outcome.
        QVERIFY(!w.FLoaded.Match);
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - ") + file);
        QCOMPARE(w.TBError->isVisible(), errorPane);
        if (errorPane) {
            // On a parse error no document is kept at all, while every other outcome keeps a
            // document even without a usable match list.
            QVERIFY(!w.FLoaded.Doc);
            const QString path = env.match(file);
            const QString text = viewer->ErrorText();
            // The text's header uses "\r\n" line breaks and names the full path of the file in the
            // env, followed by the parser's own message.
            QVERIFY2(text.startsWith(QStringLiteral("YAML parser error on loading file:\r\n") + path
                                     + QStringLiteral("\r\nError message with line and column number:\r\n")),
                     qPrintable(text));
            QVERIFY2(QRegularExpression(QStringLiteral("at line \\d+, column \\d+")).match(text).hasMatch(), qPrintable(text));
            QCOMPARE(viewer->StatusMsg(), QStringLiteral("YAML parser error encountered in current file"));
            // a later good load hides the pane
            QVERIFY(mdtest::openFile(w, QStringLiteral("kinds.yml")));
            QVERIFY(!w.TBError->isVisible());
        } else {
            QVERIFY(w.FLoaded.Doc);
        }
    }

    void foreignFile_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("loads");
        // The button is stored as the dialog's result value, and the slot maps it back to the
        // button to click.
        QTest::newRow("OK opens it") << int(TfYmlExt::ResultOK) << true;
        QTest::newRow("Edit hands it over") << int(TfYmlExt::ResultEdit) << false;
        QTest::newRow("Cancel goes back") << int(TfYmlExt::ResultCancel) << false;
    }

    void foreignFile()
    {
        QFETCH(int, button);
        QFETCH(bool, loads);
        mdtest::Env env;
        env.noAdvice();
        // Copied without the metadata listing, so opening it raises the TfYmlExt prompt.
        env.copyFixture(QStringLiteral("tree/kinds.yml"), QStringLiteral("foreign.yml"));
        TfMain w;
        w.show();
        QString memo, title;
        int asked = 0;
        // The callback runs when the prompt opens: it counts the prompt, records its title and
        // text, then clicks the row's button.
        mdtest::ModalAnswer<TfYmlExt> answer([&](TfYmlExt *d) {
            ++asked;
            title = d->windowTitle();
            memo = d->MemoFile->toPlainText();
            (button == TfYmlExt::ResultOK ? d->BtnOK : button == TfYmlExt::ResultEdit ? d->BtnEdit : d->BtnCancel)->click();
        });
        // With no scripted answers, any other question would show up in questions(), which must
        // stay empty.
        Dialogs::DialogScript script; // nothing else is asked
        QVERIFY(mdtest::openFile(w, QStringLiteral("foreign.yml")));
        QCOMPARE(asked, 1);
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(title, QStringLiteral("YML file from external source"));
        QCOMPARE(memo, QStringLiteral("File not created or modified with Matchdash:\nforeign.yml\nClick OK to open the file with Matchdash\n"
                                      "Click Edit to open the file with Matchsmith\nClick Cancel to go back and select another file"));
        QCOMPARE(w.TVTgr->topLevelItemCount(), loads ? 8 : 0);
        QCOMPARE(bool(w.FLoaded.Doc), loads);
        // Only Cancel returns to the file page; Edit hands the file over without loading it.
        if (button == TfYmlExt::ResultCancel)
            QCOMPARE(w.PgCtrlFile->currentWidget(), w.TabFile);
        // The title carries the file name only when the file was loaded; otherwise it is the bare
        // program name.
        if (loads)
            QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - foreign.yml"));
        else
            QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash"));
    }

    void targetNode_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("selected");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("third") << 2 << 2;
        // -1 picks the last node (index 7 of 8). A target equal to the node count (8) or beyond it
        // (20) falls back to the first node.
        QTest::newRow("last") << -1 << 7;
        QTest::newRow("node count") << 8 << 0;
        QTest::newRow("beyond") << 20 << 0;
    }

    void targetNode()
    {
        QFETCH(int, target);
        QFETCH(int, selected);
        mdtest::Env env;
        env.noAdvice();
        listAll(env, {QStringLiteral("kinds.yml")});
        TfMain w;
        w.show();
        QVERIFY(mdtest::selectFile(w, QStringLiteral("kinds.yml")));
        // The file is only selected in the list, not opened, so this call both loads the file and
        // picks the node.
        w.LVFileDblClickToNode(nullptr, target, false);
        QCOMPARE(w.TVTgr->indexOfTopLevelItem(w.TVTgr->currentItem()), selected);
        // The node picked by target must also be the match the panel holds, not just the tree's
        // current item.
        QCOMPARE(w.FLoaded.Match, w.FLoaded.Matches->GetItem(w.TVTgr->currentItem()->data(0, Qt::UserRole).toInt())->AsMapping());
    }

    void findBox_data()
    {
        QTest::addColumn<QString>("file");
        // An empty locale leaves the test's own locale in place.
        QTest::addColumn<QString>("locale"); // as in LANG; empty: the test's own
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: nothing selected
        const QString kinds = QStringLiteral("kinds.yml");
        const QString letters = QStringLiteral("letters.yml");
        const QString tr = QStringLiteral("tr_TR.UTF-8");
        // Surrounding spaces are ignored and case is folded: " :SHell " finds ":shell".
        QTest::newRow("mixed case") << kinds << QString() << QStringLiteral(" :SHell ") << QStringLiteral("[shell] :shell");
        // "(?p" fits nodes 1 and 4; node 1 is chosen because it comes first in the tree.
        QTest::newRow("first in tree order wins") << kinds << QString() << QStringLiteral("(?p") << QStringLiteral("[regex] (?P<x>\\d+)kg");
        // The search covers only the trigger text after the "[kind] " prefix, so neither a kind
        // name nor "] :" across the bracket can match.
        QTest::newRow("kind prefix is not searched") << kinds << QString() << QStringLiteral("plain") << QString();
        QTest::newRow("kind bracket is not searched") << kinds << QString() << QStringLiteral("] :") << QString();
        QTest::newRow("quoted multi trigger") << kinds << QString() << QStringLiteral("see you") << QStringLiteral("[multi] :bye,\"see you\"");
        // Blank input counts as empty and selects nothing.
        QTest::newRow("empty") << kinds << QString() << QStringLiteral("  ") << QString();
        // Case is ignored by the same folding under every locale: tr_TR's lower case of "I" is
        // the dotless "ı", which is no "i".
        QTest::newRow("tr_TR: lower i finds upper I") << letters << tr << QStringLiteral("info") << QStringLiteral("[plain] :INFO");
        QTest::newRow("tr_TR: upper I finds lower i") << kinds << tr << QStringLiteral(":SCRIPT") << QStringLiteral("[script] :script");
        // The dotless "ı" must not equal "i" or "I", so "ınfo" finds nothing in letters.yml.
        QTest::newRow("tr_TR: dotless i is another letter") << letters << tr << QStringLiteral("\u0131nfo") << QString();
        QTest::newRow("tr_TR: upper I is no dotless i") << letters << tr << QStringLiteral(":IX") << QString();
        QTest::newRow("C: lower i finds upper I") << letters << QStringLiteral("C.UTF-8") << QStringLiteral("info") << QStringLiteral("[plain] :INFO");
    }

    void findBox()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        // Held for the whole slot, so the window is built and searched under the row's locale.
        const testlocale::Scoped inLocale(locale);
        mdtest::Env env;
        env.noAdvice();
        listAll(env, {file});
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, file));
        // with unsaved edits, clearing the selection asks nothing
        int asked = 0;
        mdtest::ModalAnswer<QDialog> answer([&](QDialog *d) { ++asked; d->reject(); });
        // The unsaved flag is set only on rows expecting no hit, where the find box clears the
        // selection; asked must stay 0, showing that clearing raises no prompt about unsaved
        // edits.
        w.FMtchNotSaved = found.isEmpty();
        w.EditTVFind->setText(typed);
        QCOMPARE(asked, 0);
        QTreeWidgetItem *item = w.TVTgr->currentItem();
        // A missing selection reads as an empty string, which the rows use for "nothing found".
        QCOMPARE(item ? item->text(0) : QString(), found);
        if (item) // the selection acts as the user's: the panel shows the found match
            QCOMPARE(w.FLoaded.Match, w.FLoaded.Matches->GetItem(item->data(0, Qt::UserRole).toInt())->AsMapping());
    }

    // A script or shell match without `trigger` is named by its regex or triggers, never by an
    // empty text; the status counts its match once.
    void outputNodesNamed_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<int>("matches");
        // Three matches give five nodes: the shell match's regex names its shell node and adds a
        // regex node, and the script match's triggers name its script node and add a multi node.
        QTest::newRow("All matches") << 0
            << QStringList{"[shell] :sh(\\d)", "[regex] :sh(\\d)", "[script] :sa,:sb", "[multi] :sa,:sb", "[plain] :plain"}
            << 3;
        // In its own filter each output match shows just one node, named by the same regex or
        // triggers.
        QTest::newRow("shell") << 6 << QStringList{"[shell] :sh(\\d)"} << 1;
        QTest::newRow("script") << 5 << QStringList{"[script] :sa,:sb"} << 1;
    }
    void outputNodesNamed()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, nodes);
        QFETCH(int, matches);
        mdtest::Env env;
        env.noAdvice();
        listAll(env, {QStringLiteral("outputs.yml")});
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("outputs.yml")));
        w.CboBoxFltr->setCurrentIndex(filter);
        QCOMPARE(w.NodeTexts(), nodes);
        QCOMPARE(w.StatusText(2), QStringLiteral("Matches in filter: %1").arg(matches));
    }

    void singleClickOnAnotherFile()
    {
        mdtest::Env env;
        env.noAdvice();
        listAll(env, {QStringLiteral("kinds.yml"), QStringLiteral("noparams.yml")});
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("kinds.yml")));
        // the loaded file again: nothing changes
        QVERIFY(mdtest::selectFile(w, QStringLiteral("kinds.yml")));
        // Clicking the file already loaded keeps its tree and the edit page.
        w.LVFileClick();
        QCOMPARE(w.TVTgr->topLevelItemCount(), 8);
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabEdit);
        // another file: the tree is emptied
        QVERIFY(mdtest::selectFile(w, QStringLiteral("noparams.yml")));
        // A single click on another file does not load it; it empties the tree and shows the
        // select page with the double-click tip.
        w.LVFileClick();
        QCOMPARE(w.TVTgr->topLevelItemCount(), 0);
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabSel);
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Select a file"));
        QCOMPARE(w.PnlTip->text(), QStringLiteral("< Double click a file from the YML files tab"));
        // the count of the tree goes with it
        QCOMPARE(w.StatusText(2), QString());
    }

    void hubSampleOpens()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        QStringList files;
        // Subfolders are searched too, and the sort fixes the order so failures repeat in the same
        // sequence.
        QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {QStringLiteral("*.yml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        // More than 100 files makes sure the sample folder was found and read.
        QVERIFY(files.size() > 100);
        // every refusal names its place ("at line 3, column 19", or "(line 3, column 19)" in
        // the words of a dialect refusal)
        const QRegularExpression located(QStringLiteral("line \\d+, column \\d+"));
        int withMatches = 0, errors = 0;
        for (const QString &path : std::as_const(files)) {
            const QFileInfo fi(path);
            // The file list is filled from ActiveFlr, so each file's own folder must be set and
            // the list refilled before the file can be selected by name.
            w.ActiveFlr = fi.absolutePath();
            w.RefillFileList();
            QVERIFY2(mdtest::selectFile(w, fi.fileName()), qPrintable(path));
            // Cleared so a parse error found below comes from this file, not an earlier one.
            viewer->SetErrorText(QString());
            w.LVFileDblClickToNode(nullptr, 0, true);
            QWidget *page = w.PgCtrlMtch->currentWidget();
            const QString caption = mdtest::currentMatchCaption(w);
            // Every file must end in one of three outcomes: a tree with matches, a located parse
            // error, or an outcome with no match list.
            if (page == w.TabEdit) {
                ++withMatches;
                QVERIFY2(w.TVTgr->topLevelItemCount() > 0, qPrintable(path));
                const QList<int> data = nodeData(w);
                // As in nodesPerFilter, the status counts distinct match indexes, not nodes.
                QCOMPARE(w.StatusText(2), QStringLiteral("Matches in filter: %1").arg(QSet<int>(data.begin(), data.end()).size()));
            } else if (caption == QLatin1String("YAML parser error")) {
                ++errors;
                QVERIFY2(located.match(viewer->ErrorText()).hasMatch(), qPrintable(path + QStringLiteral(": ") + viewer->ErrorText()));
            } else {
                // Any page other than the edit page with a caption other than the parser error
                // must be the "No matches" outcome or the empty-file page.
                QVERIFY2(caption == QLatin1String("No matches") || page == w.TabNil, qPrintable(path + QStringLiteral(": ") + caption));
            }
        }
        // Over 50 files with matches confirms most of the sample loads into a tree.
        QVERIFY(withMatches > 50);
        // The counts are printed for the log only; the parse-error count has no required value.
        qInfo("hub sample: %d files, %d with matches, %d located parse errors", int(files.size()), withMatches, errors);
    }
};

QTEST_MAIN(TstTriggerTree)
#include "tst_triggertree.moc"
