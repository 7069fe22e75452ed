// The match builder, driven through its real dialog opened from the main
// window's "Builder" button: the exact build for the inputs, the buttons' used
// flags, Copy, New, Close, the single instance, the preview's theme and builds
// that load back as the texts typed.
#include "EditorTestEnv.h"

#include <QApplication>

#include "SyntaxMemo.h"
#include "Themes.h"
#include "YamlNode.h"
#include "fBuilder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

// Runs QtTest's private slots in declaration order, with each data row of a table-driven slot
// counting as its own run. init and cleanup bracket every run, so no row sees another row's
// builder, window or ini.
class TestBuilder : public QObject
{
    Q_OBJECT

private:
    // Made new in init and reset last in cleanup, after the window it supplies.
    std::unique_ptr<EditorTestEnv> env;
    // The main window that env->window() hands back. cleanup resets it after deleting the builder
    // and before resetting env.
    std::unique_ptr<TfMain> win;

    // Goes through the real "Builder" button instead of constructing the dialog, so the main
    // window's single-instance logic is exercised too. It returns whatever the guarded fBuilder
    // pointer holds after the click, which is null if no builder came up; most callers QVERIFY
    // that.
    TfBuilder *open()
    {
        QTest::mouseClick(win->TBtnBuild, Qt::LeftButton);
        return fBuilder.data();
    }

