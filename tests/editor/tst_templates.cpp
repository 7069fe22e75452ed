// New matches from the editor: the skeletons of the "New Espanso match" submenu
// inserted at the caret or added at the end of the file, the template list that
// the new-match action opens at the caret, and when that action is enabled. Every
// text is checked line by line and must load as YAML in a match file.
#include "EditorTestEnv.h"

#include "Dialogs.h"

#include "SyntaxMemo.h"
#include "Templates.h"
#include "Checks.h"
#include "YamlNode.h"
#include "fBuilder.h"
#include "fDate.h"
#include "fEdit.h"
#include "mnuHdrItm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString EOL = QStringLiteral("\r\n");
const QString DateUrlLine = QStringLiteral("          # https://docs.rs/chrono/latest/chrono/format/strftime");

// The skeleton lines as the editor's users know them, by menu position.
QStringList skeleton(int kind, bool forAdd)
{
    const QString t = QStringLiteral("  - trigger: ''");
    switch (kind) {
    case 0:
        return {t, "    replace: ''", "    label: ''"};
    case 1:
        return {t, "    replace: '{{clipb}}'", "    vars:", "      - name: 'clipb'",
                forAdd ? "        type: \"clipboard\"" : "        type: 'clipboard'"};
    case 2:
        return {t,
                "    replace: '{{datetime}}'",
                "    vars:",
                "      - name: datetime",
                "        type: date",
                "        params:",
                "          # Ctrl-click on link for available formatting options:",
                DateUrlLine,
                "          format: ''",
                "          # Do not use quotes for offset",
                "          offset: ",
                "          locale: ''"};
    case 3:
    case 4:
        return {t, "    form: |", "      [[]]", "    form_fields:", "      choices:",
                kind == 3 ? "        type: choice" : "        type: list", "        values:", "          - ",
                "          - "};
    case 5:
        return {"  - regex: ''", "    replace: ''"};
    case 6:
        return {t, "    replace: '{{output}}'", "    vars:", "      - name: 'output'", "        type: 'script'",
                "        params:", "          args:"};
    case 7:
        return {t, "    replace: '{{output}}'", "    vars:", "      - name: 'output'",
                forAdd ? "        type: \"shell\"" : "        type: 'shell'", "        params:", "          cmd:"};
    case 8:
        return {t, "    replace: ''", "    vars:", "      - name:", "        type:", "        params:"};
    case 9:
        return {t, "    replace: ''", "    word: "};
    }
    return {};
}

const char *const ItemNames[] = {"Basic", "Clip", "Date", "Choice", "ListBox", "Regex", "Script", "Shell", "Var", "Word"};
const char *const Captions[] = {"Basic trigger",        "Clipboard trigger", "Date trigger",   "Form with choice box",
                                "Form with list box",   "Regex trigger",     "Script trigger", "Shell trigger",
                                "Variable trigger",     "Word trigger"};

// The key that opens a match item: "trigger" or "regex".
QString firstMatchKey(const QString &text)
{
    auto doc = TYamlDocument::LoadFromText(text);
    if (!doc || !doc->Root())
        return QStringLiteral("<no document>");
    TYamlNode *matches = doc->Root()->Value("matches");
    if (!matches || matches->Count() < 1)
        return QStringLiteral("<no match>");
    TYamlNode *m = matches->Item(matches->Count() - 1);
    if (m->Value("trigger"))
        return QStringLiteral("trigger");
    if (m->Value("regex"))
        return QStringLiteral("regex");
    return QStringLiteral("<no key>");
}

} // namespace

