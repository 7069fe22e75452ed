// A save writes only what the user changed: variables of every kind with their parameters
// missing, null, empty or partial, booleans and nulls in every spelling, and every match that
// Matchsmith inserts (templates, new-match skeletons, builder kinds, cookbook samples), saved
// unchanged and with one field edited. Each written file is read by a strict standard loader
// (python3 with PyYAML): its data equals the source's but for the edit.
#include "CommaText.h"
#include "MdTestUtil.h"
#include "Metadata.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// An edit as the strict loader applies it to the source's data: the path of keys and indices
// to a value and its new value. Missing or null containers on the way are made.
struct TEdit
{
    QJsonArray path;
    QJsonValue value;
};
using TEdits = QList<TEdit>;

const char *const StrictCompare = R"PY(
import sys, json, yaml
def load(p):
    with open(p, encoding='utf-8-sig') as f:
        return yaml.safe_load(f)
want, got = load(sys.argv[1]), load(sys.argv[2])
for path, value in json.loads(sys.argv[3]):
    node = want
    for i, k in enumerate(path[:-1]):
        has = (isinstance(node, list) and k < len(node)) or (isinstance(node, dict) and k in node)
        child = node[k] if has else None
        if child is None:
            child = [] if isinstance(path[i + 1], int) else {}
            if isinstance(node, list) and k == len(node):
                node.append(child)
            else:
                node[k] = child
        node = child
    k = path[-1]
    if isinstance(node, list) and k == len(node):
        node.append(value)
    else:
        node[k] = value
if want != got:
    print('expected: ' + json.dumps(want, sort_keys=True, default=str))
    print('written:  ' + json.dumps(got, sort_keys=True, default=str))
    sys.exit(1)
)PY";

// Empty when the data of saved equals that of source with the edits applied; else both, as JSON.
QString dataDifference(const QString &source, const QString &saved, const TEdits &edits)
{
    QJsonArray list;
    for (const TEdit &e : edits)
        list.append(QJsonArray{e.path, e.value});
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(StrictCompare), source, saved,
                                        QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    if (!p.waitForFinished(60000))
        return QStringLiteral("the strict loader did not finish");
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

bool haveStrictLoader()
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import yaml")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The window on a private folder holding one listed file with these bytes; the source keeps a
// copy of them outside the folder.
struct TWindowOnText
{
    mdtest::Env env;
    std::unique_ptr<TfMain> w;
    QString path, source;
    explicit TWindowOnText(const QByteArray &bytes)
    {
        env.noAdvice();
        path = env.match(QStringLiteral("test.yml"));
        source = env.dir.filePath(QStringLiteral("source.yml"));
        mdtest::writeAll(path, bytes);
        mdtest::writeAll(source, bytes);
        metadata::WriteFiles({QStringLiteral("test.yml")}, env.match(metadata::FileName));
        w = std::make_unique<TfMain>();
        w->WriteSleep = [](int) {};
        w->show();
        mdtest::openFile(*w, QStringLiteral("test.yml"));
    }
    // The indices of the matches the tree shows, in tree order, each once.
    QList<int> matchIndices() const
    {
        QList<int> out;
        for (int i = 0; i < w->TVTgr->topLevelItemCount(); ++i) {
            const int index = w->TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            if (!out.contains(index))
                out << index;
        }
        return out;
    }
    // Shows the match of that index in the panel, as a click on its node does.
    bool selectMatch(int index)
    {
        for (int i = 0; i < w->TVTgr->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = w->TVTgr->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() == index) {
                w->TVTgr->setCurrentItem(item);
                return w->PgCtrlMtch->currentWidget() == w->TabEdit;
            }
        }
        return false;
    }
};

// ---- variables of every kind -------------------------------------------------------------

struct TKind
{
    const char *type;
    QStringList partial;     // some of its parameters
    QStringList emptyValues; // its parameters without values
    const char *ownField;    // the control of its own field ("" none the panel shows)
    QString ownText;         // what is typed there
    QJsonArray ownPath;      // the value it sets, below the variable
    QJsonValue ownValue;
};

QList<TKind> kinds()
{
    using A = QJsonArray;
    return {
        {"echo", {"echo: hi"}, {"echo: \"\""}, "EditParamsEcho", "new", A{"params", "echo"}, "new"},
        {"date", {"format: '%H:%M'"}, {"format:", "offset:", "locale: ''"}, "EditFmt", "%d", A{"params", "format"}, "%d"},
        {"shell", {"shell: bash"}, {"cmd:"}, "EditCmd", "echo new", A{"params", "cmd"}, "echo new"},
        {"script", {"args: [python]"}, {"args:"}, "EditLang", "python3", A{"params", "args", 0}, "python3"},
        {"choice", {"values: [a, b]"}, {"values:"}, "MemoChoice", "p\nq", A{"params", "values"}, A{"p", "q"}},
        {"random", {"choices: [x]"}, {"choices:"}, "MemoRnd", "p\nq", A{"params", "choices"}, A{"p", "q"}},
        {"clipboard", {"note: kept"}, {"note:"}, "EditClip", "clip2", A{"name"}, "clip2"},
        {"form", {"layout: 'Hi [[name]]'"}, {"layout:"}, "", QString(), A{}, QJsonValue()},
        {"match", {"trigger: ':other'"}, {"trigger:"}, "", QString(), A{}, QJsonValue()},
    };
}