    // One step on the dialog's controls, by object name:
    //   "Name=text"   line edit, memo ("\n" in the text: a line break), combo box (item text)
    //                 or tab widget (page caption) set to a value
    //   "Name"        button, check box or radio button clicked
    static void step(TfBuilder *b, const QString &s)
    {
        // indexOf gives -1 when there is no '=', which marks a click step. Only the first '='
        // splits, so "EditFmt=a=b" yields the name EditFmt and the value "a=b".
        const int eq = int(s.indexOf(QLatin1Char('=')));
        const QString name = eq < 0 ? s : s.left(eq);
        const QString value = eq < 0 ? QString() : s.mid(eq + 1);
        // findChild searches all descendants by object name, so a control on a hidden tab page is
        // still found and driven. QVERIFY2 only returns from step, which is why run checks for
        // failure after each step.
        QWidget *w = b->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(QStringLiteral("no control ") + name));
        // setText replaces the whole text at once, so a step such as "EditChoVal1=" empties the
        // field. Two rows of the table rely on that.
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(value);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            m->setPlainText(value);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // findText with its default flags wants an exact, case-sensitive item text. A missing
            // item gives -1 and fails the step instead of leaving the old selection.
            const int i = c->findText(value);
            QVERIFY2(i >= 0, qPrintable(value));
            c->setCurrentIndex(i);
        } else if (auto *t = qobject_cast<QTabWidget *>(w)) {
            // Looks for the page by caption because the table rows name pages such as "Form" or
            // "Shell". When two captions are equal, the last one wins.
            int found = -1;
            for (int i = 0; i < t->count(); ++i)
                if (t->tabText(i) == value)
                    found = i;
            QVERIFY2(found >= 0, qPrintable(value));
            t->setCurrentIndex(found);
        } else if (auto *a = qobject_cast<QAbstractButton *>(w)) {
            // click() on a disabled button silently does nothing, so a disabled button fails the
            // step here. Without this, a row could pass while its click had no effect. usedOnce
            // calls click() itself when it wants that silent case.
            QVERIFY2(a->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
            a->click();
        } else {
            // Any other widget type, such as a label, cannot be driven. Failing here points at a
            // typo in the object name or at a control of the wrong kind.
            QFAIL(qPrintable(QStringLiteral("cannot drive ") + name));
        }
    }
    // Runs steps in order and stops at the first failed one, since a failing QVERIFY inside step
    // returns only from step. Callers check currentTestFailed again before comparing.
    static void run(TfBuilder *b, const QStringList &steps)
    {
        for (const QString &s : steps) {
            step(b, s);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // The expected build written with "\n": the builder writes CR LF.
    static QString crlf(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

    // The texts at a path ("vars/0/params/values") of the first match of a build.
    static QStringList textsAt(const QString &build, const QString &path)
    {
        // A build is only list items without a top-level key, so "matches:\r\n" is put in front to
        // get a document whose first sequence item is the built match. LoadFromText can throw
        // EYamlError, which loadsBack catches.
        auto doc = TYamlDocument::LoadFromText(QStringLiteral("matches:\r\n") + build);
        TYamlNode *n = doc->Root()->Value("matches")->Item(0);
        // For "vars/0/params/values" this takes key vars, then item 0, then key params, then key
        // values. Any segment that parses as an integer is always taken as an index, never as a
        // key.
        for (const QString &k : path.split(QLatin1Char('/'))) {
            bool isIndex = false;
            const int i = k.toInt(&isIndex);
            n = isIndex ? n->Item(i) : n->Value(k);
            // Returns a marker such as "<no params>" instead of dereferencing null. QCOMPARE then
            // names the missing key in its output.
            if (!n)
                return {QStringLiteral("<no %1>").arg(k)};
        }
        // A scalar yields a one-element list, and anything else yields the Text of each item in
        // order. That lets one column of the table hold both single texts and sequences.
        if (n->IsScalar())
            return {n->Text()};
        QStringList out;
        for (int i = 0; i < n->Count(); ++i)
            out << n->Item(i)->Text();
        return out;
    }

private slots:
    // Runs before every test function and every data row. Each gets a fresh environment, a freshly
    // written ini and a shown main window, so theme or file state does not leak between rows.
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        win = env->window();
        win->show();
    }
    // The builder is deleted through the guarded pointer first, and deleting null is a no-op when
    // no builder was opened. The window goes next and the environment last.
    void cleanup()
    {
        delete fBuilder.data();
        win.reset();
        env.reset();
    }

    // Each row is a list of steps and the expected build, written with LF and converted by crlf
    // before comparing. The rows pin down the output rules: single-quoted scalars with apostrophes
    // doubled, the part order, which inputs are trimmed, and which parts are left out.
    void build_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        // The trigger is trimmed (" :hi " → ':hi'), but a line replace keeps its blanks (' Hello
        // there ').
        QTest::newRow("single trigger and line replace")
            << QStringList{"EditTrig= :hi ", "EditRepl= Hello there "}
            << "  - trigger: ':hi'\n    replace: ' Hello there '\n";
        // An apostrophe inside a single-quoted YAML scalar is doubled: it's → 'it''s'.
        QTest::newRow("single trigger with apostrophe")
            << QStringList{"EditTrig=it's"} << "  - trigger: 'it''s'\n";
        // Only the blanks around the whole input are trimmed. The inner spacing "cd ,ef" stays as
        // typed, and the triggers are written unquoted as a flow list.
        QTest::newRow("multi trigger as trimmed")
            << QStringList{"RadMulti", "EditTrig=  ab, cd ,ef  "} << "  - triggers: [ab, cd ,ef]\n";
        // The regex goes out single-quoted with its backslash as typed, since single quotes do no
        // escaping.
        QTest::newRow("regex")
            << QStringList{"RadRegx", "EditTrig=:d(?P<n>\\d+)", "EditRepl={{n}}"}
            << "  - regex: ':d(?P<n>\\d+)'\n    replace: '{{n}}'\n";
        // The inputs are typed in a mixed order, but the output always has the comment right after
        // the trigger, then replace, label and search terms. Terms are split at commas and lose
        // every blank, so " two words" becomes "twowords".
        QTest::newRow("comment, label and search terms in their order")
            << QStringList{"EditTrig=x", "EditTrm= two words, three ", "EditLbl= The label ", "EditCmt= a note ",
                           "EditRepl=y"}
            << "  - trigger: 'x'\n    # a note\n    replace: 'y'\n    label: 'The label'\n"
               "    search_terms:\n      - twowords\n      - three\n";
        // Each line of the comment becomes its own "#" line, trimmed, so " second" is written as
        // "# second".
        QTest::newRow("pasted line break in the comment: one comment line each")
            << QStringList{"EditTrig=x", "EditCmt=first\n second"} << "  - trigger: 'x'\n    # first\n    # second\n";
        // Blank-only comment, label and terms count as empty and produce no lines.
        QTest::newRow("blank comment, label and terms write nothing")
            << QStringList{"EditTrig=x", "EditCmt=   ", "EditLbl= ", "EditTrm=  "} << "  - trigger: 'x'\n";
        // Folded memo lines are trimmed, including the leading tab. An empty line is written as
        // six spaces, the block's indentation.
        QTest::newRow("folded replace: lines trimmed, blank lines six spaces")
            << QStringList{"EditTrig=x", "RadFldRepl", "MemoRepl=  first \n\n\tsecond"}
            << "  - trigger: 'x'\n    replace: >\n      first\n      \n      second\n";
        // The trailing line break of "a\nb\n" adds no extra line to the literal block.
        QTest::newRow("literal replace")
            << QStringList{"EditTrig=x", "RadLitRepl", "MemoRepl=a\nb\n"}
            << "  - trigger: 'x'\n    replace: |\n      a\n      b\n";
        QTest::newRow("markdown")
            << QStringList{"EditTrig=x", "RadMkdRepl", "MemoRepl=**bold**"}
            << "  - trigger: 'x'\n    markdown: |\n      **bold**\n";
        QTest::newRow("html")
            << QStringList{"EditTrig=x", "RadHtmRepl", "MemoRepl=<b>x</b>"}
            << "  - trigger: 'x'\n    html: |\n      <b>x</b>\n";
        // Emptying the memo after typing takes the replace lines back out of the build.
        QTest::newRow("empty folded memo: no replace lines")
            << QStringList{"EditTrig=x", "RadFldRepl", "MemoRepl=a", "MemoRepl="} << "  - trigger: 'x'\n";
        QTest::newRow("image path")
            << QStringList{"EditTrig=x", "RadImgRepl", "EditImg=$CONFIG/it's.png"}
            << "  - trigger: 'x'\n    image_path: '$CONFIG/it''s.png'\n";
        // Every switch of the replace kind clears the replacement. "gone" from the line edit and
        // "kept" from the memo both vanish, leaving only the trigger.
        QTest::newRow("switching the kind clears the replacement")
            << QStringList{"EditTrig=x", "EditRepl=gone", "RadLitRepl", "MemoRepl=kept", "RadLnRepl"}
            << "  - trigger: 'x'\n";
        // ChkWd alone writes word: true because RadWd is the default kind. Ticking it twice
        // unticks it, as the "word unchecked again" row shows.
        QTest::newRow("whole word")
            << QStringList{"EditTrig=x", "ChkWd"} << "  - trigger: 'x'\n    word: true\n";
        QTest::newRow("left word") << QStringList{"EditTrig=x", "ChkWd", "RadLt"}
                                   << "  - trigger: 'x'\n    left_word: true\n";
        QTest::newRow("right word") << QStringList{"EditTrig=x", "ChkWd", "RadRt"}
                                    << "  - trigger: 'x'\n    right_word: true\n";
        QTest::newRow("word unchecked again") << QStringList{"EditTrig=x", "ChkWd", "ChkWd"} << "  - trigger: 'x'\n";
        // Each of the two case boxes adds its own line: propagate_case and uppercase_style.
        QTest::newRow("case options")
            << QStringList{"EditTrig=x", "ChkCap", "ChkCase"}
            << "  - trigger: 'x'\n    propagate_case: true\n    uppercase_style: capitalize_words\n";
        QTest::newRow("force keys") << QStringList{"EditTrig=x", "ChkForce", "RadKeys"}
                                    << "  - trigger: 'x'\n    force_mode: keys\n";
        QTest::newRow("force clipboard") << QStringList{"EditTrig=x", "ChkForce", "RadClip"}
                                         << "  - trigger: 'x'\n    force_mode: clipboard\n";
        // Ticking force mode without picking a radio writes nothing.
        QTest::newRow("force mode without a kind") << QStringList{"EditTrig=x", "ChkForce"} << "  - trigger: 'x'\n";
        // The options are clicked before the trigger and out of order, yet they come out in the
        // fixed order word, propagate_case, uppercase_style, force_mode.
        QTest::newRow("all options in the part order")
            << QStringList{"ChkForce", "RadKeys", "ChkCap", "ChkCase", "ChkWd", "EditTrig=x"}
            << "  - trigger: 'x'\n    word: true\n    propagate_case: true\n"
               "    uppercase_style: capitalize_words\n    force_mode: keys\n";

        // The form line is trimmed and gets a field named text with multiline false. The folded
        // and literal rows below write multiline true.
        QTest::newRow("form line")
            << QStringList{"EditTrig=x", "PgCtrlRepl=Form", "RadLnFrm", "EditFrm=  Hi [[name]] ", "BtnAddFrm"}
            << "  - trigger: 'x'\n    form: 'Hi [[name]]'\n    form_fields:\n      text:\n        multiline: false\n";
        QTest::newRow("form folded")
            << QStringList{"EditTrig=x", "PgCtrlRepl=Form", "RadFldFrm", "MemoFrm= Dear [[name]],\n bye ", "BtnAddFrm"}
            << "  - trigger: 'x'\n    form: >\n      Dear [[name]],\n      bye\n    form_fields:\n      text:\n"
               "        multiline: true\n";
        // Without a trigger the build has no "  - " item line and starts straight at the indented
        // form part.
        QTest::newRow("form literal")
            << QStringList{"PgCtrlRepl=Form", "RadLitFrm", "MemoFrm=[[a]]\n[[b]]", "BtnAddFrm"}
            << "    form: |\n      [[a]]\n      [[b]]\n    form_fields:\n      text:\n        multiline: true\n";
        // A choice box form writes a [[choices]] placeholder and a choices field with all six
        // values. The clipboard variable added afterwards lands under vars, and the build ends
        // without a final line break.
        QTest::newRow("form choice box, six values, then a variable on its own line")
            << QStringList{"EditTrig=x", "PgCtrlRepl=Form", "RadCbFrm", "EditFrmVal1=a", "EditFrmVal2=b",
                           "EditFrmVal3=c", "EditFrmVal4=d", "EditFrmVal5=e", "EditFrmVal6=f", "BtnAddFrm",
                           "PgCtrlRepl=Variable", "PgCtrlVar=Clipboard", "EditClp=clipb", "BtnAddClp"}
            << "  - trigger: 'x'\n    form: |\n      [[choices]]\n    form_fields:\n      choices:\n"
               "        type: choice\n        values:\n          - a\n          - b\n          - c\n"
               "          - d\n          - e\n          - f\n    vars:\n      - name: clipb\n"
               "        type: 'clipboard'";
        // The value inputs 1, 3, 4 and 6 are left empty and are skipped, so only two and five are
        // listed.
        QTest::newRow("form list box skips blank values")
            << QStringList{"PgCtrlRepl=Form", "RadLbFrm", "EditFrmVal2=two", "EditFrmVal5=five", "BtnAddFrm"}
            << "    form: |\n      [[choices]]\n    form_fields:\n      choices:\n        type: list\n"
               "        values:\n          - two\n          - five\n";

        // A choice variable is always named output and sets replace to '{{output}}'. The blank
        // second value is skipped.
        QTest::newRow("choice variable")
            << QStringList{"EditTrig=x", "PgCtrlRepl=Variable", "PgCtrlVar=Choice", "EditChoVal1=one",
                           "EditChoVal3=three", "BtnAddCho"}
            << "  - trigger: 'x'\n    replace: '{{output}}'\n    vars:\n      - name: output\n        type: choice\n"
               "        params:\n          values:\n            - one\n            - three";
        // As expected here, the clipboard and date types are single-quoted while choice, echo,
        // random, script and shell are not.
        QTest::newRow("clipboard variable") << QStringList{"PgCtrlVar=Clipboard", "EditClp=clip", "BtnAddClp"}
                                            << "    vars:\n      - name: clip\n        type: 'clipboard'";
        QTest::newRow("date variable with locale")
            << QStringList{"PgCtrlVar=Date", "EditDat=now", "EditFmt=%H:%M", "EditLoc=de-DE", "BtnAddDat"}
            << "    vars:\n      - name: now\n        type: 'date'\n        params:\n          format: '%H:%M'\n"
               "          locale: 'de-DE'";
        // A blank-only locale drops the locale line, leaving format alone under params.
        QTest::newRow("date variable without locale")
            << QStringList{"PgCtrlVar=Date", "EditDat=today", "EditFmt=%x", "EditLoc=  ", "BtnAddDat"}
            << "    vars:\n      - name: today\n        type: 'date'\n        params:\n          format: '%x'";
        // Both the echo name and the echo text are trimmed, and the apostrophe is doubled.
        QTest::newRow("echo line")
            << QStringList{"PgCtrlVar=Echo", "EditNameEco= greet ", "EditEco= it's me ", "BtnAddEco"}
            << "    vars:\n      - name: greet\n        type: echo\n        params:\n          echo: 'it''s me'";
        // The folded echo block is indented twelve spaces, its lines are trimmed, and the blank
        // lines at the end are dropped.
        QTest::newRow("echo folded, trailing blank lines dropped")
            << QStringList{"PgCtrlVar=Echo", "RadFldEco", "EditNameEco=e", "MemoEco= a \nb\n\n", "BtnAddEco"}
            << "    vars:\n      - name: e\n        type: echo\n        params:\n          echo: >\n"
               "            a\n            b";
        QTest::newRow("echo literal")
            << QStringList{"PgCtrlVar=Echo", "RadLitEco", "EditNameEco=e", "MemoEco=x", "BtnAddEco"}
            << "    vars:\n      - name: e\n        type: echo\n        params:\n          echo: |\n            x";
        // A second echo adds another entry to the same vars list instead of starting a new list.
        QTest::newRow("echo twice")
            << QStringList{"PgCtrlVar=Echo", "EditNameEco=a", "EditEco=1", "BtnAddEco", "EditNameEco=b",
                           "EditEco=2", "BtnAddEco"}
            << "    vars:\n      - name: a\n        type: echo\n        params:\n          echo: '1'\n"
               "      - name: b\n        type: echo\n        params:\n          echo: '2'";
        // The '{{output}}' replace is written even without a trigger, and the blank random inputs
        // are skipped.
        QTest::newRow("random variable")
            << QStringList{"PgCtrlVar=Random", "EditRan2=b", "EditRan5=e", "BtnAddRan"}
            << "    replace: '{{output}}'\n    vars:\n      - name: output\n        type: random\n        params:\n"
               "          choices:\n            - b\n            - e";
        // As expected here, the argument starting with % is quoted and the plain word python is
        // not.
        QTest::newRow("script variable")
            << QStringList{"PgCtrlVar=Script", "EditArg1=python", "EditArg2=%CONFIG%/s.py", "BtnAddScr"}
            << "    replace: '{{output}}'\n    vars:\n      - name: output\n        type: script\n        params:\n"
               "          args:\n            - python\n            - '%CONFIG%/s.py'";
        QTest::newRow("shell variable")
            << QStringList{"PgCtrlVar=Shell", "ComboShl=bash", "EditCmd= date +%F ", "BtnAddShl"}
            << "    replace: '{{output}}'\n    vars:\n      - name: output\n        type: shell\n        params:\n"
               "          cmd: 'date +%F'\n          shell: bash";
        // Ticking ChkTrim writes trim: false after shell. Picking the shell after typing the
        // command does not change the line order.
        QTest::newRow("shell variable without trim, shell chosen last")
            << QStringList{"PgCtrlVar=Shell", "EditCmd=date", "ChkTrim", "ComboShl=zsh", "BtnAddShl"}
            << "    replace: '{{output}}'\n    vars:\n      - name: output\n        type: shell\n        params:\n"
               "          cmd: 'date'\n          shell: zsh\n          trim: false";
        // The second variable follows the first after a single line break, inside one vars list.
        QTest::newRow("two kinds joined by one line break")
            << QStringList{"PgCtrlVar=Clipboard", "EditClp=c", "BtnAddClp", "PgCtrlVar=Date", "EditDat=d",
                           "EditFmt=%Y", "BtnAddDat"}
            << "    vars:\n      - name: c\n        type: 'clipboard'\n      - name: d\n        type: 'date'\n"
               "        params:\n          format: '%Y'";
        // Adding the choice variable replaces the typed replace text with '{{output}}'.
        QTest::newRow("choice replaces a typed replacement")
            << QStringList{"EditTrig=x", "EditRepl=typed", "PgCtrlRepl=Variable", "PgCtrlVar=Choice",
                           "EditChoVal1=a", "BtnAddCho"}
            << "  - trigger: 'x'\n    replace: '{{output}}'\n    vars:\n      - name: output\n        type: choice\n"
               "        params:\n          values:\n            - a";
        // No Form or Variable tab is clicked here, because step finds controls on hidden pages.
        // Typing the replace text after the choice puts 'again' in place of '{{output}}' while the
        // vars part stays.
        QTest::newRow("typing the replacement again takes it back")
            << QStringList{"EditTrig=x", "PgCtrlVar=Choice", "EditChoVal1=a", "BtnAddCho", "EditRepl=again"}
            << "  - trigger: 'x'\n    replace: 'again'\n    vars:\n      - name: output\n        type: choice\n"
               "        params:\n          values:\n            - a";
    }
    // The preview and Build() must both equal the expected text. Copy and New must be enabled once
    // anything is built, and the build must load as YAML behind the same "matches:\r\n" header.
    void build()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        TfBuilder *b = open();
        QVERIFY(b);
        run(b, steps);
        if (QTest::currentTestFailed())
            return;
        // MemoPre shows the same CR LF text that Build() returns.
        QCOMPARE(b->MemoPre->text(), crlf(expected));
        QCOMPARE(b->Build(), crlf(expected));
        QCOMPARE(b->BtnCopy->isEnabled(), true);
        QCOMPARE(b->BtnNew->isEnabled(), true);
        // Every build of the table is a match YAML loads.
        QVERIFY(TYamlDocument::LoadFromText(QStringLiteral("matches:\r\n") + b->Build()));
    }

    // A match of each kind the builder makes is kept as a fixture that Matchdash's suites open
    // and save: each fixture is "matches:" and a line break, then exactly the build.
    void builtFixtures_data()
    {
        // Each row's steps must reproduce a fixture file byte for byte, so a change in the
        // builder's output breaks these rows until the fixtures change with it.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("fixture");
        // The fixture name comes from the row name, e.g. "shell" → builder_shell.yml.
        const auto row = [](const char *name, const QStringList &steps) {
            QTest::newRow(name) << steps << QStringLiteral("builder_%1.yml").arg(QLatin1String(name));
        };
        row("replace_line", {"EditTrig=:bl", "EditRepl=Hello there"});
        row("replace_folded", {"EditTrig=:bf", "RadFldRepl", "MemoRepl=first\nsecond"});
        row("replace_literal", {"EditTrig=:bt", "RadLitRepl", "MemoRepl=a\nb\n"});
        row("markdown", {"EditTrig=:bm", "RadMkdRepl", "MemoRepl=**bold**"});
        row("html", {"EditTrig=:bh", "RadHtmRepl", "MemoRepl=<b>x</b>"});
        row("image", {"EditTrig=:bi", "RadImgRepl", "EditImg=$CONFIG/it's.png"});
        row("multi_trigger", {"RadMulti", "EditTrig=ab, cd", "EditRepl=x"});
        row("regex", {"RadRegx", "EditTrig=:d(?P<n>\\d+)", "EditRepl={{n}}"});
        // One row sets every option at once: terms, label, comment, left word, both case boxes and
        // forced keys.
        row("options", {"EditTrig=:bo", "EditRepl=x", "EditTrm=one, two", "EditLbl=The label", "EditCmt=a note",
                        "ChkWd", "RadLt", "ChkCap", "ChkCase", "ChkForce", "RadKeys"});
        row("form_line", {"EditTrig=:fl", "PgCtrlRepl=Form", "RadLnFrm", "EditFrm=Hi [[name]]", "BtnAddFrm"});
        row("form_folded", {"EditTrig=:ff", "PgCtrlRepl=Form", "RadFldFrm", "MemoFrm=Dear [[name]],\nbye", "BtnAddFrm"});
        row("form_literal", {"EditTrig=:ft", "PgCtrlRepl=Form", "RadLitFrm", "MemoFrm=[[a]]\n[[b]]", "BtnAddFrm"});
        row("form_choice", {"EditTrig=:fc", "PgCtrlRepl=Form", "RadCbFrm", "EditFrmVal1=a", "EditFrmVal2=b", "BtnAddFrm"});
        row("form_list", {"EditTrig=:fb", "PgCtrlRepl=Form", "RadLbFrm", "EditFrmVal2=two", "EditFrmVal5=five", "BtnAddFrm"});
        row("choice", {"EditTrig=:vc", "PgCtrlRepl=Variable", "PgCtrlVar=Choice", "EditChoVal1=one", "EditChoVal3=three",
                       "BtnAddCho"});
        row("clipboard", {"EditTrig=:vl", "EditRepl=x {{clip}}", "PgCtrlRepl=Variable", "PgCtrlVar=Clipboard",
                          "EditClp=clip", "BtnAddClp"});
        row("date", {"EditTrig=:vd", "EditRepl={{now}}", "PgCtrlRepl=Variable", "PgCtrlVar=Date", "EditDat=now",
                     "EditFmt=%H:%M", "EditLoc=de-DE", "BtnAddDat"});
        row("echo", {"EditTrig=:ve", "EditRepl={{greet}}", "PgCtrlRepl=Variable", "PgCtrlVar=Echo", "EditNameEco=greet",
                     "EditEco=it's me", "BtnAddEco"});
        row("echo_folded", {"EditTrig=:vf", "EditRepl={{e}}", "PgCtrlRepl=Variable", "PgCtrlVar=Echo", "RadFldEco",
                            "EditNameEco=e", "MemoEco=a\nb", "BtnAddEco"});
        row("random", {"EditTrig=:vr", "PgCtrlRepl=Variable", "PgCtrlVar=Random", "EditRan2=b", "EditRan5=e", "BtnAddRan"});
        row("script", {"EditTrig=:vs", "PgCtrlRepl=Variable", "PgCtrlVar=Script", "EditArg1=python",
                       "EditArg2=%CONFIG%/s.py", "BtnAddScr"});
        row("shell", {"EditTrig=:vh", "PgCtrlRepl=Variable", "PgCtrlVar=Shell", "ComboShl=bash", "EditCmd=date +%F",
                      "ChkTrim", "BtnAddShl"});
    }
    void builtFixtures()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, fixture);
        TfBuilder *b = open();
        QVERIFY(b);
        run(b, steps);
        if (QTest::currentTestFailed())
            return;
        // Turns the CR LF build into LF and puts "matches:\n" in front. When the build ends
        // without a line break, as builds ending in a vars part do (e.g. "type: 'clipboard'"), one
        // is added so the text matches a file ending in a newline.
        QByteArray text = "matches:\n" + b->Build().toUtf8().replace("\r\n", "\n");
        if (!text.endsWith('\n'))
            text += '\n';
        // MS_FIXTURES_DIR is pasted in as a string literal, and the fixtures sit in its inserted
        // subfolder. A missing file fails with the fixture name.
        QFile file(QStringLiteral(MS_FIXTURES_DIR "/inserted/") + fixture);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fixture));
        // Compares raw bytes, so any change in spacing, quoting or line ends fails the row.
        QCOMPARE(text, file.readAll());
    }

    // Input that YAML would read otherwise must come back as typed (or as trimmed
    // where the field trims).
    void loadsBack_data()
    {
        // Each row names a path inside the first match and the texts YAML must return there. Input
        // that YAML would otherwise read as a comment, a mapping, an alias or a quoted string must
        // load back as typed.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("texts");
        // The outer blanks are trimmed, but the apostrophe, colon, hash and double quotes must all
        // survive loading.
        QTest::newRow("trigger with quote, colon and hash")
            << QStringList{"EditTrig=  it's: #1 \"x\" "} << "trigger" << QStringList{"it's: #1 \"x\""};
        QTest::newRow("multi triggers that start with a colon")
            << QStringList{"RadMulti", "EditTrig=:a, :b"} << "triggers" << QStringList{":a", ":b"};
        // The empty item between the two commas is dropped; "x: y" must load as a string, not a
        // mapping.
        QTest::newRow("multi triggers with hash, brackets and quotes")
            << QStringList{"RadMulti", "EditTrig=a#b, [c], it's,, x: y"} << "triggers"
            << QStringList{"a#b", "[c]", "it's", "x: y"};
        // Commas split even inside the user's double quotes, giving "\"b" and "c\"", while the
        // single-quoted ':a' loads as :a.
        QTest::newRow("multi triggers quoted by the user")
            << QStringList{"RadMulti", "EditTrig=':a', \"b,c\""} << "triggers" << QStringList{":a", "\"b", "c\""};
        QTest::newRow("regex with quotes and backslashes")
            << QStringList{"RadRegx", "EditTrig=:x'(\\w+)\"#"} << "regex" << QStringList{":x'(\\w+)\"#"};
        QTest::newRow("replace with leading blanks, colon and hash")
            << QStringList{"EditTrig=x", "EditRepl=  key: 'v' # not a comment "} << "replace"
            << QStringList{"  key: 'v' # not a comment "};
        // The line break and the backslash in the line replace must come back unchanged.
        QTest::newRow("replace with a line break")
            << QStringList{"EditTrig=x", "EditRepl=one\ntwo \"q\" \\"} << "replace"
            << QStringList{"one\ntwo \"q\" \\"};
        // A literal block keeps one final line break, so the loaded text ends in "\n" although the
        // memo did not.
        QTest::newRow("literal replace with YAML-looking lines")
            << QStringList{"EditTrig=x", "RadLitRepl", "MemoRepl=# head\n- item: 'a'\n\"q\""} << "replace"
            << QStringList{"# head\n- item: 'a'\n\"q\"\n"};
        QTest::newRow("label") << QStringList{"EditTrig=x", "EditLbl=a: b # c 'd'"} << "label"
                               << QStringList{"a: b # c 'd'"};
        // Leading #, * and &, a trailing colon and a lone apostrophe must all load as plain
        // strings. The empty item between the commas is dropped.
        QTest::newRow("search terms that YAML would read otherwise")
            << QStringList{"EditTrig=x", "EditTrm=#tag, a:b,, 'q, *ref, end:, &x"} << "search_terms"
            << QStringList{"#tag", "a:b", "'q", "*ref", "end:", "&x"};
        QTest::newRow("form line starting with a field")
            << QStringList{"EditTrig=x", "PgCtrlRepl=Form", "RadLnFrm", "EditFrm=[[name]]: hi #1", "BtnAddFrm"}
            << "form" << QStringList{"[[name]]: hi #1"};
        // Form values are not trimmed: "  lead" keeps its leading blanks.
        QTest::newRow("form values as typed")
            << QStringList{"EditTrig=x", "PgCtrlRepl=Form", "RadCbFrm", "EditFrmVal1=  lead", "EditFrmVal2=a: b",
                           "EditFrmVal3=#c", "EditFrmVal4='q", "BtnAddFrm"}
            << "form_fields/choices/values" << QStringList{"  lead", "a: b", "#c", "'q"};
        // Choice values are not trimmed either, so "tail " keeps its trailing blank.
        QTest::newRow("choice values as typed")
            << QStringList{"EditTrig=x", "PgCtrlVar=Choice", "EditChoVal1=- dash", "EditChoVal2=x: y",
                           "EditChoVal3=\"q\"", "EditChoVal4=tail ", "BtnAddCho"}
            << "vars/0/params/values" << QStringList{"- dash", "x: y", "\"q\"", "tail "};
        QTest::newRow("random choices")
            << QStringList{"EditTrig=x", "PgCtrlVar=Random", "EditRan1={a: 1}", "EditRan2=[b]", "BtnAddRan"}
            << "vars/0/params/choices" << QStringList{"{a: 1}", "[b]"};
        QTest::newRow("script arguments")
            << QStringList{"EditTrig=x", "PgCtrlVar=Script", "EditArg1=%HOME%/a b.py", "EditArg2=--opt: #1",
                           "BtnAddScr"}
            << "vars/0/params/args" << QStringList{"%HOME%/a b.py", "--opt: #1"};
        QTest::newRow("clipboard name")
            << QStringList{"EditTrig=x", "PgCtrlVar=Clipboard", "EditClp=my: clip", "BtnAddClp"} << "vars/0/name"
            << QStringList{"my: clip"};
        // The row checks only the locale, which contains an apostrophe. The format with its quoted
        // text is covered by the next row.
        QTest::newRow("date format and locale")
            << QStringList{"EditTrig=x", "PgCtrlVar=Date", "EditDat=#d", "EditFmt=%H:%M 'o''clock'",
                           "EditLoc=de'DE", "BtnAddDat"}
            << "vars/0/params/locale" << QStringList{"de'DE"};
        QTest::newRow("date format text")
            << QStringList{"EditTrig=x", "PgCtrlVar=Date", "EditDat=#d", "EditFmt=%H:%M 'h' # x", "BtnAddDat"}
            << "vars/0/params/format" << QStringList{"%H:%M 'h' # x"};
        QTest::newRow("date name")
            << QStringList{"EditTrig=x", "PgCtrlVar=Date", "EditDat=#d", "EditFmt=%Y", "BtnAddDat"} << "vars/0/name"
            << QStringList{"#d"};
        QTest::newRow("echo text")
            << QStringList{"EditTrig=x", "PgCtrlVar=Echo", "EditNameEco=e", "EditEco=a: 'b' #c", "BtnAddEco"}
            << "vars/0/params/echo" << QStringList{"a: 'b' #c"};
        QTest::newRow("shell command")
            << QStringList{"EditTrig=x", "PgCtrlVar=Shell", "ComboShl=sh", "EditCmd=echo 'a': # b", "BtnAddShl"}
            << "vars/0/params/cmd" << QStringList{"echo 'a': # b"};
    }
    // Like build, but the build is loaded and the texts at the row's path compared. A parse error
    // becomes a test failure showing the error message and the whole build.
    void loadsBack()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, path);
        QFETCH(QStringList, texts);
        TfBuilder *b = open();
        run(b, steps);
        if (QTest::currentTestFailed())
            return;
        const QString build = b->Build();
        QStringList got;
        try {
            got = textsAt(build, path);
        } catch (const EYamlError &e) {
            QFAIL(qPrintable(e.Message() + QStringLiteral("\n") + build));
        }
        QCOMPARE(got, texts);
    }

    // Switching the trigger kind empties the trigger; Regex clears and disables the word and case
    // options and leaves the search terms in the build; Single and Multi enable them again.
    // The word-match and force-mode kinds are greyed out until their option is ticked.
    void optionKindsFollowTheirTick()
    {
        TfBuilder *b = open();
        // Lists the enabled radio buttons in a fixed order, so each QCOMPARE checks exactly which
        // ones are on.
        const auto enabled = [b] {
            QStringList on;
            for (QRadioButton *r : {b->RadWd, b->RadLt, b->RadRt, b->RadClip, b->RadKeys})
                if (r->isEnabled())
                    on << r->objectName();
            return on;
        };
        // At first every word-match and force-mode radio is disabled.
        QCOMPARE(enabled(), QStringList());
        step(b, QStringLiteral("ChkWd"));
        QCOMPARE(enabled(), (QStringList{"RadWd", "RadLt", "RadRt"}));
        step(b, QStringLiteral("ChkForce"));
        QCOMPARE(enabled(), (QStringList{"RadWd", "RadLt", "RadRt", "RadClip", "RadKeys"}));
        // Clicking each box a second time unticks it, and all five radios are disabled again.
        step(b, QStringLiteral("ChkWd"));
        step(b, QStringLiteral("ChkForce"));
        QCOMPARE(enabled(), QStringList());
    }

    void triggerKind_data()
    {
        // kind holds space-separated click steps, so "RadRegx RadSgl" goes through Regex before
        // Single.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("optionsEnabled");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("multi") << "RadMulti" << true << "Enter triggers separated by a comma";
        QTest::newRow("regex") << "RadRegx" << false << "";
        QTest::newRow("single after regex") << "RadRegx RadSgl" << true << "";
    }
    void triggerKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, optionsEnabled);
        QFETCH(QString, placeholder);
        TfBuilder *b = open();
        // Fills the trigger, the terms and every word and case option before switching, so the
        // checks below can see what the switch cleared.
        run(b, {"EditTrig=:abc", "EditTrm=t1", "ChkWd", "RadLt", "ChkCase", "ChkCap"});
        for (const QString &k : kind.split(QLatin1Char(' ')))
            step(b, k);
        // Both the line edit and the trigger part of the build must be empty after any kind
        // switch.
        QCOMPARE(b->EditTrig->text(), QString());
        QCOMPARE(b->PartText(TfBuilder::ptTrigger), QString());
        QCOMPARE(b->EditTrig->placeholderText(), placeholder);
        // Under Regex the word and case boxes are disabled; under Single or Multi they are
        // enabled.
        for (QWidget *w : std::initializer_list<QWidget *>{b->ChkWd, b->ChkCase, b->ChkCap})
            QCOMPARE(w->isEnabled(), optionsEnabled);
        // The word-match kinds follow their option.
        for (QWidget *w : std::initializer_list<QWidget *>{b->RadWd, b->RadLt, b->RadRt})
            QCOMPARE(w->isEnabled(), optionsEnabled && b->ChkWd->isChecked());
        // Although RadLt was picked before the switch, the word kind is back on RadWd after Single
        // or Multi.
        if (optionsEnabled) {
            QVERIFY(b->RadWd->isChecked());
            QVERIFY(b->ChkWd->isEnabled());
        } else {
            // Regex also unticks every word and case control, not only disabling them.
            for (QAbstractButton *w : std::initializer_list<QAbstractButton *>{b->ChkWd, b->RadWd, b->RadLt,
                                                                              b->RadRt, b->ChkCase, b->ChkCap})
                QVERIFY2(!w->isChecked(), qPrintable(w->objectName()));
            // Under Regex, with the trigger cleared and the options off, the search terms are the
            // only part left in the build.
            QCOMPARE(b->Build(), crlf("    search_terms:\n      - t1\n"));
        }
    }

    // A used "Add to build" button stays disabled until New; echo can be added again.
    void usedOnce_data()
    {
        // fill enables the button; again says whether the button is enabled a second time after it
        // has been used.
        QTest::addColumn<QStringList>("fill");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("again");
        QTest::newRow("form") << QStringList{"PgCtrlRepl=Form", "RadLnFrm", "EditFrm=f"} << "BtnAddFrm" << false;
        QTest::newRow("choice") << QStringList{"PgCtrlVar=Choice", "EditChoVal2=v"} << "BtnAddCho" << false;
        QTest::newRow("clipboard") << QStringList{"PgCtrlVar=Clipboard", "EditClp=c"} << "BtnAddClp" << false;
        QTest::newRow("date") << QStringList{"PgCtrlVar=Date", "EditDat=d", "EditFmt=%Y"} << "BtnAddDat" << false;
        QTest::newRow("random") << QStringList{"PgCtrlVar=Random", "EditRan4=r"} << "BtnAddRan" << false;
        QTest::newRow("script") << QStringList{"PgCtrlVar=Script", "EditArg5=s"} << "BtnAddScr" << false;
        QTest::newRow("shell") << QStringList{"PgCtrlVar=Shell", "ComboShl=sh", "EditCmd=dir"} << "BtnAddShl"
                               << false;
        QTest::newRow("echo") << QStringList{"PgCtrlVar=Echo", "EditNameEco=n", "EditEco=e"} << "BtnAddEco" << true;
    }
    void usedOnce()
    {
        QFETCH(QStringList, fill);
        QFETCH(QString, button);
        QFETCH(bool, again);
        TfBuilder *b = open();
        // Every add button starts disabled, before any input.
        auto *btn = b->findChild<QPushButton *>(button);
        QVERIFY(btn);
        QVERIFY(!btn->isEnabled());
        run(b, fill);
        QVERIFY(btn->isEnabled());
        btn->click();
        const QString first = b->Build();
        // The first click must have added something to the build.
        QVERIFY(!IsBlankBuild(first));
        QVERIFY(!btn->isEnabled());
        // Line-edit steps get a "2" appended ("EditClp=c" → "EditClp=c2"). Tab, combo and click
        // steps are repeated unchanged, since their names do not find a QLineEdit.
        QStringList refill; // other texts in the same inputs
        for (const QString &f : fill)
            refill << (b->findChild<QLineEdit *>(f.section(QLatin1Char('='), 0, 0)) ? f + QStringLiteral("2") : f);
        run(b, refill);
        // After the refill only echo is enabled again; every other used button stays disabled.
        QCOMPARE(btn->isEnabled(), again);
        btn->click(); // a disabled button does nothing
        // A second echo makes the build longer, while for every other kind it is unchanged.
        if (again)
            QVERIFY(b->Build().size() > first.size());
        else
            QCOMPARE(b->Build(), first);
        // New resets the used flags, so the same fill enables the button again.
        b->BtnNew->click();
        run(b, fill);
        QVERIFY(btn->isEnabled());
    }

    // When the buttons of the pages become clickable.
    void addEnabled_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        // The rows never switch tabs. Each button's enabled state follows its inputs even while
        // its page is hidden.
        QTest::newRow("date: name only") << QStringList{"EditDat=d"} << "BtnAddDat" << false;
        QTest::newRow("date: format only") << QStringList{"EditFmt=%Y"} << "BtnAddDat" << false;
        QTest::newRow("date: blank name") << QStringList{"EditDat=  ", "EditFmt=%Y"} << "BtnAddDat" << false;
        QTest::newRow("date: both") << QStringList{"EditDat=d", "EditFmt=%Y"} << "BtnAddDat" << true;
        // Blank-only values count as empty.
        QTest::newRow("choice: blank values") << QStringList{"EditChoVal1=  ", "EditChoVal5= "} << "BtnAddCho" << false;
        QTest::newRow("choice: value cleared") << QStringList{"EditChoVal1=a", "EditChoVal1="} << "BtnAddCho" << false;
        QTest::newRow("clipboard: blank") << QStringList{"EditClp= "} << "BtnAddClp" << false;
        QTest::newRow("echo: name only") << QStringList{"EditNameEco=n"} << "BtnAddEco" << false;
        QTest::newRow("echo: text only") << QStringList{"EditEco=e"} << "BtnAddEco" << false;
        QTest::newRow("echo: both") << QStringList{"EditNameEco=n", "EditEco=e"} << "BtnAddEco" << true;
        QTest::newRow("echo: memo") << QStringList{"RadFldEco", "EditNameEco=n", "MemoEco=m"} << "BtnAddEco" << true;
        // Without a chosen shell, a command alone does not enable the button.
        QTest::newRow("shell: no shell chosen") << QStringList{"EditCmd=dir"} << "BtnAddShl" << false;
        QTest::newRow("shell: shell and command") << QStringList{"EditCmd=dir", "ComboShl=sh"} << "BtnAddShl" << true;
        QTest::newRow("form: blank line") << QStringList{"EditFrm=  "} << "BtnAddFrm" << false;
        // A single value in the last input is enough for a choice box form.
        QTest::newRow("form: one value") << QStringList{"RadCbFrm", "EditFrmVal6=v"} << "BtnAddFrm" << true;
        QTest::newRow("form: memo") << QStringList{"RadLitFrm", "MemoFrm=m"} << "BtnAddFrm" << true;
    }
    void addEnabled()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        TfBuilder *b = open();
        run(b, steps);
        // Reads only the enabled state after the steps; nothing is clicked.
        QCOMPARE(b->findChild<QPushButton *>(button)->isEnabled(), enabled);
    }

    // An echo variable clears its inputs after adding; nothing is added without a name.
    void echoInputs()
    {
        TfBuilder *b = open();
        run(b, {"PgCtrlVar=Echo", "EditNameEco=n", "EditEco=e", "BtnAddEco"});
        // After adding an echo, its name and text are emptied and its button is disabled.
        QCOMPARE(b->EditNameEco->text(), QString());
        QCOMPARE(b->EditEco->text(), QString());
        QVERIFY(!b->BtnAddEco->isEnabled());
        const QString build = b->Build();
        // With the literal kind the memo replaces the line edit on the echo page, and only the
        // memo is filled, while the name stays empty.
        run(b, {"RadLitEco", "MemoEco=only the memo"});
        QVERIFY(b->MemoEco->isVisibleTo(b->TabEco));
        QVERIFY(!b->EditEco->isVisibleTo(b->TabEco));
        // The button is enabled by the memo text alone, yet the click leaves the build exactly as
        // it was.
        QVERIFY(b->BtnAddEco->isEnabled());
        b->BtnAddEco->click();
        QCOMPARE(b->Build(), build);
    }

    void copy()
    {
        TfBuilder *b = open();
        // Copy is disabled while the build is empty.
        QVERIFY(!b->BtnCopy->isEnabled());
        run(b, {"EditTrig=:cp", "EditRepl=copied", "PgCtrlVar=Clipboard", "EditClp=c", "BtnAddClp"});
        // Puts known text on the clipboard first, so the check below proves the copy replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(b->BtnCopy, Qt::LeftButton);
        // The copy ends with a line break (the build's variables part does not), so that two
        // pastes give two matches on lines of their own; its lines end in LF, as text here does.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("  - trigger: ':cp'\n    replace: 'copied'\n    vars:\n      - name: c\n        type: 'clipboard'\n"));
        // After copying, the hint must show this title and text, be pending, and use image index
        // 5.
        QCOMPARE(b->BlnHint->Title(), QStringLiteral("Build copied"));
        QCOMPARE(b->BlnHint->Text(), QStringLiteral("Build copied to system clipboard"));
        QVERIFY(b->BlnHint->Pending());
        QCOMPARE(b->BlnHint->ImageIndex, 5);
    }

    // Two pastes of a copied build in a match file give two matches, each on its own lines.
    void copyPastedTwice()
    {
        TfBuilder *b = open();
        // The build ends in a vars part, which the copy adds a line break to.
        run(b, {"EditTrig=:sh", "PgCtrlVar=Shell", "ComboShl=bash", "EditCmd=date", "BtnAddShl"});
        QTest::mouseClick(b->BtnCopy, Qt::LeftButton);
        // Opens a new file in the main window and pastes into its editor.
        win->actNewFileExecute();
        SyntaxMemo *memo = win->CurrentEditor();
        QVERIFY(memo);
        // Starts the file with a bare matches key in LF line ends.
        memo->setText(QStringLiteral("matches:\n"));
        memo->setCaret(1, 0);
        memo->paste();
        // The second paste lands after the first, and the trailing line break of the copy keeps
        // the two items on separate lines.
        memo->paste();
        // A file with LF line ends gets no CR from the paste.
        QVERIFY(!memo->text().contains(QLatin1Char('\r')));
        // Loads the editor's text to prove the file now holds exactly two matches, each with the
        // shell variable intact.
        const auto doc = TYamlDocument::LoadFromText(memo->text());
        const TYamlNode *matches = doc->Root()->Value("matches");
        QVERIFY(matches && matches->IsSequence());
        QCOMPARE(matches->Count(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(matches->Item(i)->Value("vars")->Item(0)->Value("params")->Value("shell")->Text(), QStringLiteral("bash"));
    }

    // The shells offered are the ones Espanso runs on Linux, none chosen at first.
    void shellChoices()
    {
        TfBuilder *b = open();
        QStringList items;
        for (int i = 0; i < b->ComboShl->count(); ++i)
            items << b->ComboShl->itemText(i);
        // The items come in this order.
        QCOMPARE(items, (QStringList{"sh", "bash", "zsh"}));
        // -1 means no shell is chosen, which keeps BtnAddShl disabled until one is picked (see
        // addEnabled).
        QCOMPARE(b->ComboShl->currentIndex(), -1);
    }

    // At its size on a 1366x768 screen, in a light, a dark and the native theme, the variable
    // page shows all seven tabs side by side, without scroll arrows.
    void variableTabsAllShow_data()
    {
        QTest::addColumn<int>("theme");
        // Takes the first dark and the first light entry of the theme table. If the table had none
        // of a kind, that row would get -1.
        int dark = -1, light = -1;
        for (const Themes::ThemeInfo &t : Themes::table()) {
            if (t.dark && dark < 0)
                dark = t.index;
            if (!t.dark && light < 0)
                light = t.index;
        }
        QTest::newRow("light") << light;
        QTest::newRow("dark") << dark;
        // The native row uses theme index 18 as given.
        QTest::newRow("native") << 18;
    }
    void variableTabsAllShow()
    {
        QFETCH(int, theme);
        // The theme is set before opening, so the builder first shows in it.
        win->iThemeClick(theme);
        TfBuilder *b = open();
        // Waits until the window is really shown, so sizes and tab geometry are final.
        QVERIFY(QTest::qWaitForWindowExposed(b));
        QCOMPARE(b->height(), 600);
        QVERIFY(b->width() <= 1366 && b->height() <= 768);
        b->PgCtrlRepl->setCurrentWidget(b->TabVar);
        for (int page = 0; page < b->PgCtrlVar->count(); ++page) {
            // Each tab is selected in turn because the bold selected tab can widen the bar.
            // processEvents lets the tab bar lay out again before measuring.
            b->PgCtrlVar->setCurrentIndex(page); // the chosen tab is drawn bold
            QApplication::processEvents();
            QTabBar *bar = b->PgCtrlVar->tabBar();
            // QTabBar's scroll arrows are QToolButton children, and a visible one means the tabs
            // overflowed.
            for (QToolButton *arrow : bar->findChildren<QToolButton *>())
                QVERIFY2(!arrow->isVisible(), "scroll arrows shown");
            for (int i = 0; i < bar->count(); ++i) {
                // Each tab's rectangle must lie fully inside the bar; a failure names the tab.
                const QRect r = bar->tabRect(i);
                QVERIFY2(r.left() >= 0 && r.right() < bar->width() && bar->rect().contains(r),
                         qPrintable(b->PgCtrlVar->tabText(i)));
            }
        }
    }

    // New clears every input and the build and restores the start selections.
    void newClears()
    {
        TfBuilder *b = open();
        // Fills nearly every input, adds a form, a shell and an echo, and turns the
        // labels-and-terms tab to "Search terms", so New has something to reset everywhere.
        run(b, {"RadRegx", "EditTrig=r", "EditCmt=c", "EditLbl=l", "EditTrm=t", "RadLitRepl", "MemoRepl=m",
                "ChkForce", "RadKeys", "PgCtrlRepl=Form", "RadCbFrm", "EditFrmVal1=v", "BtnAddFrm",
                "PgCtrlVar=Shell", "ComboShl=zsh", "EditCmd=ls", "ChkTrim", "BtnAddShl", "PgCtrlVar=Echo",
                "RadFldEco", "EditNameEco=n", "MemoEco=x", "BtnAddEco", "PgCtrlStr=Search terms"});
        // A tag of 1 marks an add button as used.
        QVERIFY(b->BtnAddShlTag == 1 && b->BtnAddFrmTag == 1);
        QTest::mouseClick(b->BtnNew, Qt::LeftButton);
        QCOMPARE(b->Build(), QString());
        QCOMPARE(b->MemoPre->text(), QString());
        // Every line edit in the dialog must be empty, whichever page it sits on.
        for (QLineEdit *e : b->findChildren<QLineEdit *>())
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        for (QPlainTextEdit *m : {b->MemoRepl, b->MemoFrm, b->MemoEco})
            QVERIFY2(m->toPlainText().isEmpty(), qPrintable(m->objectName()));
        for (QCheckBox *c : b->findChildren<QCheckBox *>())
            QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
        QVERIFY(b->RadSgl->isChecked());
        QVERIFY(b->RadLnRepl->isChecked());
        QVERIFY(b->RadWd->isChecked());
        QVERIFY(b->RadLnEco->isChecked());
        QVERIFY(b->RadLnFrm->isChecked()); // the form page always has a kind to add
        QVERIFY(!b->RadKeys->isChecked() && !b->RadClip->isChecked());
        QVERIFY(b->ChkWd->isEnabled());
        QCOMPARE(b->ComboShl->currentIndex(), -1);
        // The start pages are the label tab and the date tab.
        QCOMPARE(b->PgCtrlStr->currentWidget(), b->TabLbl);
        QCOMPARE(b->PgCtrlVar->currentWidget(), b->TabDat);
        // Sums the seven tags, which must all be zero after New.
        QCOMPARE(b->BtnAddFrmTag + b->BtnAddShlTag + b->BtnAddChoTag + b->BtnAddClpTag + b->BtnAddDatTag
                     + b->BtnAddRanTag + b->BtnAddScrTag,
                 0);
        // The add buttons, New and Copy are all disabled on an empty build.
        for (QPushButton *p : {b->BtnAddFrm, b->BtnAddCho, b->BtnAddClp, b->BtnAddDat, b->BtnAddEco, b->BtnAddRan,
                               b->BtnAddScr, b->BtnAddShl, b->BtnNew, b->BtnCopy})
            QVERIFY2(!p->isEnabled(), qPrintable(p->objectName()));
        // The replace page is back on the line kind: the line edit shows and the memo is hidden.
        QVERIFY(b->EditRepl->isVisibleTo(b->TabRepl) && !b->MemoRepl->isVisibleTo(b->TabRepl));
        // A fresh build after New is composed as before.
        run(b, {"EditTrig=n", "EditRepl=r"});
        QCOMPARE(b->Build(), crlf("  - trigger: 'n'\n    replace: 'r'\n"));
    }

    // Close (button, close box or Escape) hides the builder; the next "Builder" click shows the
    // same builder with an empty build and empty inputs.
    void closeAndReopen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("close box") << "box";
        QTest::newRow("escape") << "escape";
    }
    void closeAndReopen()
    {
        QFETCH(QString, how);
        TfBuilder *b = open();
        // Leaves a used choice button and an unadded value behind, which the reopened builder must
        // not show.
        run(b, {"EditTrig=x", "EditLbl=l", "PgCtrlVar=Choice", "EditChoVal1=a", "BtnAddCho", "EditChoVal2=b"});
        if (how == QLatin1String("button"))
            QTest::mouseClick(b->BtnClose, Qt::LeftButton);
        else if (how == QLatin1String("box"))
            QVERIFY(b->close());
        else
            QTest::keyClick(b, Qt::Key_Escape);
        // Each way only hides the builder.
        QVERIFY(!b->isVisible());
        // The same pointer comes back, so the builder was hidden, not destroyed, and reopening
        // clears it.
        QCOMPARE(open(), b);
        QVERIFY(b->isVisible());
        QCOMPARE(b->Build(), QString());
        QCOMPARE(b->MemoPre->text(), QString());
        QCOMPARE(b->EditTrig->text(), QString());
        QCOMPARE(b->EditLbl->text(), QString());
        QCOMPARE(b->EditChoVal[1]->text(), QString());
        QCOMPARE(b->BtnAddChoTag, 0);
    }

    // "Builder" makes one builder; a second click brings the same one forward unchanged; the
    // reference is cleared when the builder is destroyed and the next click makes a new one.
    void singleInstance()
    {
        QVERIFY(win->TBtnBuild->isEnabled());
        // No builder exists before the first click.
        QVERIFY(!fBuilder);
        TfBuilder *b = open();
        QVERIFY(b);
        QCOMPARE(b->windowTitle(), QStringLiteral("Espanso match builder"));
        QCOMPARE(b->objectName(), QStringLiteral("fBuilder"));
        // It is a top-level, non-modal window, so the main window stays usable beside it.
        QVERIFY(b->parent() == nullptr);
        QVERIFY(!b->isModal());
        QVERIFY(!b->testAttribute(Qt::WA_QuitOnClose)); // closing the main window still ends the program
        run(b, {"EditTrig=keep", "EditRepl=me"});
        // A second click returns the same builder, with its typed inputs and build untouched.
        QCOMPARE(open(), b);
        // Exactly one TfBuilder must be among the top-level widgets.
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(),
                               [](QWidget *w) { return qobject_cast<TfBuilder *>(w) != nullptr; }),
                 1);
        QCOMPARE(b->EditTrig->text(), QStringLiteral("keep"));
        QCOMPARE(b->Build(), crlf("  - trigger: 'keep'\n    replace: 'me'\n"));
        // Deleting the builder clears the guarded pointer by itself, so the next click builds a
        // new, empty one.
        delete b;
        QVERIFY(fBuilder.isNull());
        TfBuilder *again = open();
        QVERIFY(again);
        QCOMPARE(again->Build(), QString());
    }

    // The preview follows the main window's theme, also while the builder is open.
    void theme_data()
    {
        QTest::addColumn<bool>("darkFirst");
        QTest::newRow("dark switched on after the first show") << false;
        QTest::newRow("light switched on after the first show") << true;
    }
    void theme()
    {
        QFETCH(bool, darkFirst);
        // The same lookup as in variableTabsAllShow_data: the first dark and the first light
        // theme.
        int darkIndex = -1, lightIndex = -1;
        for (const Themes::ThemeInfo &t : Themes::table()) {
            if (t.dark && darkIndex < 0)
                darkIndex = t.index;
            if (!t.dark && lightIndex < 0)
                lightIndex = t.index;
        }
        win->iThemeClick(darkFirst ? darkIndex : lightIndex);
        TfBuilder *b = open();
        // A failing QCOMPARE inside the lambda returns only from the lambda, so the steps after a
        // failed check still run.
        auto check = [b](bool dark) {
            QCOMPARE(b->MemoPre->analyzer(), LexerKind::Yaml);
            QCOMPARE(b->MemoPre->analyzerIsDark(), dark);
            // The dark paper and sync colours are fixed values, while the light paper follows the
            // application palette's Base colour.
            QCOMPARE(b->MemoPre->colorScheme().paper,
                     dark ? QColor(43, 43, 43) : QApplication::palette().color(QPalette::Base));
            QCOMPARE(b->MemoPre->colorScheme().syncRangeBack, dark ? QColor(94, 109, 142) : QColor(224, 255, 224));
            if (dark)
                QCOMPARE(b->MemoPre->colorScheme().syncRangeFore, QColor(Qt::white));
        };
        check(darkFirst);
        // Switches the theme while the builder is open, and the preview must follow at once.
        win->iThemeClick(darkFirst ? lightIndex : darkIndex);
        check(!darkFirst);
        QTest::mouseClick(b->BtnClose, Qt::LeftButton);
        // Switches the theme while the builder is hidden; reopening must show the new one.
        win->iThemeClick(darkFirst ? darkIndex : lightIndex);
        open();
        check(darkFirst);
        // Ends on the light theme.
        win->iThemeClick(lightIndex);
    }

    // Leaving a variable page clears its inputs (the date locale and the chosen shell stay).
    void leavePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("fill");
        // Each kept entry is name=value. For a button the value is "1" or "0", compared with its
        // checked state.
        QTest::addColumn<QStringList>("kept"); // name=value after leaving
        QTest::newRow("date") << "Date" << QStringList{"EditDat=d", "EditFmt=%Y", "EditLoc=fr"}
                              << QStringList{"EditDat=", "EditFmt=", "EditLoc=fr"};
        QTest::newRow("choice") << "Choice" << QStringList{"EditChoVal1=a", "EditChoVal5=e"}
                                << QStringList{"EditChoVal1=", "EditChoVal5="};
        QTest::newRow("shell") << "Shell" << QStringList{"ComboShl=bash", "EditCmd=ls", "ChkTrim"}
                               << QStringList{"EditCmd=", "ComboShl=bash", "ChkTrim=0"};
        QTest::newRow("echo") << "Echo" << QStringList{"EditNameEco=n", "RadLitEco", "MemoEco=m"}
                              << QStringList{"EditNameEco=", "MemoEco=", "RadLnEco=1"};
    }
    void leavePage()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, fill);
        QFETCH(QStringList, kept);
        TfBuilder *b = open();
        // The window is activated and made active because focus moves take effect only in the
        // active window.
        b->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b));
        run(b, {"PgCtrlRepl=Variable", "PgCtrlVar=" + page});
        run(b, fill);
        // Focuses the first line edit on the chosen variable page, then moves focus to the
        // trigger. Focus leaving the page is what clears its inputs.
        auto *first = b->PgCtrlVar->currentWidget()->findChild<QLineEdit *>();
        first->setFocus();
        QCOMPARE(QApplication::focusWidget(), first);
        b->EditTrig->setFocus();
        QCOMPARE(QApplication::focusWidget(), b->EditTrig);
        for (const QString &k : kept) {
            const QString name = k.section(QLatin1Char('='), 0, 0);
            // Everything after the first '=', so "EditDat=" expects an empty text.
            const QString value = k.section(QLatin1Char('='), 1);
            QWidget *w = b->findChild<QWidget *>(name);
            if (auto *e = qobject_cast<QLineEdit *>(w))
                QCOMPARE(e->text(), value);
            else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                QCOMPARE(m->toPlainText(), value);
            else if (auto *c = qobject_cast<QComboBox *>(w))
                QCOMPARE(c->currentText(), value);
            else if (auto *a = qobject_cast<QAbstractButton *>(w))
                QCOMPARE(a->isChecked(), value == QLatin1String("1"));
        }
    }

    // The window's frame: fixed height, width range, the panels' limits, the help links; a picture
    // of it is written when MS_SHOT_DIR names a folder.
    void looks()
    {
        TfBuilder *b = open();
        // Only the width may change, from 748 to 1024; the height stays 600.
        QCOMPARE(b->minimumSize(), QSize(748, 600));
        QCOMPARE(b->maximumSize(), QSize(1024, 600));
        QCOMPARE(b->height(), 600);
        QVERIFY(b->PnlLeft->minimumWidth() == 294 && b->PnlLeft->maximumWidth() == 432);
        QVERIFY(b->PnlRight->minimumWidth() == 424 && b->PnlRight->maximumWidth() == 570);
        QVERIFY(b->MemoPre->isReadOnly());
        QVERIFY(!b->windowIcon().isNull());
        QCOMPARE(b->ComboShl->count(), 3);
        QCOMPARE(b->ComboShl->currentIndex(), -1);
        b->PgCtrlStr->setCurrentWidget(b->TabTrm);
        QCOMPARE(b->EditTrm->placeholderText(), QStringLiteral("Enter search terms separated by a comma"));
        QCOMPARE(b->BtnAddCho->toolTip(), QStringLiteral("Add variable to build"));
        QCOMPARE(b->BtnNew->toolTip(), QStringLiteral("Discard build and start new build"));
        // The help labels must contain these link paths.
        QVERIFY(b->LblHlpFmt->text().contains(QStringLiteral("/chrono/latest/chrono/format/strftime/index.html")));
        QVERIFY(b->LblHlpShl->text().contains(QStringLiteral("/docs/matches/extensions/#shell-extension")));
        // Every input of the left panel fits into the window.
        run(b, {"EditTrig=:sig", "EditRepl=Best regards", "EditLbl=Signature", "ChkWd", "ChkCase",
                "PgCtrlRepl=Variable", "PgCtrlVar=Date", "EditDat=now", "EditFmt=%d.%m.%Y", "BtnAddDat"});
        // Visits every replace page, and on each one every variable page index, even when the
        // variable pages are hidden.
        for (QWidget *page : {b->TabRepl, b->TabFrm, b->TabVar}) {
            b->PgCtrlRepl->setCurrentWidget(page);
            for (int i = 0; i < b->PgCtrlVar->count(); ++i) {
                b->PgCtrlVar->setCurrentIndex(i);
                for (QWidget *w : b->PnlLeft->findChildren<QWidget *>()) {
                    // Only visible buttons are measured. Each one is mapped into dialog
                    // coordinates and must lie inside the dialog.
                    if (!w->isVisible() || !qobject_cast<QAbstractButton *>(w))
                        continue;
                    const QRect r(w->mapTo(b, QPoint(0, 0)), w->size());
                    QVERIFY2(b->rect().contains(r), qPrintable(w->objectName()));
                }
            }
        }
        b->PgCtrlRepl->setCurrentWidget(b->TabVar);
        b->PgCtrlVar->setCurrentWidget(b->TabDat);
        // Pictures are written only when MS_SHOT_DIR is set and not empty, otherwise this part is
        // skipped. A failed save fails the test.
        const QByteArray dir = qgetenv("MS_SHOT_DIR");
        if (!dir.isEmpty()) {
            QVERIFY(b->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/builder.png")));
            b->PgCtrlRepl->setCurrentWidget(b->TabFrm);
            b->RadCbFrm->click();
            QVERIFY(b->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/builder-form.png")));
            b->PgCtrlRepl->setCurrentWidget(b->TabRepl);
            run(b, {"RadLitRepl", "MemoRepl=Kind regards\n\nJohn"});
            QVERIFY(b->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/builder-repl.png")));
            b->PgCtrlRepl->setCurrentWidget(b->TabVar);
            run(b, {"PgCtrlVar=Echo", "RadFldEco"});
            // The echo-dark picture is taken with theme index 2, and theme index 0 is set again
            // afterwards.
            win->iThemeClick(2);
            QVERIFY(b->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/builder-echo-dark.png")));
            win->iThemeClick(0);
            // The last picture shows the dialog at its minimum size.
            b->resize(b->minimumSize());
            QVERIFY(b->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/builder-narrow.png")));
        }
    }

private:
    // Wraps BuilderText::IsBlank, which usedOnce uses to check that the first add produced a
    // build.
    static bool IsBlankBuild(const QString &s) { return BuilderText::IsBlank(s); }
};

// Creates the application and runs every private slot. The moc include is needed because a
// Q_OBJECT class is defined inside this .cpp file.
QTEST_MAIN(TestBuilder)
#include "tst_builder.moc"
