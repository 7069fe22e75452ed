// The Triggers page of the main window: the tree follows the active tab, its placeholders, the
// search box, sorting from its pop-up, caret and click, and the item colours of the theme.
#include "EditorTestEnv.h"
#include "../common/TestLocale.h"

#include "../common/ShapeCases.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "YamlNode.h"
#include "fEdit.h"

#include <QAction>
#include <QFile>
#include <QDirIterator>
#include <QRegularExpression>

#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

const QString NoYml = QStringLiteral("Open a YML file to see triggers");
const QString NoTriggers = QStringLiteral("No triggers in current file");

// The tree fills once it is needed: the helpers read it as it is shown.
QStringList nodes(const TfMain *w)
{
    w->TVFile->ensureFilled();
    QStringList out;
    for (int i = 0; i < w->TVFile->topLevelItemCount(); ++i)
        out << w->TVFile->topLevelItem(i)->text(0);
    return out;
}

QString selectedNode(const TfMain *w)
{
    w->TVFile->ensureFilled();
    const auto sel = w->TVFile->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text(0);
}

// Whether a right click on the tree opens its pop-up menu (closed again at once).
bool offersPopup(TfMain *w)
{
    emit w->TVFile->customContextMenuRequested(QPoint(5, 5));
    const bool shown = w->PopTV->isVisible();
    w->PopTV->hide();
    return shown;
}

const char *const Matches = "matches:\n"
                            "  - trigger: \":zeta\"\n"
                            "    replace: last letter\n"
                            "  - trigger: \":alpha\"\n"
                            "    replace: first letter\n"
                            "  - regex: \"(?P<n>\\\\d+)EUR\"\n"
                            "    replace: \"{{n}} euro\"\n"
                            "  - triggers: [\":mid\", \":MIDDLE\"]\n"
                            "    replace: middle\n";


// A node as the tree shows it: its text and the 0-based line a click goes to.
struct ShownNode
{
    QString text;
    int line = 0;
    bool operator==(const ShownNode &o) const { return text == o.text && line == o.line; }
};
QList<ShownNode> shownNodes(const TfMain *w)
{
    w->TVFile->ensureFilled();
    QList<ShownNode> out;
    for (int i = 0; i < w->TVFile->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = w->TVFile->topLevelItem(i);
        out.append({item->text(0), SyntaxTreeView::nodeLine(item)});
    }
    return out;
}
QString describe(const QList<ShownNode> &nodes)
{
    QStringList out;
    for (const ShownNode &n : nodes)
        out << QString::number(n.line) + QLatin1Char(' ') + n.text;
    return out.join(QLatin1Char('\n'));
}

// A generated match file: every order of a match's keys, for one kind of trigger in one style
// of item, each item with values whose lines look like "- triggers:" lines, and the nodes the
// tree must show for it (the trigger key's line, from the item's content on its first line).
struct GeneratedFile
{
    QByteArray bytes;
    QList<ShownNode> nodes;
};

// The values whose lines begin like matches: a block scalar, a folded one, a form's text, a
// nested list, quoted texts over several lines. Their later lines go below the value's key,
// those of a quoted text as written (from column 0).
struct NestedValue
{
    QStringList lines;
    bool asWritten = false;
};
const QList<NestedValue> NestedValues = {
    {{"replace: |", "  - triggers: [\":in-literal\"]", "  - trigger: \":in-literal\"", "", "  end"}},
    {{"replace: >-", "  - regex: in-folded", "    - trigger: deeper"}},
    {{"form: |", "  Hi [[name]]", "  - triggers: [\":in-form\"]", "form_fields:", "  name:", "    type: text"}},
    {{"vars:", "  - name: v", "    type: match", "    params:", "      trigger: \":nested\"",
      "  - triggers: [\":in-vars\"]", "    replace: x"}},
    {{"replace: \"one line", "- trigger: \\\":in-double-quotes\\\"", "  - triggers: two\""}, true},
    {{"replace: 'it''s", "- regex: in-single-quotes'"}, true},
};