const char *const ParamStates[] = {"missing", "null", "{}", "partial", "empty values"};

QByteArray varMatchFile(const TKind &kind, const QString &state, bool two)
{
    const bool output = qstrcmp(kind.type, "shell") == 0 || qstrcmp(kind.type, "script") == 0;
    QStringList lines{"matches:", "  - trigger: ':other'", "    replace: untouched", "  - trigger: ':t'",
                      output ? "    replace: '{{output}}'" : "    replace: 'x {{v1}}'", "    vars:",
                      "      - name: v1", QStringLiteral("        type: %1").arg(QLatin1String(kind.type))};
    if (state == QLatin1String("null"))
        lines << "        params:";
    else if (state == QLatin1String("{}"))
        lines << "        params: {}";
    else if (state != QLatin1String("missing")) {
        lines << "        params:";
        for (const QString &p : state == QLatin1String("partial") ? kind.partial : kind.emptyValues)
            lines << QStringLiteral("          ") + p;
    }
    if (two) {
        // a second variable after it, of a kind the panel shows too
        if (qstrcmp(kind.type, "echo") == 0)
            lines << "      - name: second" << "        type: date" << "        params:" << "          format: '%Y'";
        else
            lines << "      - name: second" << "        type: echo" << "        params:" << "          echo: two";
    }
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// ---- booleans and nulls ------------------------------------------------------------------

const char *const Spellings[] = {"true", "True", "TRUE", "yes", "on", "~", "null", "Null", "NULL", "", "false", "FALSE", "No", "OFF"};

QByteArray spellingFile(const QString &s)
{
    QStringList lines{"matches:"};
    for (const char *trigger : {"':a'", "':b'"}) {
        lines << QStringLiteral("  - trigger: %1").arg(QLatin1String(trigger));
        for (const char *key : {"replace", "label", "word", "propagate_case", "force_mode", "left_word"})
            lines << QStringLiteral("    %1: %2").arg(QLatin1String(key), s).trimmed().prepend(QStringLiteral("    "));
        lines << "    vars:" << "      - name: v" << "        type: echo" << "        params:"
              << QStringLiteral("          echo: %1").arg(s);
    }
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// ---- what Matchsmith inserts ---------------------------------------------------------------

QStringList insertedFiles()
{
    QStringList out;
    for (const QString &folder : {QStringLiteral(MS_FIXTURES_DIR "/inserted"), QStringLiteral(MS_FIXTURES_DIR "/../../resources/cookbook")}) {
        QDirIterator it(folder, {QStringLiteral("*.yml")}, QDir::Files);
        while (it.hasNext())
            out << it.next();
    }
    out.sort();
    return out;
}

} // namespace

class TstSaveKeeps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!haveStrictLoader())
            QFAIL("python3 with yaml is needed to read the written files (scripts/setup installs python3-yaml)");
        QVERIFY(!insertedFiles().isEmpty());
    }

    // Every variable kind with its parameters in each form, alone or before a second variable,
    // in a match saved unchanged, with its trigger edited, or with the variable's own field
    // edited: nothing but the edit changes in the file's data.
    void variablesKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("control"); // "" saved unchanged
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QJsonArray>("path"); // of the edit's value
        QTest::addColumn<QJsonValue>("value");
        for (const TKind &kind : kinds()) {
            for (const char *state : ParamStates) {
                for (const bool two : {false, true}) {
                    const QByteArray text = varMatchFile(kind, QLatin1String(state), two);
                    const QString row = QStringLiteral("%1, params %2, %3").arg(QLatin1String(kind.type), QLatin1String(state), two ? QStringLiteral("two vars") : QStringLiteral("one var"));
                    QTest::newRow(qPrintable(row + QStringLiteral(", unchanged"))) << text << QString() << QString() << QJsonArray() << QJsonValue();
                    QTest::newRow(qPrintable(row + QStringLiteral(", trigger edited")))
                        << text << QStringLiteral("EditTgr") << QStringLiteral(":t2") << QJsonArray{"matches", 1, "trigger"} << QJsonValue(":t2");
                    if (!*kind.ownField)
                        continue;
                    QJsonArray path{"matches", 1, "vars", 0};
                    for (const QJsonValue &k : kind.ownPath)
                        path.append(k);
                    QTest::newRow(qPrintable(row + QStringLiteral(", own field edited")))
                        << text << QString::fromLatin1(kind.ownField) << kind.ownText << path << kind.ownValue;
                }
            }
        }
    }
    void variablesKept()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QJsonArray, path);
        QFETCH(QJsonValue, value);
        TWindowOnText f(text);
        QVERIFY(f.selectMatch(1));
        TEdits edits;
        if (!control.isEmpty()) {
            QWidget *c = f.w->findChild<QWidget *>(control);
            QVERIFY2(c, qPrintable(control));
            if (auto *e = qobject_cast<QLineEdit *>(c))
                e->setText(typed);
            else if (auto *m = qobject_cast<QPlainTextEdit *>(c))
                m->setPlainText(typed);
            else
                QFAIL("no field");
            edits << TEdit{path, value};
        }
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QVERIFY(!f.w->FMtchNotSaved);
        const QString difference = dataDifference(f.source, f.path, edits);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Booleans and nulls in every spelling, in the match saved (unchanged, or with another field
    // edited) and in the match nobody touched, keep their kind.
    void spellingsKept_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        for (const char *s : Spellings) {
            const QString name = *s ? QString::fromLatin1(s) : QStringLiteral("empty");
            QTest::newRow(qPrintable(name + QStringLiteral(", first match unchanged"))) << QString::fromLatin1(s) << 0 << QString() << QString();
            QTest::newRow(qPrintable(name + QStringLiteral(", second match unchanged"))) << QString::fromLatin1(s) << 1 << QString() << QString();
            QTest::newRow(qPrintable(name + QStringLiteral(", trigger edited"))) << QString::fromLatin1(s) << 0 << QStringLiteral("EditTgr") << QStringLiteral("trigger");
            QTest::newRow(qPrintable(name + QStringLiteral(", label edited"))) << QString::fromLatin1(s) << 1 << QStringLiteral("EditLbl") << QStringLiteral("label");
            QTest::newRow(qPrintable(name + QStringLiteral(", echo edited"))) << QString::fromLatin1(s) << 0 << QStringLiteral("EditParamsEcho") << QString();
        }
    }
    void spellingsKept()
    {
        QFETCH(QString, spelling);
        QFETCH(int, match);
        QFETCH(QString, control);
        QFETCH(QString, key);
        TWindowOnText f(spellingFile(spelling));
        QVERIFY(f.selectMatch(match));
        TEdits edits;
        if (!control.isEmpty()) {
            auto *e = f.w->findChild<QLineEdit *>(control);
            QVERIFY2(e, qPrintable(control));
            e->setText(QStringLiteral("edited"));
            const QJsonArray path = key.isEmpty() ? QJsonArray{"matches", match, "vars", 0, "params", "echo"}
                                                  : QJsonArray{"matches", match, key};
            edits << TEdit{path, QStringLiteral("edited")};
        }
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        const QString difference = dataDifference(f.source, f.path, edits);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Every match Matchsmith inserts (its templates, the new-match skeletons, the builder's kinds,
    // the cookbook samples), opened in Matchdash and saved match by match: unchanged, then each
    // with its trigger edited. A match whose trigger is still empty is refused as it stands,
    // writing nothing.
    void insertedKept_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("edit");
        for (const QString &file : insertedFiles()) {
            const QString name = QFileInfo(file).fileName();
            QTest::newRow(qPrintable(name + QStringLiteral(", unchanged"))) << file << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", trigger edited"))) << file << true;
        }
    }
    void insertedKept()
    {
        QFETCH(QString, file);
        QFETCH(bool, edit);
        TWindowOnText f(mdtest::readAll(file));
        const QList<int> indices = f.matchIndices();
        QVERIFY(!indices.isEmpty());
        TEdits edits;
        for (const int index : indices) {
            QVERIFY(f.selectMatch(index));
            const QString key = f.w->LblTgr->text();
            if (edit) {
                const QString trigger = QStringLiteral(":edited%1").arg(index);
                if (key == QLatin1String("triggers")) {
                    f.w->EditTgr->setText(commatext::Join({trigger}));
                    edits << TEdit{QJsonArray{"matches", index, key}, QJsonArray{trigger}};
                } else {
                    f.w->EditTgr->setText(trigger);
                    edits << TEdit{QJsonArray{"matches", index, key}, trigger};
                }
            }
            if (!edit && f.w->EditTgr->text().trimmed().isEmpty()) {
                const QByteArray before = mdtest::readAll(f.path);
                Dialogs::DialogScript script;
                script.answer(Dialogs::Answer::OK);
                QVERIFY(!f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
                QCOMPARE(script.questions().size(), 1);
                QCOMPARE(script.questions().first().text, QStringLiteral("The match has no trigger - the match is not saved"));
                QCOMPARE(mdtest::readAll(f.path), before);
                continue;
            }
            QVERIFY2(f.w->BBMtch3SaveClickToNode(nullptr, 0, false), qPrintable(QString::number(index)));
        }
        const QString difference = dataDifference(f.source, f.path, edits);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_MAIN(TstSaveKeeps)
#include "tst_savekeeps.moc"
