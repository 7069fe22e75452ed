// Anchors and aliases across the match commands: a save of one match writes the anchors and
// aliases of the others as they were, a value that the edited match held under its anchor stays
// the same in the other places, and delete, clone and sort leave no alias before its anchor. Over
// every hub file: one match saved, every comment line and every other match as they were.
#include "Clock.h"
#include "MdTestUtil.h"
#include "Metadata.h"
#include "VersionInfo.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <functional>

using namespace Orvane::YAML;

namespace {

const QDateTime FixedNow(QDate(2026, 3, 4), QTime(5, 6, 7));

QByteArray header()
{
    return "# Saved with Matchdash version " + VersionInfo::self().productVersion().toUtf8()
        + "\n# Saved at 2026-03-04 05:06:07\n---\n";
}

// A whole value tree as text, aliases followed, mapping keys sorted.
QString dump(const IYAMLValuePtr &v)
{
    if (!v || v->IsNull())
        return QStringLiteral("~");
    if (v->IsScalar())
        return QStringLiteral("'%1'").arg(QString::fromStdString(v->AsString()));
    QStringList parts;
    if (v->IsMapping()) {
        const IYAMLMappingPtr m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            parts << QString::fromStdString(m->GetKey(i)) + QLatin1Char(':') + dump(m->GetValue(m->GetKey(i)));
        parts.sort();
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    const IYAMLSequencePtr s = v->IsSet() ? IYAMLSequencePtr(v->AsSet()) : v->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i)
        parts << dump(s->GetItem(i));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QStringList matchDumps(const IYAMLDocumentPtr &doc)
{
    QStringList out;
    const IYAMLSequencePtr matches = doc->GetRoot()->GetValue("matches")->AsSequence();
    for (int i = 0; i < matches->GetCount(); ++i)
        out << dump(matches->GetItem(i));
    return out;
}

IYAMLDocumentPtr load(const QString &path)
{
    return LoadYAMLFile(QFile::encodeName(path).toStdString());
}

// The window on a private folder holding one file of the given bytes.
struct TWindowOnText
{
    mdtest::Env env;
    std::unique_ptr<TfMain> w;
    QString path;
    explicit TWindowOnText(const QByteArray &bytes, const QString &as = QStringLiteral("test.yml"))
    {
        env.noAdvice();
        path = env.match(as);
        mdtest::writeAll(path, bytes);
        metadata::WriteFiles({as}, env.match(metadata::FileName));
        w = std::make_unique<TfMain>();
        w->WriteSleep = [](int) {};
        w->show();
        mdtest::openFile(*w, as);
    }
    void select(int node) { w->TVTgr->setCurrentItem(w->TVTgr->topLevelItem(node)); }
};

// The anchor and alias names a text writes ("&sig", "*sig"), in their order.
QStringList anchorsAndAliases(const QByteArray &text)
{
    static const QRegularExpression names(QStringLiteral("(?:^|[\\s\\[{,:-])([&*][A-Za-z0-9_-]+)"));
    QStringList out;
    for (const QByteArray &line : text.split('\n')) {
        const QString l = QString::fromUtf8(line);
        if (l.trimmed().startsWith(QLatin1Char('#')))
            continue;
        auto it = names.globalMatch(l);
        while (it.hasNext())
            out << it.next().captured(1);
    }
    return out;
}

bool holdsAnchor(const IYAMLValuePtr &v)
{
    if (!v)
        return false;
    if (!AnchorOf(*v).empty())
        return true;
    if (v->IsMapping()) {
        const IYAMLMappingPtr m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            if (holdsAnchor(m->GetValue(m->GetKey(i))))
                return true;
    } else if (v->IsSequence()) {
        const IYAMLSequencePtr s = v->AsSequence();
        for (int i = 0; i < s->GetCount(); ++i)
            if (holdsAnchor(s->GetItem(i)))
                return true;
    }
    return false;
}

// The files a strict standard loader (PyYAML) refuses, each with its complaint.
QStringList strictRefusals(const QStringList &paths)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import sys, yaml\n"
                                       "for p in sys.argv[1:]:\n"
                                       "    try:\n"
                                       "        yaml.safe_load(open(p, encoding='utf-8'))\n"
                                       "    except Exception as e:\n"
                                       "        print(p + ': ' + str(e).replace('\\n', ' '))\n")}
                + paths);
    if (!p.waitForFinished(600000))
        return {QStringLiteral("the strict loader did not finish")};
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (p.exitCode() != 0)
        out << QString::fromUtf8(p.readAllStandardError());
    return out;
}

// What a strict standard loader (PyYAML) reads of a file, as JSON; "" when none is installed.
QByteArray strictLoad(const QString &path, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, json, yaml\n"
                            "print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8')), sort_keys=True, default=str))"),
             path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return QByteArray();
    }
    return p.readAllStandardOutput().trimmed();
}

bool haveStrictLoader()
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import yaml")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}