class TestTemplates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;
    std::unique_ptr<TfMain> win;

    // A saved match file with the given text, open in the active tab and unmodified.
    TfEdit *openFile(const QString &text)
    {
        const QString name = env->work(QStringLiteral("base.yml"));
        EditorTestEnv::writeFile(name, text.toUtf8());
        TfEdit *f = win->OpenFile(name);
        if (f)
            win->SetAFrame(f);
        return f;
    }
    static QString caretLineText(SyntaxMemo *m) { return m->text(m->caretLine()); }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        win = env->window();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }
    void cleanup()
    {
        win.reset();
        env.reset();
    }

    void submenuItems()
    {
        const QList<QAction *> items = win->smNewMatch->actions();
        QCOMPARE(items.size(), 22);
        QCOMPARE(items.at(0), static_cast<QAction *>(win->HdrInsert));
        QCOMPARE(items.at(11), static_cast<QAction *>(win->HdrAdd));
        QVERIFY(openFile(QStringLiteral("matches:\r\n")));
        emit win->PopEdit->aboutToShow();
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(items.at(1 + i)->objectName(), QStringLiteral("iIns") + ItemNames[i]);
            QCOMPARE(items.at(12 + i)->objectName(), QStringLiteral("iAdd") + ItemNames[i]);
            QCOMPARE(items.at(1 + i)->text(), QString::fromLatin1(Captions[i]));
            QVERIFY(items.at(1 + i)->isEnabled());
            QVERIFY(items.at(12 + i)->isEnabled());
        }
        QVERIFY(!win->HdrInsert->isEnabled());
    }

    // Into an empty match file at the caret: exactly the skeleton, CR LF between
    // the lines, none after the last, the caret after it, the tab modified.
    void insertAtCaret_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < 10; ++i)
            QTest::newRow(Captions[i]) << i;
    }
    void insertAtCaret()
    {
        QFETCH(int, kind);
        TfEdit *f = openFile(QStringLiteral("matches:\r\n"));
        QVERIFY(f);
        QVERIFY(!f->Modified());
        f->Memo1->setCaret(1, 0);
        win->iIns[kind]->trigger();
        const QString inserted = skeleton(kind, false).join(EOL);
        QCOMPARE(f->Memo1->text(), QStringLiteral("matches:\r\n") + inserted);
        QVERIFY(f->Modified());
        QCOMPARE(f->Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
                 f->Memo1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        QCOMPARE(firstMatchKey(f->Memo1->text()), kind == 5 ? QStringLiteral("regex") : QStringLiteral("trigger"));
    }

    // At a caret that has only blanks before it (an indented empty line) every line lands at its
    // own column, whatever the caret's indent and the editor's auto-indent, in the line breaks of
    // the document: the match stands in the column of the others and the file is valid.
    void insertAtIndentedCaret_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("eol");
        for (const int kind : {0, 2, 3, 7}) {
            for (const int column : {0, 2, 4, 6}) {
                QTest::addRow("%s, column %d, LF", Captions[kind], column) << kind << column << QStringLiteral("\n");
                QTest::addRow("%s, column %d, CR LF", Captions[kind], column) << kind << column << QStringLiteral("\r\n");
            }
        }
    }
    void insertAtIndentedCaret()
    {
        QFETCH(int, kind);
        QFETCH(int, column);
        QFETCH(QString, eol);
        const QString before = QStringLiteral("matches:") + eol + QString(column, ' ');
        TfEdit *f = openFile(before + eol);
        QVERIFY(f);
        f->Memo1->setAutoIndent(true);
        f->Memo1->setCaret(1, column);
        win->iIns[kind]->trigger();
        const QString text = f->Memo1->text();
        if (eol == QLatin1String("\n"))
            QVERIFY2(!text.contains(QLatin1Char('\r')), "a CR in an LF file");
        QCOMPARE(text, QStringLiteral("matches:") + eol + skeleton(kind, false).join(eol) + eol);
        QCOMPARE(firstMatchKey(text), QStringLiteral("trigger"));
    }

    // A selection is kept: it collapses onto the caret, whichever end that is.
    void insertKeepsSelection_data()
    {
        QTest::addColumn<int>("anchorLine");
        QTest::addColumn<int>("anchorCol");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<int>("caretCol");
        QTest::addColumn<QString>("expected");
        const QString word = skeleton(9, false).join(EOL);
        QTest::newRow("caret after the selection") << 0 << 0 << 1 << 0 << QStringLiteral("matches:\r\n") + word + "  - trigger: 'x'\r\n";
        // Lines after the first keep their column relative to the first.
        QTest::newRow("caret before the selection")
            << 1 << 16 << 0 << 8
            << QStringLiteral("matches:") + skeleton(9, false).join(EOL + QString(8, ' ')) + "\r\n  - trigger: 'x'\r\n";
        QTest::newRow("caret inside a line")
            << 1 << 0 << 1 << 4
            << QStringLiteral("matches:\r\n  - ") + skeleton(9, false).join(EOL + QString(4, ' ')) + "trigger: 'x'\r\n";
    }
    void insertKeepsSelection()
    {
        QFETCH(int, anchorLine);
        QFETCH(int, anchorCol);
        QFETCH(int, caretLine);
        QFETCH(int, caretCol);
        QFETCH(QString, expected);
        TfEdit *f = openFile(QStringLiteral("matches:\r\n  - trigger: 'x'\r\n"));
        QVERIFY(f);
        f->Memo1->setSelection(anchorLine, anchorCol, caretLine, caretCol);
        QVERIFY(f->Memo1->hasSelectedText());
        win->iIns[9]->trigger();
        QCOMPARE(f->Memo1->text(), expected);
        QVERIFY(!f->Memo1->hasSelectedText());
        QVERIFY(f->Modified());
    }

    // At the end of the file: trailing line breaks and blank lines go (the last line of
    // text keeps its blanks, a block that keeps its trailing lines keeps them), two empty
    // lines (none after such a block), the skeleton (with its own quotes for clipboard and shell), the caret one
    // character before the end, one undo step back to the old text.
    void addAtEnd_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("gap"); // empty lines between the kept text and the skeleton
        for (int i = 0; i < 10; ++i)
            QTest::newRow(Captions[i]) << i << QStringLiteral("matches:\r\n") << QStringLiteral("matches:") << 2;
        QTest::newRow("blank lines and spaces at the end")
            << 0 << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: 'b'  \r\n\r\n \t\r\n\r\n")
            << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: 'b'  ") << 2;
        QTest::newRow("blanks that end a block scalar")
            << 0 << QStringLiteral("matches:\n  - trigger: 'a'\n    replace: |\n      two blanks  \n  \n\n")
            << QStringLiteral("matches:\n  - trigger: 'a'\n    replace: |\n      two blanks  ") << 2;
        QTest::newRow("unix line breaks at the end")
            << 7 << QStringLiteral("matches:\n  - trigger: 'a'\n    replace: 'b'\n\n\n")
            << QStringLiteral("matches:\n  - trigger: 'a'\n    replace: 'b'") << 2;
        QTest::newRow("no line break after the last line")
            << 1 << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: 'b'")
            << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: 'b'") << 2;
        QTest::newRow("leading blanks stay") << 5 << QStringLiteral("\r\nmatches:\r\n")
                                             << QStringLiteral("\r\nmatches:") << 2;
        // A block that keeps its trailing lines ("|+") ends the file: they are its value and
        // stay; the skeleton follows them directly. Its anchor, tag and indentation indicator
        // change nothing.
        const QString match = QStringLiteral("matches:\n  - trigger: 'a'\n    replace: ");
        QTest::newRow("kept block") << 0 << match + "|+\n      keep\n\n" << match + "|+\n      keep\n" << 0;
        QTest::newRow("kept block with an anchor")
            << 0 << match + "&k |+\n      keep\n\n\n\n\n" << match + "&k |+\n      keep\n\n\n\n" << 0;
        QTest::newRow("kept folded block with a tag, no empty line")
            << 9 << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: !!str >+\r\n      keep\r\n")
            << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: !!str >+\r\n      keep") << 0;
        QTest::newRow("kept block with both and an indentation indicator")
            << 2 << match + "&a !!str |2+\n      keep\n\n  \n" << match + "&a !!str |2+\n      keep\n\n  " << 0;
        QTest::newRow("kept block, blanks after the last line break")
            << 0 << match + "&k |+\n      keep\n\n  " << match + "&k |+\n      keep\n" << 0;
        QTest::newRow("kept block ended by a comment")
            << 0 << match + "&k |+\n      keep\n\n# end\n\n\n" << match + "&k |+\n      keep\n\n# end" << 2;
        // A block that ends the file without a line break has no final break: it gets none.
        QTest::newRow("kept block without a line break at the end")
            << 0 << match + "&k |+\n      keep" << match + "&k |-\n      keep" << 2;
        QTest::newRow("block without a line break at the end")
            << 0 << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: !!str >2 # c\r\n      keep")
            << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: !!str >2- # c\r\n      keep") << 2;
    }
    void addAtEnd()
    {
        QFETCH(int, kind);
        QFETCH(QString, oldText);
        QFETCH(QString, kept);
        QFETCH(int, gap);
        TfEdit *f = openFile(oldText);
        QVERIFY(f);
        QCOMPARE(f->Memo1->text(), oldText);
        f->Memo1->setCaret(0, 0);
        win->iAdd[kind]->trigger();
        // The new lines take the file's own line breaks.
        const QString eol = oldText.contains(QLatin1Char('\r')) ? EOL : QStringLiteral("\n");
        // A file that ended with a line break still does; the caret ends the new match.
        const bool lastBreak = oldText.endsWith(QLatin1Char('\n'));
        const QString expected = kept + eol.repeated(gap + 1) + skeleton(kind, true).join(eol) + (lastBreak ? eol : QString());
        QCOMPARE(f->Memo1->text(), expected);
        QVERIFY(f->Modified());
        QCOMPARE(f->Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
                 long(expected.toUtf8().size() - (lastBreak ? eol.size() : 1)));
        QCOMPARE(firstMatchKey(f->Memo1->text()), kind == 5 ? QStringLiteral("regex") : QStringLiteral("trigger"));
        // The matches that were there read as before (when the old text is YAML: a tab of
        // indentation is not).
        std::unique_ptr<TYamlDocument> oldDoc;
        try {
            oldDoc = TYamlDocument::LoadFromText(oldText);
        } catch (const EYamlParserError &) {
            QVERIFY(oldText.contains(QLatin1Char('\t')));
        }
        const auto newDoc = TYamlDocument::LoadFromText(f->Memo1->text());
        const TYamlNode *oldMatches = oldDoc ? oldDoc->Root()->Value("matches") : nullptr;
        for (int i = 0; oldMatches && oldMatches->IsSequence() && i < oldMatches->Count(); ++i)
            QCOMPARE(newDoc->Root()->Value("matches")->Item(i)->Value("replace")->Text(),
                     oldMatches->Item(i)->Value("replace")->Text());
        f->Memo1->undo();
        QCOMPARE(f->Memo1->text(), oldText);
    }

    // The new match goes at the end of the list of matches, whatever follows it; what follows
    // stays as it was. A list that is no block list takes none, and says why.
    void addAtEndOfMatches_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("before");  // the text before the new match ("" when refused)
        QTest::addColumn<int>("column");      // of the new match's dash
        QTest::addColumn<QString>("after");   // the text after it
        const QString m = QStringLiteral("matches:\n  - trigger: 'a'\n    replace: 'b'\n");
        const QString vars = QStringLiteral("global_vars:\n  - name: g\n    type: echo\n    params:\n      echo: x\n");
        QTest::newRow("global_vars after the matches") << 0 << m + vars << m + "\n\n" << 2 << "\n\n" + vars;
        QTest::newRow("empty lines and a comment before global_vars")
            << 3 << m + "\n\n# variables\n" + vars << m + "\n\n" << 2 << "\n\n# variables\n" + vars;
        QTest::newRow("indented comment of the last match stays with it")
            << 0 << m + "    # its note\n\n" + vars << m + "    # its note\n\n\n" << 2 << "\n\n" + vars;
        QTest::newRow("other root keys after the matches")
            << 5 << "imports:\n  - 'x.yml'\n" + m + "\nimports_more: 1\nanchors: &v\n  k: v\n"
            << "imports:\n  - 'x.yml'\n" + m + "\n\n" << 2 << "\n\nimports_more: 1\nanchors: &v\n  k: v\n";
        QTest::newRow("a document after the matches")
            << 0 << m + "---\n" + vars << m + "\n\n" << 2 << "\n\n---\n" + vars;
        QTest::newRow("a document ended after the matches")
            << 0 << m + "...\n---\n" + vars << m + "\n\n" << 2 << "\n\n...\n---\n" + vars;
        QTest::newRow("matches of the last document that has them")
            << 0 << m + "---\n" + m + vars + "---\nlast: 1\n" << m + "---\n" + m + "\n\n" << 2
            << "\n\n" + vars + "---\nlast: 1\n";
        QTest::newRow("matches without items before global_vars")
            << 9 << "matches:\n" + vars << QStringLiteral("matches:\n\n\n") << 2 << "\n\n" + vars;
        QTest::newRow("block keeping its line breaks before global_vars")
            << 0 << "matches:\n  - trigger: 'a'\n    replace: |+\n      keep\n\n\n" + vars
            << QStringLiteral("matches:\n  - trigger: 'a'\n    replace: |+\n      keep\n\n\n") << 2 << "\n\n" + vars;
        QTest::newRow("block before a comment and global_vars, CR LF")
            << 0 << "matches:\r\n  - trigger: 'a'\r\n    replace: >2\r\n      folded\r\n  \r\n# v\r\nglobal_vars: []\r\n"
            << QStringLiteral("matches:\r\n  - trigger: 'a'\r\n    replace: >2\r\n      folded\r\n\r\n\r\n") << 2
            << QStringLiteral("\r\n\r\n# v\r\nglobal_vars: []\r\n");
        // The dash stands where the list's items stand.
        QTest::newRow("items at column 1")
            << 0 << QStringLiteral("matches:\n- trigger: 'a'\n  replace: 'b'\nglobal_vars: []\n")
            << QStringLiteral("matches:\n- trigger: 'a'\n  replace: 'b'\n\n\n") << 0 << QStringLiteral("\n\nglobal_vars: []\n");
        QTest::newRow("items at column 4, at the end of the file")
            << 2 << QStringLiteral("# c\nmatches:\n   - trigger: 'a'\n     replace: 'b'\n")
            << QStringLiteral("# c\nmatches:\n   - trigger: 'a'\n     replace: 'b'\n\n\n") << 3 << QStringLiteral("\n");
        // No list of matches to end, or a text that does not load: at the end of the text.
        QTest::newRow("no matches") << 0 << QStringLiteral("# only a comment\n") << QStringLiteral("# only a comment\n\n\n") << 2
                                    << QStringLiteral("\n");
        QTest::newRow("a text that does not load")
            << 0 << QStringLiteral("matches:\n  - trigger: [a\n") << QStringLiteral("matches:\n  - trigger: [a\n\n\n") << 2
            << QStringLiteral("\n");
        // Matches that are no block list: nothing is added.
        QTest::newRow("flow list") << 0 << "matches: [{trigger: 'a', replace: 'b'}]\n" + vars << QString() << 0
                                   << QStringLiteral("The matches section of this file is a flow list (matches: [...]): "
                                                     "the new match cannot be added at its end.");
        QTest::newRow("empty flow list") << 0 << QStringLiteral("matches: []\n") << QString() << 0
                                         << QStringLiteral("The matches section of this file is a flow list (matches: [...]): "
                                                           "the new match cannot be added at its end.");
        QTest::newRow("a mapping") << 0 << QStringLiteral("matches:\n  a: b\nglobal_vars: []\n") << QString() << 0
                                   << QStringLiteral("The matches section of this file holds no list of matches: "
                                                     "the new match cannot be added at its end.");
    }
    void addAtEndOfMatches()
    {
        QFETCH(int, kind);
        QFETCH(QString, oldText);
        QFETCH(QString, before);
        QFETCH(int, column);
        QFETCH(QString, after);
        TfEdit *f = openFile(oldText);
        QVERIFY(f);
        QCOMPARE(f->Memo1->text(), oldText);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        win->iAdd[kind]->trigger();
        if (before.isEmpty()) {
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("New Espanso match"));
            QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
            QCOMPARE(script.questions().at(0).text, after);
            QCOMPARE(f->Memo1->text(), oldText);
            QVERIFY(!f->Modified());
            return;
        }
        QVERIFY(script.questions().isEmpty());
        const QString eol = oldText.contains(QLatin1Char('\r')) ? EOL : QStringLiteral("\n");
        QStringList lines = skeleton(kind, true);
        for (QString &line : lines)
            line = QString(column, QLatin1Char(' ')) + line.mid(2);
        const QString match = lines.join(eol);
        QCOMPARE(f->Memo1->text(), before + match + after);
        QVERIFY(f->Modified());
        // The caret ends the new match.
        QCOMPARE(f->Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), long((before + match).toUtf8().size()));
        // The new match is the last of the last list of matches, and the text that loaded before
        // loads with everything else as it was.
        std::vector<std::unique_ptr<TYamlDocument>> was;
        try {
            was = TYamlDocument::LoadStreamFromBytes(oldText.toUtf8());
        } catch (const EYamlParserError &) {
            return;
        }
        const auto now = TYamlDocument::LoadStreamFromBytes(f->Memo1->text().toUtf8());
        QCOMPARE(now.size(), was.size());
        const TYamlNode *list = nullptr;
        for (const auto &d : now)
            if (d->Root()->IsMapping() && d->Root()->Value("matches"))
                list = d->Root()->Value("matches");
        if (!list)  // no matches at all: the text above says where it went
            return;
        QVERIFY(list->IsSequence());
        const TYamlNode *added = list->Item(list->Count() - 1);
        QCOMPARE(added->Value(kind == 5 ? "regex" : "trigger")->Text(), QString());
        for (size_t d = 0; d < was.size(); ++d) {
            const TYamlNode *a = was[d]->Root(), *b = now[d]->Root();
            QCOMPARE(b->Count(), a->Count());
            for (int k = 0; k < a->Count(); ++k) {
                QCOMPARE(b->Key(k)->Text(), a->Key(k)->Text());
                const TYamlNode *va = a->ValueAt(k), *vb = b->ValueAt(k);
                if (va->IsScalar() && vb->IsScalar())
                    QCOMPARE(vb->Text(), va->Text());
                else if (b->Key(k)->Text() != QLatin1String("matches") || vb != list)
                    QCOMPARE(vb->Count(), va->Count());
                else
                    QCOMPARE(vb->Count(), (va->IsSequence() ? va->Count() : 0) + 1);
            }
            const TYamlNode *ma = a->Value("matches");
            for (int i = 0; ma && ma->IsSequence() && i < ma->Count(); ++i) {
                const TYamlNode *r = ma->Item(i)->Value("replace");
                if (r)
                    QCOMPARE(b->Value("matches")->Item(i)->Value("replace")->Text(), r->Text());
            }
        }
        f->Memo1->undo();
        QCOMPARE(f->Memo1->text(), oldText);
    }

    void addToEmptyFile()
    {
        TfEdit *f = openFile(QString());
        QVERIFY(f);
        win->iAdd[5]->trigger();
        // A file without line breaks is a new one: LF.
        QCOMPARE(f->Memo1->text(), QStringLiteral("\n\n  - regex: ''\n    replace: ''"));
        QVERIFY(f->Modified());
    }

    // A read-only tab takes no skeleton and stays unmodified; its items are off.
    void readOnlyTab_data()
    {
        QTest::addColumn<bool>("add");
        QTest::newRow("insert") << false;
        QTest::newRow("add") << true;
    }
    void readOnlyTab()
    {
        QFETCH(bool, add);
        TfEdit *f = openFile(QStringLiteral("log line\r\n"));
        QVERIFY(f);
        f->Memo1->setReadOnly(true);
        emit win->PopEdit->aboutToShow();
        QVERIFY(!win->iIns[0]->isEnabled());
        QVERIFY(!win->iAdd[0]->isEnabled());
        // The handlers themselves refuse a read-only tab (a disabled item's trigger() would
        // call nothing at all).
        if (add)
            win->iAddClick(0);
        else
            win->iInsClick(0);
        QCOMPARE(f->Memo1->text(), QStringLiteral("log line\r\n"));
        QVERIFY(!f->Modified());
    }

    // "Date" opens the date format builder; only its Insert command puts the format in at the
    // caret (Copy puts it on the clipboard); closing or dismissing it changes nothing.
    void dateButton_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("closed with Close") << "close" << false;
        QTest::newRow("dismissed") << "escape" << false;
        QTest::newRow("copied, then closed") << "copy" << false;
        QTest::newRow("inserted") << "insert" << true;
    }
    void dateButton()
    {
        QFETCH(QString, how);
        QFETCH(bool, inserted);
        TfEdit *f = openFile(QStringLiteral("matches:\n  - trigger: ':d'\n    replace: ''\n"));
        QVERIFY(f);
        QVERIFY(win->TBtnDate->isEnabled());
        f->Memo1->setCaret(2, 14);
        QGuiApplication::clipboard()->clear();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TfDate *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            dlg->MemoStr->setPlainText(QStringLiteral("%d.%m.%Y"));
            if (how == QLatin1String("insert")) {
                dlg->BtnIns->click();
                return;
            }
            if (how == QLatin1String("copy"))
                dlg->BtnCpy->click();
            if (how == QLatin1String("escape"))
                dlg->reject();
            else
                dlg->BtnClose->click();
        });
        QTest::mouseClick(win->TBtnDate, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(f->Memo1->text(), inserted ? QStringLiteral("matches:\n  - trigger: ':d'\n    replace: '%d.%m.%Y'\n")
                                            : QStringLiteral("matches:\n  - trigger: ':d'\n    replace: ''\n"));
        QCOMPARE(f->Modified(), inserted);
        QCOMPARE(QGuiApplication::clipboard()->text(), how == QLatin1String("copy") ? QStringLiteral("%d.%m.%Y") : QString());
    }

    // The new-match action follows the current editor.
    void newMatchEnabling()
    {
        QCOMPARE(win->FrameCount(), 0);
        QVERIFY(!win->CurrentEditor());
        QVERIFY(!win->NewMatch->isEnabled());
        QVERIFY(!win->TBtnMatch->isEnabled());
        TfEdit *f = win->actNewFileExecute();
        QVERIFY(f);
        QCOMPARE(win->CurrentEditor(), f->Memo1);
        QVERIFY(win->NewMatch->isEnabled());
        QVERIFY(win->TBtnMatch->isEnabled());
        win->actCloseExecute();
        QCOMPARE(win->FrameCount(), 0);
        QVERIFY(!win->NewMatch->isEnabled());
        // Without an editor the handler does not open the list.
        win->NewMatchExecute();
        QVERIFY(!win->ecTempl->isVisible());
    }

    void templateList()
    {
        QVERIFY(openFile(QStringLiteral("matches:\r\n")));
        QCOMPARE(win->ecTempl->objectName(), QStringLiteral("ecTempl"));
        QCOMPARE(win->ecTempl->minimumHeight(), 160);
        QTest::mouseClick(win->TBtnMatch, Qt::LeftButton);
        QVERIFY(win->ecTempl->isVisible());
        QCOMPARE(win->ecTempl->Memo(), win->AFrame()->Memo1);
        const QStringList names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        QCOMPARE(win->ecTempl->VisibleNames(), names);
        for (int i = 0; i < 10; ++i) {
            const QString row = win->ecTempl->List()->item(i)->text();
            QVERIFY2(row.startsWith(names[i]) && row.endsWith(QString::fromLatin1(Captions[i])), qPrintable(row));
        }
        // Typing narrows the list; a name no template has leaves it empty, Enter then
        // inserts nothing; Backspace widens it again.
        QTest::keyClick(win->ecTempl, Qt::Key_X);
        QVERIFY(win->ecTempl->VisibleNames().isEmpty());
        QTest::keyClick(win->ecTempl, Qt::Key_Return);
        QCOMPARE(win->AFrame()->Memo1->text(), QStringLiteral("matches:\r\n"));
        QTest::keyClick(win->ecTempl, Qt::Key_Backspace);
        QCOMPARE(win->ecTempl->VisibleNames(), names);
        // Escape closes the list without a choice.
        QTest::keyClick(win->ecTempl, Qt::Key_Escape);
        QVERIFY(!win->ecTempl->isVisible());
        QCOMPARE(win->AFrame()->Memo1->text(), QStringLiteral("matches:\r\n"));
        QVERIFY(!win->AFrame()->Modified());
    }

    // The list closes without a choice when the editor's context menu pops up and
    // when the window closes.
    void templateListCloses_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("context menu") << false;
        QTest::newRow("window closes") << true;
    }
    void templateListCloses()
    {
        QFETCH(bool, closeWindow);
        QVERIFY(openFile(QStringLiteral("matches:\r\n")));
        win->NewMatch->trigger();
        QVERIFY(win->ecTempl->isVisible());
        if (closeWindow)
            QVERIFY(win->close());
        else
            emit win->PopEdit->aboutToShow();
        QVERIFY(!win->ecTempl->isVisible());
        if (!closeWindow)
            QCOMPARE(win->AFrame()->Memo1->text(), QStringLiteral("matches:\r\n"));
    }

    void templateListColours_data()
    {
        QTest::addColumn<int>("dark");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("font");
        QTest::newRow("light") << 0 << QColor(0xFF, 0xFF, 0xE0) << QColor(Qt::black);
        QTest::newRow("dark") << 1 << QColor(0x80, 0x80, 0x80) << QColor(Qt::white);
    }
    void templateListColours()
    {
        QFETCH(int, dark);
        QFETCH(QColor, background);
        QFETCH(QColor, font);
        QVERIFY(openFile(QStringLiteral("matches:\r\n")));
        win->SADYTag = dark;
        win->NewMatch->trigger();
        QCOMPARE(win->ecTempl->List()->palette().color(QPalette::Base), background);
        QCOMPARE(win->ecTempl->List()->palette().color(QPalette::Text), font);
    }

    // The chosen template goes in at the caret with its final line, and loads.
    void templateInsert_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        const QString t = QStringLiteral("  - trigger: ''");
        QStringList form = skeleton(3, false);
        form.last() = QStringLiteral("          -");
        QStringList list = skeleton(4, false);
        list.last() = QStringLiteral("          -");
        QTest::newRow("a") << "a" << (skeleton(0, false) << QString()) << "trigger";
        QTest::newRow("b") << "b" << (skeleton(1, false) << QString()) << "trigger";
        QTest::newRow("c") << "c" << (skeleton(2, false) << QString()) << "trigger";
        QTest::newRow("d") << "d" << (form << QString()) << "trigger";
        QTest::newRow("e") << "e" << (list << QString()) << "trigger";
        QTest::newRow("f") << "f" << QStringList{"  - regex: ''", "    replace: ''", ""} << "regex";
        QTest::newRow("g") << "g"
                           << QStringList{t, "    replace: '{{output}}'", "    vars:", "    - name: 'output'",
                                          "      type: 'script'", "      params:", "        args:", ""}
                           << "trigger";
        QTest::newRow("h") << "h"
                           << QStringList{t, "    replace: '{{output}}'", "    vars:", "    - name: 'output'",
                                          "      type: 'shell'", "      params:", "        cmd:", ""}
                           << "trigger";
        QTest::newRow("i") << "i" << (skeleton(8, false) << QString()) << "trigger";
        QTest::newRow("j") << "j" << QStringList{t, "    replace: ''", "    word: true", ""} << "trigger";
    }
    void templateInsert()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        TfEdit *f = openFile(QStringLiteral("matches:\r\n"));
        QVERIFY(f);
        f->Memo1->setCaret(1, 0);
        QTest::keyClick(win.get(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(win->ecTempl->isVisible());
        QTest::keyClicks(win->ecTempl, name);
        QCOMPARE(win->ecTempl->VisibleNames(), QStringList{name});
        QTest::keyClick(win->ecTempl, Qt::Key_Return);
        QVERIFY(!win->ecTempl->isVisible());
        QCOMPARE(f->Memo1->text(), QStringLiteral("matches:\r\n") + lines.join(EOL));
        QVERIFY(f->Modified());
        QCOMPARE(firstMatchKey(f->Memo1->text()), key);
    }

    // What the skeletons (inserted at the caret and added at the end) and the templates put into
    // a match file is kept as fixtures that Matchdash's suites open and save: each fixture is
    // exactly what the editor inserts into "matches:" and a line break.
    void insertedFixtures_data()
    {
        QTest::addColumn<QString>("how"); // "insert", "add" or "template"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name"); // of the template
        QTest::addColumn<QString>("fixture");
        for (int i = 0; i < 10; ++i) {
            QTest::newRow(qPrintable(QStringLiteral("insert ") + Captions[i]))
                << "insert" << i << QString() << QStringLiteral("skeleton_insert_%1.yml").arg(QLatin1String(ItemNames[i]));
            QTest::newRow(qPrintable(QStringLiteral("add ") + Captions[i]))
                << "add" << i << QString() << QStringLiteral("skeleton_add_%1.yml").arg(QLatin1String(ItemNames[i]));
        }
        for (const Templates::TCodeTemplate &t : Templates::CodeTemplates())
            QTest::newRow(qPrintable(QStringLiteral("template ") + t.Name))
                << "template" << -1 << t.Name << QStringLiteral("template_%1.yml").arg(t.Name);
    }
    void insertedFixtures()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, fixture);
        TfEdit *f = openFile(QStringLiteral("matches:\n"));
        QVERIFY(f);
        f->Memo1->setCaret(1, 0);
        if (how == QLatin1String("insert")) {
            win->iIns[kind]->trigger();
        } else if (how == QLatin1String("add")) {
            win->iAdd[kind]->trigger();
        } else {
            QTest::keyClick(win.get(), Qt::Key_J, Qt::ControlModifier);
            QVERIFY(win->ecTempl->isVisible());
            QTest::keyClicks(win->ecTempl, name);
            QTest::keyClick(win->ecTempl, Qt::Key_Return);
        }
        QByteArray text = f->Memo1->text().toUtf8();
        if (!text.endsWith('\n'))
            text += '\n';
        QFile file(QStringLiteral(MS_FIXTURES_DIR "/inserted/") + fixture);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fixture));
        QCOMPARE(text, file.readAll());
    }

    // A double click on a row inserts its template once and closes the list; so does a double
    // click on a row the filter left.
    void templateDoubleClick_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("skeletonIndex");
        QTest::newRow("first row") << QString() << 0 << 0;
        QTest::newRow("third row") << QString() << 2 << 2;
        QTest::newRow("filtered") << QStringLiteral("b") << 0 << 1;
    }
    void templateDoubleClick()
    {
        QFETCH(QString, filter);
        QFETCH(int, row);
        QFETCH(int, skeletonIndex);
        TfEdit *f = openFile(QStringLiteral("matches:\r\n"));
        QVERIFY(f);
        f->Memo1->setCaret(1, 0);
        QTest::keyClick(win.get(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(win->ecTempl->isVisible());
        if (!filter.isEmpty())
            QTest::keyClicks(win->ecTempl, filter);
        QListWidget *list = win->ecTempl->List();
        const QRect rect = list->visualItemRect(list->item(row));
        QVERIFY(rect.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
        QVERIFY(!win->ecTempl->isVisible());
        QCOMPARE(f->Memo1->text(),
                 QStringLiteral("matches:\r\n") + (skeleton(skeletonIndex, false) << QString()).join(EOL));
    }

    // Every template, then a match of the builder pasted after it, in an empty file and at an
    // indented caret: no blanks are left on the caret's line and the file passes the YAML check.
    void templateThenBuilderMatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
            QTest::addRow("%s, empty file", name) << name << QString() << 0 << 0;
            QTest::addRow("%s, indented caret", name) << name << QStringLiteral("matches:\r\n    \r\n") << 1 << 4;
        }
    }
    void templateThenBuilderMatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        TfEdit *f = openFile(text);
        QVERIFY(f);
        f->Memo1->setCaret(line, column);
        QTest::keyClick(win.get(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(win->ecTempl->isVisible());
        QTest::keyClicks(win->ecTempl, name);
        QTest::keyClick(win->ecTempl, Qt::Key_Return);
        QVERIFY(!win->ecTempl->isVisible());
        QCOMPARE(caretLineText(f->Memo1).trimmed(), QString());
        int caretLine = -1, caretColumn = -1;
        f->Memo1->getCursorPosition(&caretLine, &caretColumn);
        QCOMPARE(caretColumn, 0);
        win->TBtnBuild->click();
        QVERIFY(fBuilder);
        fBuilder->EditTrig->setText(QStringLiteral(":next"));
        fBuilder->EditRepl->setText(QStringLiteral("Next match"));
        fBuilder->BtnCopy->click();
        fBuilder->close();
        f->Memo1->setFocus();
        f->Memo1->paste();
        const QString all = f->Memo1->text();
        const QString path = env->work(QStringLiteral("checked.yml"));
        EditorTestEnv::writeFile(path, all.toUtf8());
        TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
        YmlChkFiles({path}, errors);
        QVERIFY2(errors.IsEmpty(), qPrintable(errors.Text() + "\n" + all));
        auto doc = TYamlDocument::LoadFromText(all);
        const TYamlNode *items = text.isEmpty() ? doc->Root() : doc->Root()->Value("matches");
        QVERIFY(items && items->IsSequence());
        QCOMPARE(items->Count(), 2);
        QCOMPARE(items->Item(1)->Value("trigger")->Text(), QStringLiteral(":next"));
    }

    // Picking with the arrow keys: the second row is b.
    void templateByArrowKeys()
    {
        TfEdit *f = openFile(QStringLiteral("matches:\r\n"));
        QVERIFY(f);
        f->Memo1->setCaret(1, 0);
        win->NewMatch->trigger();
        QTest::keyClick(win->ecTempl, Qt::Key_Down);
        QCOMPARE(win->ecTempl->CurrentName(), QStringLiteral("b"));
        QTest::keyClick(win->ecTempl, Qt::Key_Return);
        QVERIFY(f->Memo1->text().contains(QStringLiteral("      - name: 'clipb'\r\n")));
    }
};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