// kind: "trigger", "triggers" or "regex"; style: "block", "flow" (one line) or "flow lines"
// (an item over several lines); eol: the line end; atEnd: whether the last line has one.
GeneratedFile generateMatches(const QString &kind, const QString &style, const QString &eol, bool atEnd)
{
    GeneratedFile g;
    QStringList lines{QStringLiteral("# generated"), QStringLiteral("global_vars:"),
                      QStringLiteral("  - trigger: \":in-global-vars\""), QStringLiteral("matches:")};
    const bool block = style == QLatin1String("block");
    const auto trigger = [&](int n) -> QStringList {
        const QString t = QString::number(n);
        if (kind == QLatin1String("trigger"))
            return {"trigger: \":t" + t + "\""};
        if (kind == QLatin1String("regex"))
            return {"regex: \"r" + t + "(\\\\d)\""};
        if (block)
            return {QStringLiteral("triggers:"), "  - \":t" + t + "\"", "  - \":u" + t + "\""};
        return {"triggers: [\":t" + t + "\", \":u" + t + "\"]"};
    };
    int n = 0;
    if (block) {
        // Every order of the trigger, a label, a flag and one nested value; dashes at column 2.
        for (const NestedValue &nested : NestedValues) {
            QList<int> order{0, 1, 2, 3};
            do {
                bool first = true;
                for (int e : order) {
                    const NestedValue entry = e == 0   ? NestedValue{trigger(n)}
                                              : e == 1 ? NestedValue{{"label: \"- trigger: label " + QString::number(n) + "\""}}
                                              : e == 2 ? NestedValue{{QStringLiteral("word: true")}}
                                                       : nested;
                    if (e == 0) // a block list shows its items after the key
                        g.nodes.append({kind == QLatin1String("triggers")
                                            ? "triggers: [\":t" + QString::number(n) + "\", \":u" + QString::number(n) + "\"]"
                                            : entry.lines.first(),
                                        int(lines.size())});
                    lines << (first ? QStringLiteral("  - ") : QStringLiteral("    ")) + entry.lines.first();
                    first = false;
                    for (qsizetype k = 1; k < entry.lines.size(); ++k) {
                        const QString &l = entry.lines.at(k);
                        lines << (l.isEmpty() || entry.asWritten ? l : QStringLiteral("    ") + l);
                    }
                }
                ++n;
            } while (std::next_permutation(order.begin(), order.end()));
        }
    } else {
        // Every order of the trigger, a label and a replace, whose texts hold "- trigger:".
        QList<int> order{0, 1, 2};
        do {
            QStringList entries;
            for (int e : order)
                entries << (e == 0   ? trigger(n).first()
                            : e == 1 ? QStringLiteral("label: \"- trigger: in a label\"")
                                     : QStringLiteral("replace: '- triggers: [x]'"));
            if (style == QLatin1String("flow")) {
                const QString item = "{ " + entries.join(QStringLiteral(", ")) + " }";
                g.nodes.append({item, int(lines.size())});
                lines << "  - " + item;
            } else {
                lines << QStringLiteral("  - {");
                for (qsizetype k = 0; k < entries.size(); ++k) {
                    const QString text = entries.at(k) + (k + 1 < entries.size() ? QStringLiteral(",") : QString());
                    if (order.at(k) == 0)
                        g.nodes.append({text, int(lines.size())});
                    lines << "      " + text;
                }
                lines << QStringLiteral("    }");
            }
            ++n;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    // An item without a trigger, and a root key after the list.
    lines << QStringLiteral("  - replace: no trigger") << QStringLiteral("    label: \"- trigger: none\"")
          << QStringLiteral("imports:") << QStringLiteral("  - \"- trigger.yml\"");
    g.bytes = (lines.join(eol) + (atEnd ? eol : QString())).toUtf8();
    return g;
}

// A line's text from `from` without a comment at its end (a quoted scalar at `from` is passed
// over first: a "#" inside it is no comment), trimmed.
QString withoutComment(const QString &line, qsizetype from)
{
    qsizetype i = from;
    if (from < line.size() && (line.at(from) == QLatin1Char('"') || line.at(from) == QLatin1Char('\''))) {
        const QChar q = line.at(from);
        for (i = from + 1; i < line.size(); ++i) {
            if (q == QLatin1Char('"') && line.at(i) == QLatin1Char('\\')) {
                ++i;
            } else if (line.at(i) == q) {
                if (q == QLatin1Char('\'') && i + 1 < line.size() && line.at(i + 1) == q) {
                    ++i;
                    continue;
                }
                break;
            }
        }
    }
    for (; i < line.size(); ++i)
        if (i > from && line.at(i) == QLatin1Char('#') && line.at(i - 1).isSpace())
            break;
    return line.mid(from, i - from).trimmed();
}

// Where a flow mapping of count keys that starts at (line, col) of lines ends, as YAML reads it:
// the shortest text from its start to a "}" that loads as such a mapping. {line, column after
// the "}"}, or {-1, -1}.
std::pair<int, qsizetype> flowMappingEnd(const QStringList &lines, int line, qsizetype col, int count)
{
    QString text;
    for (int l = line; l < lines.size(); ++l) {
        const QString &s = lines.at(l);
        for (qsizetype c = l == line ? col : 0; c < s.size(); ++c) {
            if (s.at(c) != QLatin1Char('}'))
                continue;
            try {
                const auto doc = TYamlDocument::LoadFromText(text + s.mid(l == line ? col : 0, c + 1 - (l == line ? col : 0)));
                if (doc->Root() && doc->Root()->IsMapping() && doc->Root()->Count() == count)
                    return {l, c + 1};
            } catch (const EYamlError &) {
            }
        }
        text += s.mid(l == line ? col : 0) + QLatin1Char('\n');
    }
    return {-1, -1};
}

// The nodes a match file must show by the YAML parser's reading of it: one per item of the root
// `matches` list with a trigger key, at that key's line. Its text: that line's from the item's
// content on the item's first line (else from its first character), to the end of a flow item
// that ends on it (else to the line's end); a trigger key whose value starts on a later line
// shows the key and, after it, a block list's items as "[a, b]" or another value's first line.
QList<ShownNode> parsedNodes(const QByteArray &bytes)
{
    QList<ShownNode> out;
    const auto doc = TYamlDocument::LoadFromBytes(bytes);
    const TYamlNode *root = doc->Root();
    const TYamlNode *matches = root && root->IsMapping() ? root->Value("matches") : nullptr;
    if (!matches || !matches->IsSequence())
        return out;
    const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < matches->Count(); ++i) {
        const TYamlNode *m = matches->Item(i);
        if (!m->IsMapping())
            continue;
        for (int k = 0; k < m->Count(); ++k) {
            const QString key = m->Key(k)->Text().toLower();
            if (key != QLatin1String("trigger") && key != QLatin1String("triggers") && key != QLatin1String("regex"))
                continue;
            const int line = m->Key(k)->Line() - 1;
            const QString &s = lines.at(line);
            qsizetype start = 0;
            while (start < s.size() && s.at(start).isSpace())
                ++start;
            if (line == m->Line() - 1)
                start = m->Column() - 1;
            qsizetype end = s.size();
            if (m->MappingStyle() == TYamlCollectionStyle::Flow) {
                const auto [endLine, endCol] = flowMappingEnd(lines, m->Line() - 1, m->Column() - 1, m->Count());
                if (endLine == line)
                    end = endCol;
            }
            QString text = s.mid(start, end - start).trimmed();
            const TYamlNode *v = m->ValueAt(k);
            const bool empty = v->Kind() == TYamlNodeKind::Scalar && v->Text().isEmpty() &&
                               v->ScalarStyle() == TYamlScalarStyle::Plain;
            if (m->MappingStyle() != TYamlCollectionStyle::Flow && v->Line() - 1 > line && !empty) {
                text = withoutComment(s, start);
                if (v->IsSequence() && v->SequenceStyle() == TYamlCollectionStyle::Block) {
                    QStringList items;
                    for (int j = 0; j < v->Count(); ++j)
                        items << SyntaxTreeView::flowItemText(
                            withoutComment(lines.at(v->Item(j)->Line() - 1), v->Item(j)->Column() - 1));
                    text += QStringLiteral(" [") + items.join(QStringLiteral(", ")) + QLatin1Char(']');
                } else {
                    text += QLatin1Char(' ') + withoutComment(lines.at(v->Line() - 1), v->Column() - 1);
                }
            }
            out.append({text, line});
            break;
        }
    }
    return out;
}
} // namespace