// What a strict standard loader (PyYAML) reads of each file: its matches, one JSON value each;
// an empty list for a file it refuses or when none is installed.
QList<QJsonArray> strictMatches(const QStringList &paths)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import sys, json, yaml\n"
                                       "for p in sys.argv[1:]:\n"
                                       "    try:\n"
                                       "        print(json.dumps(yaml.safe_load(open(p, encoding='utf-8'))['matches'], default=str))\n"
                                       "    except Exception as e:\n"
                                       "        print('[]')\n")}
                + paths);
    QList<QJsonArray> out;
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).array();
    }
    return out;
}

// The item blocks of a file's matches: each item's lines from its dash (with the comment lines
// right above it) to the next item.
QList<QByteArray> itemBlocks(const QByteArray &text)
{
    QList<QByteArray> blocks;
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line end
    qsizetype at = 0;
    while (at < lines.size() && lines.at(at) != "matches:")
        ++at;
    QByteArray pendingLines;
    for (++at; at < lines.size(); ++at) {
        const QByteArray &l = lines.at(at);
        if (l.startsWith("  #")) {
            pendingLines += l + '\n';
        } else if (l.startsWith("  - ")) {
            blocks << pendingLines + l + '\n';
            pendingLines.clear();
        } else if (!blocks.isEmpty()) {
            blocks.last() += pendingLines + l + '\n';
            pendingLines.clear();
        }
    }
    return blocks;
}

} // namespace