class TestTriggerTree : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    std::unique_ptr<TfMain> shownWindow()
    {
        auto w = env->window();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    TfEdit *open(TfMain *w, const QString &name)
    {
        TfEdit *f = w->OpenFile(env->work(name));
        w->PgCtrlFile->setCurrentIndex(1);
        return f;
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        EditorTestEnv::writeFile(env->work(QStringLiteral("m.yml")), Matches);
        EditorTestEnv::writeFile(env->work(QStringLiteral("empty.yml")), "matches:\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("notes.md")), "- trigger: not yaml here\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("upper.YML")), Matches);
    }
    void cleanup() { env.reset(); }

    void placeholdersAndPopup()
    {
        auto w = shownWindow();
        QVERIFY(w);
        // No tab: the page shows the placeholder and offers no menu.
        w->PgCtrlFile->setCurrentIndex(1);
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        QVERIFY(!offersPopup(w.get()));

        open(w.get(), QStringLiteral("m.yml"));
        QCOMPARE(w->TriggerNodeCount(), 4);
        QVERIFY(offersPopup(w.get()));

        open(w.get(), QStringLiteral("empty.yml"));
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        QVERIFY(!offersPopup(w.get()));

        // Other kinds of file, and an extension in other case, are no YAML file for the tree.
        open(w.get(), QStringLiteral("notes.md"));
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        open(w.get(), QStringLiteral("upper.YML"));
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        QVERIFY(!offersPopup(w.get()));

        // A new untitled tab starts without a tree; closing every tab leaves the placeholder.
        w->actNewFileExecute();
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        {
            Dialogs::DialogScript script;
            w->actCloseAllExecute();
        }
        QCOMPARE(w->FrameCount(), 0);
        w->PgCtrlFile->setCurrentIndex(0);
        w->PgCtrlFile->setCurrentIndex(1);
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
    }

    void followsTheActiveTab()
    {
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *m = open(w.get(), QStringLiteral("m.yml"));
        TfEdit *e = open(w.get(), QStringLiteral("empty.yml"));
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        w->PgCtrlEdit->setCurrentIndex(w->PgCtrlEdit->indexOf(m));
        QCOMPARE(w->TVFile->memo(), m->Memo1);
        QCOMPARE(nodes(w.get()).first(), QStringLiteral("trigger: \":zeta\""));

        // Typing a match into the bound memo brings it into the tree.
        m->Memo1->setCaret(m->Memo1->lines() - 1, 0);
        m->Memo1->insert(QStringLiteral("  - trigger: \":typed\"\n    replace: t\n"));
        QTRY_COMPARE(w->TriggerNodeCount(), 5);
        QVERIFY(nodes(w.get()).contains(QStringLiteral("trigger: \":typed\"")));

        // Closing the active tab binds the tree to the tab that becomes active.
        w->PgCtrlEdit->setCurrentIndex(w->PgCtrlEdit->indexOf(e));
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        {
            Dialogs::DialogScript script; // empty.yml is unchanged: no question
            QVERIFY(w->CloseOneFrame(e));
            QVERIFY(script.questions().isEmpty());
        }
        QCOMPARE(w->AFrame(), m);
        QCOMPARE(w->TVFile->memo(), m->Memo1);
        QCOMPARE(w->TriggerNodeCount(), 5);
    }

    // Opened while another page shows, the tree reads nothing until its page shows; opened on
    // the page, it fills after the text is shown and nothing runs after that. A tab closed
    // before its tree was read leaves nothing to run.
    void fillsWhenItsPageShows()
    {
        auto w = shownWindow();
        QVERIFY(w);
        QSignalSpy refilled(w->TVFile, &SyntaxTreeView::refilled);
        w->PgCtrlFile->setCurrentIndex(0);
        TfEdit *m = w->OpenFile(env->work(QStringLiteral("m.yml")));
        QVERIFY(m);
        refilled.clear();
        QTest::qWait(400); // longer than the refill delay after a text change
        QCOMPARE(refilled.count(), 0);
        QVERIFY(w->TVFile->refillPending());
        w->PgCtrlFile->setCurrentIndex(1);
        QVERIFY(!w->TVFile->refillPending());
        QCOMPARE(w->TVFile->topLevelItemCount(), 4);
        QCOMPARE(w->TVFile->topLevelItem(0)->text(0), QStringLiteral("trigger: \":zeta\""));

        refilled.clear();
        TfEdit *again = w->OpenFile(env->work(QStringLiteral("upper.YML")));
        QVERIFY(again);
        w->OpenFile(env->work(QStringLiteral("empty.yml")));
        QVERIFY(w->TVFile->refillPending());
        QTRY_VERIFY(!w->TVFile->refillPending());
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        const int fills = refilled.count();
        QTest::qWait(400);
        QCOMPARE(refilled.count(), fills);

        w->PgCtrlFile->setCurrentIndex(0);
        w->PgCtrlEdit->setCurrentIndex(w->PgCtrlEdit->indexOf(m));
        QVERIFY(w->TVFile->refillPending());
        {
            Dialogs::DialogScript script;
            w->actCloseAllExecute();
        }
        QCOMPARE(w->FrameCount(), 0);
        QVERIFY(!w->TVFile->refillPending());
        w->PgCtrlFile->setCurrentIndex(1);
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
    }

    void caretAndClick()
    {
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = open(w.get(), QStringLiteral("m.yml"));
        f->Memo1->setCaret(6, 2); // inside the regex match
        QCOMPARE(selectedNode(w.get()), QStringLiteral("regex: \"(?P<n>\\\\d+)EUR\""));
        f->Memo1->setCaret(2, 0);
        QCOMPARE(selectedNode(w.get()), QStringLiteral("trigger: \":zeta\""));

        QTreeWidgetItem *alpha = w->TVFile->topLevelItem(1);
        QTest::mouseClick(w->TVFile->viewport(), Qt::LeftButton, {}, w->TVFile->visualItemRect(alpha).center());
        QCOMPARE(f->Memo1->caretLine(), 3);
        QCOMPARE(f->Memo1->caretColumn(), 0);
    }

    // The box searches every node's text from its ninth character on, ignoring case.
    void searchBox_data()
    {
        QTest::addColumn<QString>("locale"); // as in LANG; empty: the test's own
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("selected"); // empty: nothing selected
        QTest::newRow("lower finds upper") << "" << "middle" << "triggers: [\":mid\", \":MIDDLE\"]";
        QTest::newRow("first match in tree order") << "" << "\":" << "trigger: \":zeta\"";
        QTest::newRow("blanks around ignored") << "" << "  ALPHA " << "trigger: \":alpha\"";
        QTest::newRow("the first eight characters are skipped") << "" << "trigger" << "";
        QTest::newRow("regex node") << "" << "eur" << "regex: \"(?P<n>\\\\d+)EUR\"";
        QTest::newRow("not there") << "" << "omega" << "";
        QTest::newRow("empty") << "" << "" << "";
        // Case is ignored by the same folding under every locale: tr_TR's lower case of "I" is
        // the dotless "ı", which is no "i".
        QTest::newRow("tr_TR: lower i finds upper I") << "tr_TR.UTF-8" << "middle" << "triggers: [\":mid\", \":MIDDLE\"]";
        QTest::newRow("tr_TR: upper I finds lower i") << "tr_TR.UTF-8" << "MID" << "triggers: [\":mid\", \":MIDDLE\"]";
        QTest::newRow("tr_TR: dotless i is another letter") << "tr_TR.UTF-8" << "m\u0131ddle" << "";
        QTest::newRow("de_DE: lower finds upper") << "de_DE.UTF-8" << "middle" << "triggers: [\":mid\", \":MIDDLE\"]";
    }
    void searchBox()
    {
        QFETCH(QString, locale);
        QFETCH(QString, search);
        QFETCH(QString, selected);
        const testlocale::Scoped inLocale(locale);
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = open(w.get(), QStringLiteral("m.yml"));
        f->Memo1->setCaret(0, 0); // no node selected by the caret
        w->activateWindow();
        w->EditTVFind->setFocus();
        // typed as keys, letters beyond Latin-1 too
        for (QChar c : search)
            QTest::sendKeyEvent(QTest::Click, w->EditTVFind, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(selectedNode(w.get()), selected);
        // The box keeps the focus and its text while the tree selects.
        QTRY_VERIFY(w->EditTVFind->hasFocus());
        QCOMPARE(w->EditTVFind->text(), search);
        QCOMPARE(w->EditTVFind->cursorPosition(), search.size());
    }

    void sortingFromThePopup()
    {
        auto w = shownWindow();
        QVERIFY(w);
        open(w.get(), QStringLiteral("m.yml"));
        const QStringList fileOrder = nodes(w.get());
        QVERIFY(w->iTVNone->isChecked());
        w->iTVText->trigger();
        QVERIFY(w->iTVText->isChecked());
        QVERIFY(!w->iTVNone->isChecked());
        QCOMPARE(nodes(w.get()), (QStringList{"regex: \"(?P<n>\\\\d+)EUR\"", "trigger: \":alpha\"",
                                              "trigger: \":zeta\"", "triggers: [\":mid\", \":MIDDLE\"]"}));
        w->iTVNone->trigger();
        QVERIFY(w->iTVNone->isChecked());
        QVERIFY(!w->iTVText->isChecked());
        QCOMPARE(nodes(w.get()), fileOrder);

        // A new tab's tree is unsorted again.
        w->iTVText->trigger();
        open(w.get(), QStringLiteral("empty.yml"));
        QVERIFY(w->iTVNone->isChecked());
        QVERIFY(!w->TVFile->sortedByName());
    }

    // One node for each item of the matches list that has a trigger key, whatever the order of
    // its keys, block and flow items alike; a line inside a value that begins like a match (a
    // block text, a form, a nested list, a quoted text) is no node.
    void everyKeyOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("eol");
        QTest::addColumn<bool>("atEnd");
        for (const char *kind : {"trigger", "triggers", "regex"})
            for (const char *style : {"block", "flow", "flow lines"})
                for (const auto &[end, eol, atEnd] : {std::tuple{"LF", "\n", true}, std::tuple{"CR LF", "\r\n", true},
                                                      std::tuple{"no line end", "\n", false}})
                    QTest::addRow("%s, %s, %s", kind, style, end) << kind << style << eol << atEnd;
    }
    void everyKeyOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, style);
        QFETCH(QString, eol);
        QFETCH(bool, atEnd);
        const GeneratedFile g = generateMatches(kind, style, eol, atEnd);
        // The file reads so as YAML.
        QCOMPARE(describe(parsedNodes(g.bytes)), describe(g.nodes));
        EditorTestEnv::writeFile(env->work(QStringLiteral("gen.yml")), g.bytes);
        auto w = shownWindow();
        QVERIFY(w);
        open(w.get(), QStringLiteral("gen.yml"));
        QCOMPARE(describe(shownNodes(w.get())), describe(g.nodes));
    }

    // A hand-written file: each of its matches once, at its trigger; the caret anywhere in a
    // match (from its dash on) selects the match's node, a click goes to the trigger's line.
    void handWrittenFile()
    {
        const QString name = QStringLiteral("keyorders.yml");
        QVERIFY(QFile::copy(QStringLiteral(MS_FIXTURES_DIR "/editor/triggertree/") + name, env->work(name)));
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = open(w.get(), name);
        const QList<ShownNode> want{{"trigger: \":first\"", 9},
                                    {"trigger: \":after-label\"", 17},
                                    {"regex: \"(?P<n>\\\\d+)kg\"", 21},
                                    {"triggers: [\":one\", \":two\"]", 31},
                                    {"trigger: \":form\"", 42},
                                    {"trigger: \":quoted\"", 49},
                                    {"{replace: \"- trigger: in a flow value\", trigger: \":flow\"}", 51},
                                    {"{ label: flow, triggers: [\":f1\", \":f2\"] }", 52},
                                    {"regex: \"flow(\\\\d)\"", 55},
                                    {"trigger: \":next-line\"", 63},
                                    {"trigger: \":last\"", 68}};
        QCOMPARE(describe(shownNodes(w.get())), describe(want));

        f->Memo1->setCaret(12, 4); // the dash of the label-first match
        QCOMPARE(selectedNode(w.get()), QStringLiteral("trigger: \":after-label\""));
        f->Memo1->setCaret(15, 8); // its block text's "- trigger:" line
        QCOMPARE(selectedNode(w.get()), QStringLiteral("trigger: \":after-label\""));
        f->Memo1->setCaret(28, 8); // the "- triggers:" item inside the vars
        QCOMPARE(selectedNode(w.get()), QStringLiteral("triggers: [\":one\", \":two\"]"));
        f->Memo1->setCaret(58, 0); // the match without a trigger belongs to none
        QCOMPARE(selectedNode(w.get()), QStringLiteral("regex: \"flow(\\\\d)\""));

        f->Memo1->setCaret(0, 0);
        QTreeWidgetItem *form = w->TVFile->topLevelItem(4);
        QTest::mouseClick(w->TVFile->viewport(), Qt::LeftButton, {}, w->TVFile->visualItemRect(form).center());
        QCOMPARE(f->Memo1->caretLine(), 42);
        QCOMPARE(f->Memo1->caretColumn(), 0);

        // Sorted by name, the nodes are the same.
        w->iTVText->trigger();
        QCOMPARE(shownNodes(w.get()).size(), want.size());
        f->Memo1->setCaret(36, 0); // inside the form's text
        QCOMPARE(selectedNode(w.get()), QStringLiteral("trigger: \":form\""));
    }

    // Every file of the hub sample shows one node per match with a trigger, as YAML reads it.
    void hubFiles()
    {
        auto w = shownWindow();
        QVERIFY(w);
        QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {"*.yml"}, QDir::Files,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<ShownNode> want = parsedNodes(file.readAll());
            TfEdit *f = w->OpenFile(path);
            QVERIFY(f);
            w->PgCtrlFile->setCurrentIndex(1);
            const QList<ShownNode> shown = shownNodes(w.get());
            if (want.isEmpty())
                QCOMPARE(shown.size(), 1); // the placeholder
            else
                QVERIFY2(shown == want, qPrintable(path));
            {
                Dialogs::DialogScript script;
                QVERIFY(w->CloseOneFrame(f));
            }
            ++files;
        }
        QVERIFY(files > 0);
    }

    // Generated files of every shape in which a plain scalar sits beside a quote mark or a "#":
    // the page shows every match, before and after the shaped one, as YAML reads the file. One
    // row per style; the file is opened, then each case of the row replaces the tab's text.
    void shapedFiles_data()
    {
        QTest::addColumn<QString>("style");
        QStringList styles;
        for (const shapecases::Case &c : shapecases::matchFiles()) {
            const QString style = c.name.startsWith(QLatin1String("key order/")) ? c.name.section(QLatin1Char('/'), 0, 1)
                                                                                : c.name.section(QLatin1Char('/'), 0, 0);
            if (!styles.contains(style))
                styles << style;
        }
        for (const QString &style : styles)
            QTest::newRow(qPrintable(style)) << style;
    }
    void shapedFiles()
    {
        QFETCH(QString, style);
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = nullptr;
        int cases = 0;
        for (const shapecases::Case &c : shapecases::matchFiles()) {
            if (!c.name.startsWith(style + QLatin1Char('/')))
                continue;
            // Every match of a generated file has a trigger: the nodes are all its matches.
            const auto doc = TYamlDocument::LoadFromBytes(c.text);
            const int matches = doc->Root()->Value("matches")->Count();
            const QList<ShownNode> want = parsedNodes(c.text);
            QVERIFY2(want.size() == matches && matches >= 4, qPrintable(c.name));
            if (!f) {
                EditorTestEnv::writeFile(env->work(QStringLiteral("shaped.yml")), c.text);
                f = open(w.get(), QStringLiteral("shaped.yml"));
                QVERIFY(f);
            } else {
                f->Memo1->setText(QString::fromUtf8(c.text));
            }
            const QList<ShownNode> shown = shownNodes(w.get());
            QVERIFY2(shown == want, qPrintable(c.name + QLatin1Char('\n') + describe(shown) + QStringLiteral("\n---\n") +
                                               describe(want)));
            QCOMPARE(w->TriggerNodeCount(), matches);
            if (cases == 0) {
                // The first case of the row once more with each other line end.
                for (const char *eol : {"\r\n", "\r"}) {
                    const QByteArray other = QByteArray(c.text).replace('\n', eol);
                    f->Memo1->setText(QString::fromUtf8(other));
                    QCOMPARE(describe(shownNodes(w.get())), describe(parsedNodes(other)));
                    QCOMPARE(parsedNodes(other).size(), matches);
                }
            }
            ++cases;
        }
        QVERIFY(cases > 0);
    }

    // While the user types an open quote or bracket, the nodes it cannot reach stay: every
    // match keeps its node at its line, and only the node of the typed line may read otherwise.
    void typingAnOpenQuote_data()
    {
        QTest::addColumn<QString>("text"); // "@": where the typing goes
        QTest::addColumn<QString>("typed");
        const QString block = QStringLiteral("matches:\n"
                                             "  - trigger: ':a'\n"
                                             "    replace: @ay\n"
                                             "  - trigger: \":b\"\n"
                                             "    replace: &bee\n"
                                             "    label: it's b\n"
                                             "  - triggers: [\":c\", \":cc\"]\n"
                                             "    replace: \"see\"\n"
                                             "  - {trigger: ':d', replace: %dee}\n"
                                             "  - trigger: \":e\"\n"
                                             "    replace: |\n"
                                             "      a block \"text\" it's\n"
                                             "  - triggers:\n"
                                             "      - \":f\"\n"
                                             "      - 'ff'\n"
                                             "    replace: eff\n");
        const auto at = [&](const QString &text, QChar marker) {
            QString t = text;
            for (const QChar m : {QLatin1Char('@'), QLatin1Char('&'), QLatin1Char('%')})
                if (m != marker)
                    t.remove(m);
            return t.replace(marker, QLatin1Char('@'));
        };
        for (const char *typed : {"\"", "'", "[", "{"}) {
            QTest::addRow("%s in the first match's value", typed) << at(block, QLatin1Char('@')) << typed;
            QTest::addRow("%s in a value before a quote mark inside a plain scalar", typed) << at(block, QLatin1Char('&'))
                                                                                         << typed;
            QTest::addRow("%s in a flow item", typed) << at(block, QLatin1Char('%')) << typed;
        }
        QTest::newRow("\" at a key") << QString(block).remove(QLatin1Char('@')).remove(QLatin1Char('%')).replace(
                                            QStringLiteral("    replace: &bee"), QStringLiteral("    @replace: bee"))
                                     << "\"";
        QTest::newRow("\" and text in a flow matches list over lines")
            << "matches: [\n  {trigger: ':a', replace: @ay},\n  {trigger: \":b\", replace: bee},\n"
               "  {triggers: [\":c\", \":cc\"], replace: \"see\"},\n  {trigger: ':d', replace: dee}\n]\n"
            << "\"typed";
        QTest::newRow("' in a root flow mapping over lines")
            << "{matches: [\n  {trigger: a, replace: @ay},\n  {trigger: 'b', replace: bee},\n  {trigger: \"c\"}\n]}\n"
            << "'";
        QTest::newRow("[ in a flow list") << "matches:\n  - triggers: [\":a\", @\":aa\"]\n  - trigger: \":b\"\n"
                                             "    replace: 'bee'\n  - {trigger: \":c\"}\n"
                                          << "[x, ";
    }
    void typingAnOpenQuote()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        QVERIFY(at >= 0);
        const QString before = QString(text).remove(at, 1);
        const int line = int(text.left(at).count(QLatin1Char('\n')));
        const int column = int(at - text.lastIndexOf(QLatin1Char('\n'), at) - 1);
        EditorTestEnv::writeFile(env->work(QStringLiteral("typing.yml")), before.toUtf8());
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = open(w.get(), QStringLiteral("typing.yml"));
        QVERIFY(f);
        const QList<ShownNode> was = shownNodes(w.get());
        QCOMPARE(was, parsedNodes(before.toUtf8()));
        f->Memo1->setFocus();
        f->Memo1->setCaret(line, column);
        QTest::keyClicks(f->Memo1, typed);
        QCOMPARE(f->Memo1->text(), QString(before).insert(at, typed));
        QList<ShownNode> want = was;
        const QList<ShownNode> shown = shownNodes(w.get());
        for (qsizetype i = 0; i < want.size() && i < shown.size(); ++i)
            if (want.at(i).line == line)
                want[i].text = shown.at(i).text;
        QCOMPARE(describe(shown), describe(want));
    }

    void itemColoursFollowTheTheme()
    {
        auto w = shownWindow();
        QVERIFY(w);
        for (int i = 0; i < 19; ++i) {
            w->iThemeClick(i);
            const auto want = w->SADYTag == 1 ? SyntaxTreeView::ItemPainter::Dark : SyntaxTreeView::ItemPainter::Lite;
            QCOMPARE(w->TVFile->itemPainter(), want);
            QCOMPARE(w->TVFile->palette().color(QPalette::Base).lightness() < 128, w->SADYTag == 1);
        }
    }
};

QTEST_MAIN(TestTriggerTree)
#include "tst_triggertree.moc"