class TstAnchorSave : public QObject
{
    Q_OBJECT

private slots:
    // One match edited and saved: the whole file as expected, the anchors and aliases of the
    // other matches as they stood. A value the edited match held under its anchor and changed
    // stays the same in the other places: the first of them holds it, under the anchor.
    void saveKeepsAnchors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray sig("matches:\n"
                             "  - trigger: ':a'\n"
                             "    replace: &sig 'Best, Me'\n"
                             "  - trigger: ':b'\n"
                             "    replace: *sig\n"
                             "  - trigger: ':c'\n"
                             "    replace: *sig\n");
        QTest::newRow("alias holder, other field") << sig << 1 << "EditLbl" << "B"
                                                   << QByteArray("matches:\n"
                                                                 "  - trigger: ':a'\n"
                                                                 "    replace: &sig 'Best, Me'\n"
                                                                 "  - trigger: ':b'\n"
                                                                 "    replace: *sig\n"
                                                                 "    label: B\n"
                                                                 "  - trigger: ':c'\n"
                                                                 "    replace: *sig\n");
        QTest::newRow("anchor holder, other field") << sig << 0 << "EditLbl" << "A"
                                                    << QByteArray("matches:\n"
                                                                  "  - trigger: ':a'\n"
                                                                  "    replace: &sig 'Best, Me'\n"
                                                                  "    label: A\n"
                                                                  "  - trigger: ':b'\n"
                                                                  "    replace: *sig\n"
                                                                  "  - trigger: ':c'\n"
                                                                  "    replace: *sig\n");
        QTest::newRow("anchored value changed") << sig << 0 << "MemoRepl" << "Cheers"
                                                << QByteArray("matches:\n"
                                                              "  - trigger: ':a'\n"
                                                              "    replace: Cheers\n"
                                                              "  - trigger: ':b'\n"
                                                              "    replace: &sig 'Best, Me'\n"
                                                              "  - trigger: ':c'\n"
                                                              "    replace: *sig\n");
        QTest::newRow("alias changed") << sig << 1 << "MemoRepl" << "Cheers"
                                       << QByteArray("matches:\n"
                                                     "  - trigger: ':a'\n"
                                                     "    replace: &sig 'Best, Me'\n"
                                                     "  - trigger: ':b'\n"
                                                     "    replace: Cheers\n"
                                                     "  - trigger: ':c'\n"
                                                     "    replace: *sig\n");
        const QByteArray vars("matches:\n"
                              "  - trigger: ':a'\n"
                              "    replace: '{{clip}}'\n"
                              "    vars: &v\n"
                              "      - name: clip\n"
                              "        type: clipboard\n"
                              "  - trigger: ':b'\n"
                              "    replace: 'b {{clip}}'\n"
                              "    vars: *v\n");
        QTest::newRow("shared variables, other field") << vars << 0 << "EditLbl" << "A"
                                                       << QByteArray("matches:\n"
                                                                     "  - trigger: ':a'\n"
                                                                     "    replace: '{{clip}}'\n"
                                                                     "    vars: &v\n"
                                                                     "      - name: clip\n"
                                                                     "        type: clipboard\n"
                                                                     "    label: A\n"
                                                                     "  - trigger: ':b'\n"
                                                                     "    replace: 'b {{clip}}'\n"
                                                                     "    vars: *v\n");
        // the variable is rewritten in place: the other match must not get the new name
        QTest::newRow("shared variables changed") << vars << 0 << "EditClip" << "board"
                                                  << QByteArray("matches:\n"
                                                                "  - trigger: ':a'\n"
                                                                "    replace: '{{clip}}'\n"
                                                                "    vars:\n"
                                                                "      - name: board\n"
                                                                "        type: clipboard\n"
                                                                "  - trigger: ':b'\n"
                                                                "    replace: 'b {{clip}}'\n"
                                                                "    vars: &v\n"
                                                                "      - name: clip\n"
                                                                "        type: clipboard\n");
        QTest::newRow("alias of shared variables changed") << vars << 1 << "EditClip" << "board"
                                                           << QByteArray("matches:\n"
                                                                         "  - trigger: ':a'\n"
                                                                         "    replace: '{{clip}}'\n"
                                                                         "    vars: &v\n"
                                                                         "      - name: clip\n"
                                                                         "        type: clipboard\n"
                                                                         "  - trigger: ':b'\n"
                                                                         "    replace: 'b {{clip}}'\n"
                                                                         "    vars:\n"
                                                                         "      - name: board\n"
                                                                         "        type: clipboard\n");
        const QByteArray dup("matches:\n"
                             "  - &m\n"
                             "    trigger: ':a'\n"
                             "    replace: x\n"
                             "  - *m\n");
        QTest::newRow("match listed twice, second edited") << dup << 1 << "EditLbl" << "second"
                                                           << QByteArray("matches:\n"
                                                                         "  - &m\n"
                                                                         "    trigger: ':a'\n"
                                                                         "    replace: x\n"
                                                                         "  - trigger: ':a'\n"
                                                                         "    replace: x\n"
                                                                         "    label: second\n");
        QTest::newRow("match listed twice, first edited") << dup << 0 << "EditLbl" << "first"
                                                          << QByteArray("matches:\n"
                                                                        "  - trigger: ':a'\n"
                                                                        "    replace: x\n"
                                                                        "    label: first\n"
                                                                        "  - &m\n"
                                                                        "    trigger: ':a'\n"
                                                                        "    replace: x\n");
        const QByteArray root("anchors:\n"
                              "  sig: &sig 'Kind regards, Me'\n"
                              "  vars: &vars\n"
                              "    - name: clip\n"
                              "      type: clipboard\n"
                              "global_vars: *vars\n"
                              "matches:\n"
                              "  - trigger: ':a'\n"
                              "    replace: *sig\n"
                              "    vars: *vars\n"
                              "  - trigger: ':b'\n"
                              "    replace: *sig\n");
        QTest::newRow("anchors of root keys") << root << 1 << "EditLbl" << "B"
                                              << QByteArray("anchors:\n"
                                                            "  sig: &sig 'Kind regards, Me'\n"
                                                            "  vars: &vars\n"
                                                            "    - name: clip\n"
                                                            "      type: clipboard\n"
                                                            "global_vars: *vars\n"
                                                            "matches:\n"
                                                            "  - trigger: ':a'\n"
                                                            "    replace: *sig\n"
                                                            "    vars: *vars\n"
                                                            "  - trigger: ':b'\n"
                                                            "    replace: *sig\n"
                                                            "    label: B\n");
        QTest::newRow("root anchor, alias edited") << root << 0 << "EditClip" << "board"
                                                   << QByteArray("anchors:\n"
                                                                 "  sig: &sig 'Kind regards, Me'\n"
                                                                 "  vars: &vars\n"
                                                                 "    - name: clip\n"
                                                                 "      type: clipboard\n"
                                                                 "global_vars: *vars\n"
                                                                 "matches:\n"
                                                                 "  - trigger: ':a'\n"
                                                                 "    replace: *sig\n"
                                                                 "    vars:\n"
                                                                 "      - name: board\n"
                                                                 "        type: clipboard\n"
                                                                 "  - trigger: ':b'\n"
                                                                 "    replace: *sig\n");
    }
    void saveKeepsAnchors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, node);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        Clock::FixedTime fixed(FixedNow);
        TWindowOnText f(header() + text);
        QVERIFY(f.w->TVTgr->topLevelItemCount() > node);
        f.select(node);
        if (auto *edit = f.w->findChild<QLineEdit *>(field)) {
            if (field == QLatin1String("EditClip"))
                QVERIFY(f.w->SldrClip->isChecked());
            edit->setText(value);
        } else {
            auto *memo = f.w->findChild<QPlainTextEdit *>(field);
            QVERIFY(memo);
            memo->setPlainText(value);
        }
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(mdtest::readAll(f.path), header() + expected);
        // the model the window holds writes the same again
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(mdtest::readAll(f.path), header() + expected);
    }

    // Delete of the match holding the anchor: the value is written in full, under the anchor, at
    // its first alias, with the comment that stood after that alias; the later ones stay aliases.
    void deleteOfAnchorHolder()
    {
        Clock::FixedTime fixed(FixedNow);
        TWindowOnText f(header()
                        + "matches:\n"
                          "  - trigger: ':a'\n"
                          "    replace: &sig 'Best, Me'\n"
                          "    vars: &v\n"
                          "      - name: clip\n"
                          "        type: clipboard\n"
                          "  - trigger: ':b'\n"
                          "    replace: *sig # the signature\n"
                          "    vars: *v #its clipboard\n"
                          "  - trigger: ':c'\n"
                          "    replace: *sig\n");
        f.select(0);
        {
            Dialogs::DialogScript script;
            script.answer(Dialogs::Answer::Yes);
            f.w->BBMtch1DelClick();
            QCOMPARE(script.questions().size(), 1);
        }
        QCOMPARE(mdtest::readAll(f.path), header()
                     + "matches:\n"
                       "  - trigger: ':b'\n"
                       "    replace: &sig 'Best, Me' # the signature\n"
                       "    vars: &v #its clipboard\n"
                       "      - name: clip\n"
                       "        type: clipboard\n"
                       "  - trigger: ':c'\n"
                       "    replace: *sig\n");
        QCOMPARE(f.w->TVTgr->topLevelItemCount(), 2);
    }

    // A clone of a match holding an anchor and an alias is written in full, without the anchor,
    // so that no name stands twice; the other matches stay as they were.
    void cloneOfAnchorHolder()
    {
        Clock::FixedTime fixed(FixedNow);
        const QByteArray text("matches:\n"
                              "  - trigger: ':a'\n"
                              "    replace: &sig 'Best, Me'\n"
                              "  - trigger: ':b'\n"
                              "    replace: *sig\n");
        TWindowOnText f(header() + text);
        for (int node : {0, 1}) {
            f.select(node);
            f.w->BBMtch2CloneClick();
            QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        }
        QCOMPARE(mdtest::readAll(f.path), header() + text
                     + "  - trigger: 'CLONE_:a'\n"
                       "    replace: 'Best, Me'\n"
                       "  - trigger: 'CLONE_:b'\n"
                       "    replace: 'Best, Me'\n");
    }

    // Sort: the first place of a node in the sorted file holds its anchor, the later ones are
    // aliases; no alias stands before its anchor.
    void sortPutsAnchorsFirst()
    {
        Clock::FixedTime fixed(FixedNow);
        TWindowOnText f(header()
                        + "matches:\n"
                          "  - trigger: ':z'\n"
                          "    replace: &sig 'Best, Me'\n"
                          "    vars: &v\n"
                          "      - name: clip\n"
                          "        type: clipboard\n"
                          "  - trigger: ':m'\n"
                          "    replace: *sig\n"
                          "  - trigger: ':a'\n"
                          "    replace: *sig\n"
                          "    vars: *v\n");
        {
            Dialogs::DialogScript script;
            f.w->iSortFileClick();
            QVERIFY(script.questions().isEmpty());
        }
        QCOMPARE(mdtest::readAll(f.path), header()
                     + "matches:\n"
                       "  - trigger: ':a'\n"
                       "    replace: &sig 'Best, Me'\n"
                       "    vars: &v\n"
                       "      - name: clip\n"
                       "        type: clipboard\n"
                       "  - trigger: ':m'\n"
                       "    replace: *sig\n"
                       "  - trigger: ':z'\n"
                       "    replace: *sig\n"
                       "    vars: *v\n");
    }

    // Every hub file with matches that Matchdash reads, and the hand-written file of anchors: the
    // label of one match edited and saved through the window. Every comment line of the file
    // stands in the saved file in its order, every other match holds the same data, the anchors
    // and aliases the file wrote still stand, and a strict loader reads the same data.
    void oneMatchSavedKeepsTheRest()
    {
        QStringList sources;
        for (const QString &root : {QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"),
                                    QStringLiteral(MS_FIXTURES_DIR "/companion/anchors")}) {
            QDirIterator it(root, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                sources << it.next();
        }
        sources.sort();
        const bool strict = haveStrictLoader();
        if (!strict)
            qWarning("python3 with yaml is not installed: files are not read by a strict loader");
        int files = 0;
        QStringList refused, failures, saved;
        mdtest::Env env;
        env.noAdvice();
        for (const QString &source : sources) {
            const QByteArray original = mdtest::readAll(source);
            IYAMLDocumentPtr before;
            try {
                before = load(source);
            } catch (const std::exception &e) {
                refused << source + QStringLiteral(": ") + QString::fromUtf8(e.what());
                continue;
            }
            const IYAMLValuePtr r = before->GetRoot();
            if (!r || !r->IsMapping() || !r->AsMapping()->ContainsKey("matches") || !r->GetValue("matches")->IsSequence()
                || r->GetValue("matches")->GetCount() == 0)
                continue;
            const QString target = env.match(QStringLiteral("hub.yml"));
            QFile::remove(target);
            QVERIFY(mdtest::writeAll(target, original));
            metadata::WriteFiles({QStringLiteral("hub.yml")}, env.match(metadata::FileName));
            TfMain w;
            w.WriteSleep = [](int) {};
            w.show();
            if (!mdtest::openFile(w, QStringLiteral("hub.yml")) || w.TVTgr->topLevelItemCount() == 0) {
                refused << source + QStringLiteral(": not opened");
                continue;
            }
            // the middle node's match is edited
            const int node = w.TVTgr->topLevelItemCount() / 2;
            w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(node));
            const int edited = w.TVTgr->topLevelItem(node)->data(0, Qt::UserRole).toInt();
            w.EditLbl->setText(QStringLiteral("edited label"));
            ++files;
            if (!w.BBMtch3SaveClickToNode(nullptr, 0, true)) {
                failures << source + QStringLiteral(": not saved");
                continue;
            }
            const QByteArray written = mdtest::readAll(target);
            const QString name = QDir(QStringLiteral(MS_TEST_DATA_DIR)).relativeFilePath(source);
            // comment lines, in their order (an earlier Matchdash header gives way to the new one)
            const QList<QByteArray> out = written.split('\n');
            qsizetype at = 0;
            int lineNo = 0;
            for (const QByteArray &line : original.split('\n')) {
                ++lineNo;
                const QByteArray t = line.trimmed();
                if (!t.startsWith('#') || t.startsWith("# Saved with Matchdash") || t.startsWith("# Saved at "))
                    continue;
                qsizetype found = at;
                while (found < out.size() && out.at(found).trimmed() != t)
                    ++found;
                if (found == out.size()) {
                    failures << QStringLiteral("%1:%2: comment line lost or out of order: %3")
                                    .arg(name).arg(lineNo).arg(QString::fromUtf8(t));
                    break;
                }
                at = found + 1;
            }
            // every other match, and the root's other keys, hold the same data
            IYAMLDocumentPtr after;
            try {
                after = load(target);
            } catch (const std::exception &e) {
                failures << name + QStringLiteral(": the saved file does not load: ") + QString::fromUtf8(e.what());
                continue;
            }
            QStringList was = matchDumps(before);
            QStringList now = matchDumps(after);
            if (was.size() != now.size()) {
                failures << name + QStringLiteral(": match count changed");
                continue;
            }
            was.removeAt(edited);
            now.removeAt(edited);
            for (int i = 0; i < was.size(); ++i) {
                if (was.at(i) != now.at(i))
                    failures << QStringLiteral("%1: match %2 changed: %3 // now: %4").arg(name).arg(i).arg(was.at(i), now.at(i));
            }
            const IYAMLMappingPtr rb = before->GetRoot()->AsMapping();
            const IYAMLMappingPtr ra = after->GetRoot()->AsMapping();
            for (int k = 0; k < rb->GetCount(); ++k) {
                const std::string key = rb->GetKey(k);
                if (key != "matches" && (!ra->ContainsKey(key) || dump(rb->GetValue(key)) != dump(ra->GetValue(key))))
                    failures << name + QStringLiteral(": root key changed: ") + QString::fromStdString(key);
            }
            // the anchors and aliases in their order (merge keys' too), unless the edited match
            // holds one (its value then stands in full at the next place)
            if (holdsAnchor(before->GetRoot()->GetValue("matches")->AsSequence()->GetItem(edited)))
                qInfo().noquote() << name << ": anchors not compared, the edited match holds one";
            else if (anchorsAndAliases(original) != anchorsAndAliases(written))
                failures << name + QStringLiteral(": anchors or aliases changed: ")
                                + anchorsAndAliases(original).join(QLatin1Char(' ')) + QStringLiteral(" // now: ")
                                + anchorsAndAliases(written).join(QLatin1Char(' '));
            const QString kept = env.dir.filePath(QStringLiteral("saved-%1.yml").arg(files));
            QFile::copy(target, kept);
            saved << kept;
        }
        if (strict) {
            for (const QString &r : strictRefusals(saved))
                failures << QStringLiteral("a strict loader refuses a saved file: ") + r;
        }
        for (const QString &r : refused)
            qInfo().noquote() << "skipped, Matchdash refuses it:" << r;
        QVERIFY(files > 0);
        if (!failures.isEmpty())
            qWarning().noquote() << failures.join(QLatin1Char('\n'));
        QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" faults in ")
                                                 + QString::number(files) + QStringLiteral(" files")));
    }

    // The hand-written file of anchors: one match's label edited, saved; the whole file is the
    // file as it was but the header and that label, and a strict loader reads the same data as
    // before, but the label.
    void handWrittenFileByteForByte()
    {
        Clock::FixedTime fixed(FixedNow);
        const QByteArray original = mdtest::readAll(mdtest::fixture(QStringLiteral("anchors/hand.yml")));
        TWindowOnText f(original);
        QCOMPARE(f.w->TVTgr->topLevelItemCount(), 5);
        f.select(1);
        QCOMPARE(f.w->EditLbl->text(), QStringLiteral("Thanks"));
        f.w->EditLbl->setText(QStringLiteral("Thanks!"));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        // the match whose alias has a comment after it, edited: the comment stays on its line
        f.select(2);
        f.w->EditLbl->setText(QStringLiteral("again"));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        const QByteArray written = mdtest::readAll(f.path);
        // the header stands under the file's own first comment line
        QByteArray expected = original;
        expected.replace("    label: Thanks\n", "    label: 'Thanks!'\n");
        expected.replace("    vars: *clip # the same clipboard variable\n",
                         "    vars: *clip # the same clipboard variable\n    label: again\n");
        expected.insert(expected.indexOf('\n') + 1, header());
        if (written != expected)
            qWarning().noquote() << "written:\n" << written;
        QCOMPARE(written, expected);
        QVERIFY(haveStrictLoader());
        QString error;
        QByteArray was = strictLoad(mdtest::fixture(QStringLiteral("anchors/hand.yml")), &error);
        QVERIFY2(!was.isEmpty(), qPrintable(error));
        was.replace("\"label\": \"Thanks\"", "\"label\": \"Thanks!\"");
        was.replace("\"replace\": \"Thanks a lot!\", \"trigger\": \":thx2\"", "\"label\": \"again\", \"replace\": \"Thanks a lot!\", \"trigger\": \":thx2\"");
        QCOMPARE(strictLoad(f.path, &error), was);
        QCOMPARE(anchorsAndAliases(written), anchorsAndAliases(original));
    }

    // Matches sharing settings through merge keys, aliases and anchors, and one match edited in
    // each field kind of the panel, with and without a merge key of its own, at the start, in the
    // middle and at the end of the list. Every other match is written as it was read: its keys in
    // their order, its merge keys and aliases, each value's text and its comments (a flow list
    // over several lines in block form, each comment with its entry); the edited match keeps its
    // merge key, and only the field changed is written on its own. The panel shows the merged
    // values, and both the library and a strict loader read the data the file held.
    void mergeKeysKeptOnSave()
    {
        Clock::FixedTime fixed(FixedNow);
        const QByteArray head = "# Settings several matches share.\n"
                                "shared:\n"
                                "  base: &base\n"
                                "    word: true\n"
                                "    propagate_case: true\n"
                                "  loud: &loud\n"
                                "    force_mode: clipboard\n"
                                "    label: loud label\n"
                                "  sig: &sig 'Best, Me'\n"
                                "  clip: &clip\n"
                                "    - name: cl\n"
                                "      type: clipboard\n"
                                "matches:\n";
        struct Neighbour
        {
            QByteArray text;
            QByteArray written; // the text as the writer gives it, when it differs
        };
        const QList<Neighbour> neighbours = {
            {"  - trigger: ':m1'\n    <<: *base\n    replace: one\n", {}},
            {"  - <<: *base\n    trigger: ':m2'\n    replace: two\n    word: false\n", {}},
            {"  - trigger: ':m3'\n    <<:\n      - *base\n      - *loud\n    replace: *sig # the signature\n", {}},
            {"  - trigger: ':m4'\n    replace: &four 'Four!'\n    propagate_case: True\n    word: yes\n", {}},
            {"  - trigger: ':m5'\n    replace: *four\n    vars: *clip # shared variable\n", {}},
            {"  - &six\n    trigger: ':m6'\n    <<: *loud # loud too\n    replace: six\n", {}},
            {"  # the same match again\n  - *six\n", {}},
            {"  - trigger: ':m8'\n    <<: &inline\n      word: True\n      left_word: no\n    replace: eight\n", {}},
            {"  - triggers: [ # more\n      ':n1', # first\n      ':n2' # second\n    ]\n    <<: *inline\n    replace: nine\n",
             "  - triggers: # more\n    - ':n1' # first\n    - ':n2' # second\n    <<: *inline\n    replace: nine\n"},
            {"  - trigger: ':m10'\n    vars: # its own variable\n      - name: v\n        type: echo\n        params:\n"
             "          echo: hi\n    replace: '{{v}}'\n",
             {}},
        };
        const QByteArray editedTail = "    replace: edit me\n"
                                      "    label: L\n"
                                      "    search_terms:\n"
                                      "      - s1\n"
                                      "      - s2\n"
                                      "    comment: c\n"
                                      "    force_mode: keys\n"
                                      "    vars:\n"
                                      "      - name: cl\n"
                                      "        type: clipboard\n"
                                      "      - name: d\n"
                                      "        type: date\n"
                                      "        params:\n"
                                      "          format: '%H'\n"
                                      "      - name: ch\n"
                                      "        type: choice\n"
                                      "        params:\n"
                                      "          values:\n"
                                      "            - red\n"
                                      "            - green\n";
        const QByteArray mergedMatch = "  - trigger: ':ed'\n    <<: *base\n" + editedTail;
        const QByteArray ownMatch = "  - trigger: ':ed'\n" + editedTail + "    word: true\n    propagate_case: true\n";

        auto field = [](TfMain &w, const char *name) { return w.findChild<QWidget *>(QLatin1String(name)); };
        auto setText = [field](const char *name, const char *text) {
            return [=](TfMain &w) {
                if (auto *e = qobject_cast<QLineEdit *>(field(w, name)))
                    e->setText(QString::fromUtf8(text));
                else if (auto *m = qobject_cast<QPlainTextEdit *>(field(w, name)))
                    m->setPlainText(QString::fromUtf8(text));
            };
        };
        auto shows = [field](const char *name, const char *text) {
            return [=](TfMain &w) {
                if (auto *e = qobject_cast<QLineEdit *>(field(w, name)))
                    return e->text() == QString::fromUtf8(text);
                if (auto *m = qobject_cast<QPlainTextEdit *>(field(w, name)))
                    return m->toPlainText().trimmed() == QString::fromUtf8(text);
                return false;
            };
        };
        auto click = [field](const char *name) {
            return [=](TfMain &w) {
                if (auto *b = qobject_cast<QAbstractButton *>(field(w, name)))
                    b->click();
            };
        };
        auto checked = [field](const char *name, bool on) {
            return [=](TfMain &w) {
                auto *b = qobject_cast<QAbstractButton *>(field(w, name));
                return b && b->isChecked() == on;
            };
        };
        struct Edit
        {
            const char *name;
            std::function<void(TfMain &)> act;
            std::function<bool(TfMain &)> shown; // after the reload
            QByteArrayList writes;               // lines the edited match now holds
            bool word = false, wordCase = false; // the edit is of the word or the case group
            QByteArrayList mergedWrites = {};    // lines it holds when it has the merge key
        };
        const std::vector<Edit> edits = {
            {"trigger (line)", setText("EditTgr", ":ed2"), shows("EditTgr", ":ed2"), {"  - trigger: ':ed2'"}},
            {"replace (memo)", setText("MemoRepl", "edited"), shows("MemoRepl", "edited"), {"    replace: edited"}},
            {"label", setText("EditLbl", "L2"), shows("EditLbl", "L2"), {"    label: L2"}},
            {"search terms (comma list)", setText("EditST", "s1,s3"), shows("EditST", "s1,s3"), {"      - s3"}},
            {"comment", setText("EditCmt", "c2"), shows("EditCmt", "c2"), {"    comment: c2"}},
            {"word off (switch)", click("SldrWord"), checked("SldrWord", false), {}, true, false, {"    word: false"}},
            {"left word (radio)", click("RadWdLt"), checked("RadWdLt", true), {"    left_word: true"}, true, false, {"    word: false"}},
            {"case off (switch)", click("SldrCase"), checked("SldrCase", false), {}, false, true, {"    propagate_case: false"}},
            {"capitalize words (check box)", click("ChkCaps"), checked("ChkCaps", true), {"    uppercase_style: capitalize_words"}, false, true},
            {"force clipboard (radio)", click("RadClip"), checked("RadClip", true), {"    force_mode: clipboard"}},
            {"force off (switch)", click("SldrForce"), checked("SldrForce", false), {}},
            {"clipboard name", setText("EditClip", "cl2"), shows("EditClip", "cl2"), {"      - name: cl2"}},
            {"date format", setText("EditFmt", "%M"), shows("EditFmt", "%M"), {"          format: '%M'"}},
            {"choice values (memo list)", setText("MemoChoice", "red\nblue"), shows("MemoChoice", "red\nblue"), {"            - blue"}},
        };
        const bool strict = haveStrictLoader();
        if (!strict)
            qWarning("python3 with yaml is not installed: files are not read by a strict loader");
        TWindowOnText f(head + neighbours.first().text);
        QStringList failures, saved, sources;
        QList<int> editedAt;
        QList<bool> editedMerged, editedGroup;
        int saves = 0;
        for (const bool merged : {true, false}) {
            for (const int position : {0, int(neighbours.size()) / 2, int(neighbours.size())}) {
                QList<QByteArray> items, expectedItems;
                for (const Neighbour &n : neighbours) {
                    items << n.text;
                    expectedItems << (n.written.isEmpty() ? n.text : n.written);
                }
                items.insert(position, merged ? mergedMatch : ownMatch);
                expectedItems.insert(position, QByteArray());
                const QByteArray source = head + items.join();
                const QString sourcePath = f.env.dir.filePath(QStringLiteral("source-%1-%2.yml").arg(merged).arg(position));
                QVERIFY(mdtest::writeAll(sourcePath, source));
                const QStringList before = matchDumps(load(sourcePath));
                for (const Edit &edit : edits) {
                    const QString name = QStringLiteral("%1, match %2 of %3, %4 edited")
                                             .arg(merged ? QStringLiteral("merged") : QStringLiteral("own settings"))
                                             .arg(position + 1)
                                             .arg(items.size())
                                             .arg(QLatin1String(edit.name));
                    QVERIFY(mdtest::writeAll(f.path, source));
                    QVERIFY(mdtest::openFile(*f.w, QStringLiteral("test.yml")));
                    int node = -1;
                    for (int i = 0; i < f.w->TVTgr->topLevelItemCount(); ++i) {
                        if (f.w->TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt() == position)
                            node = i;
                    }
                    QVERIFY2(node >= 0, qPrintable(name));
                    f.select(node);
                    // the panel shows what the match holds through its merge key
                    QVERIFY2(checked("SldrWord", true)(*f.w) && checked("RadWdAll", true)(*f.w), qPrintable(name));
                    QVERIFY2(checked("SldrCase", true)(*f.w), qPrintable(name));
                    edit.act(*f.w);
                    Dialogs::DialogScript script;
                    if (!f.w->BBMtch3SaveClickToNode(nullptr, 0, false) || !script.questions().isEmpty()) {
                        failures << name + QStringLiteral(": not saved");
                        continue;
                    }
                    ++saves;
                    const QByteArray written = mdtest::readAll(f.path);
                    const QList<QByteArray> blocks = itemBlocks(written);
                    if (blocks.size() != items.size()) {
                        failures << name + QStringLiteral(": %1 items written, not %2").arg(blocks.size()).arg(items.size());
                        continue;
                    }
                    // every other match as it was read
                    for (int i = 0; i < blocks.size(); ++i) {
                        if (i != position && blocks.at(i) != expectedItems.at(i))
                            failures << name + QStringLiteral(": match %1 written as\n%2instead of\n%3")
                                                   .arg(i + 1)
                                                   .arg(QString::fromUtf8(blocks.at(i)), QString::fromUtf8(expectedItems.at(i)));
                    }
                    // the edited match: its merge key, the field changed, no other setting of its own
                    const QByteArray &mine = blocks.at(position);
                    const QByteArrayList lines = mine.split('\n');
                    if (merged && !lines.contains("    <<: *base"))
                        failures << name + QStringLiteral(": the edited match lost its merge key:\n") + QString::fromUtf8(mine);
                    for (const QByteArray &line : edit.writes + (merged ? edit.mergedWrites : QByteArrayList())) {
                        if (!lines.contains(line))
                            failures << name + QStringLiteral(": no line '%1' in\n%2").arg(QString::fromUtf8(line), QString::fromUtf8(mine));
                    }
                    if (merged && !edit.word && mine.contains("word:"))
                        failures << name + QStringLiteral(": the merged word setting written on its own:\n") + QString::fromUtf8(mine);
                    if (merged && !edit.wordCase && mine.contains("propagate_case:"))
                        failures << name + QStringLiteral(": the merged case setting written on its own:\n") + QString::fromUtf8(mine);
                    static const QRegularExpression respelt(QStringLiteral(": (True|False|yes|no)$"),
                                                            QRegularExpression::MultilineOption);
                    if (QString::fromUtf8(mine).contains(respelt))
                        failures << name + QStringLiteral(": a boolean respelt:\n") + QString::fromUtf8(mine);
                    // the data: every other match the same, the edited one changed as the panel shows
                    QStringList now;
                    try {
                        now = matchDumps(load(f.path));
                    } catch (const std::exception &e) {
                        failures << name + QStringLiteral(": the saved file does not load: ") + QString::fromUtf8(e.what());
                        continue;
                    }
                    for (int i = 0; i < before.size() && i < now.size(); ++i) {
                        if (i != position && before.at(i) != now.at(i))
                            failures << name + QStringLiteral(": the data of match %1 changed: %2 // now %3").arg(i + 1).arg(before.at(i), now.at(i));
                    }
                    int back = -1;
                    for (int i = 0; i < f.w->TVTgr->topLevelItemCount(); ++i) {
                        if (f.w->TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt() == position)
                            back = i;
                    }
                    if (back < 0) {
                        failures << name + QStringLiteral(": the edited match is not in the tree");
                        continue;
                    }
                    f.select(back);
                    if (!edit.shown(*f.w))
                        failures << name + QStringLiteral(": the panel does not show the edit after the reload");
                    if (!edit.word && !checked("SldrWord", true)(*f.w))
                        failures << name + QStringLiteral(": the word switch shows off after the reload");
                    if (!edit.wordCase && !checked("SldrCase", true)(*f.w))
                        failures << name + QStringLiteral(": the case switch shows off after the reload");
                    const QString copy = f.env.dir.filePath(QStringLiteral("saved-%1.yml").arg(saves));
                    QFile::remove(copy);
                    QFile::copy(f.path, copy);
                    saved << copy;
                    sources << sourcePath;
                    editedAt << position;
                    editedMerged << merged;
                    editedGroup << (edit.word || edit.wordCase);
                }
            }
        }
        if (strict) {
            // a strict loader reads the same matches as from the file before, the edited one aside,
            // and the edited one's merged settings as booleans
            const QList<QJsonArray> was = strictMatches(sources);
            const QList<QJsonArray> is = strictMatches(saved);
            QCOMPARE(was.size(), saved.size());
            QCOMPARE(is.size(), saved.size());
            for (qsizetype n = 0; n < saved.size(); ++n) {
                if (is.at(n).size() != was.at(n).size()) {
                    failures << saved.at(n) + QStringLiteral(": a strict loader reads %1 matches").arg(is.at(n).size());
                    continue;
                }
                for (qsizetype i = 0; i < was.at(n).size(); ++i) {
                    if (i != editedAt.at(n) && was.at(n).at(i) != is.at(n).at(i))
                        failures << saved.at(n) + QStringLiteral(": a strict loader reads match %1 otherwise").arg(i + 1);
                }
                const QJsonObject mine = is.at(n).at(editedAt.at(n)).toObject();
                if (!editedGroup.at(n) && (mine.value(QStringLiteral("word")) != QJsonValue(true)
                                           || mine.value(QStringLiteral("propagate_case")) != QJsonValue(true)))
                    failures << saved.at(n) + QStringLiteral(": a strict loader reads the edited match's settings as ")
                                    + QString::fromUtf8(QJsonDocument(mine).toJson(QJsonDocument::Compact));
            }
        }
        if (!failures.isEmpty())
            qWarning().noquote() << failures.mid(0, 30).join(QLatin1Char('\n'));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(failures.size())));
    }
};

QTEST_MAIN(TstAnchorSave)
#include "tst_anchorsave.moc"
