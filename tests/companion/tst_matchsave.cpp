// Saving a match from the panel: the written bytes, the keys kept, the round trip over the hub
// sample, failed writes, new and clone, and the field dialogs.
#include "Clock.h"
#include "CommaText.h"
#include "MdTestUtil.h"
#include "Metadata.h"
#include "VersionInfo.h"
#include "fmChgOpts.h"
#include "fmFields.h"
#include "FileWriter.h"

#include <QComboBox>
#include <QDirIterator>
#include <QScrollArea>
#include <QScrollBar>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>

using namespace Orvane::YAML;

namespace {

const QDateTime FixedNow(QDate(2026, 3, 4), QTime(5, 6, 7));

QByteArray golden(const QString &name)
{
    QByteArray bytes = mdtest::readAll(mdtest::fixture(QStringLiteral("save/") + name));
    bytes.replace("@VERSION@", VersionInfo::self().productVersion().toUtf8());
    // the fixtures are stored with LF, and a save keeps a file's own line ends
    return bytes;
}

// A whole value tree as text, scalars by their text (null and "" alike), mappings by key.
QString dump(const IYAMLValuePtr &v)
{
    if (!v || v->IsNull())
        return QStringLiteral("''");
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
    const IYAMLSequencePtr s = v->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i)
        parts << dump(s->GetItem(i));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString dumpFile(const QString &path)
{
    const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    return dump(doc->GetRoot());
}

} // namespace

class TstMatchSave : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

    // The window on a private folder holding one listed file.
    using Fixture = mdtest::WindowOnFile;

private slots:
    void initTestCase()
    {
        viewer = new TfError(TErrorViewerProgram::Matchdash);
    }

    void cleanupTestCase()
    {
        delete viewer;
    }

    // Each match of the kinds file, rebuilt from the panel unchanged, is written in Matchdash's layout.
    void goldenSave_data()
    {
        QTest::addColumn<int>("node");
        QTest::newRow("plain, label, two terms, word") << 0;
        QTest::newRow("regex") << 1;
        QTest::newRow("multi trigger") << 2;
        QTest::newRow("script") << 3;
        QTest::newRow("shell") << 4;
        QTest::newRow("date with format") << 5;
        QTest::newRow("date without format") << 6;
        QTest::newRow("every var kind, kept keys") << 7;
    }

    void goldenSave()
    {
        QFETCH(int, node);
        Clock::FixedTime fixed(FixedNow);
        Fixture f(QStringLiteral("save/kinds.yml"));
        f.select(node);
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        const QByteArray written = mdtest::readAll(f.path);
        // unchanged matches are written in the same bytes, whichever of them was rebuilt
        if (written != ::golden(QStringLiteral("kinds_saved.yml")))
            qWarning().noquote() << "written:\n" << QString::fromUtf8(written);
        QCOMPARE(written, ::golden(QStringLiteral("kinds_saved.yml")));
        // the saved match is selected again
        QCOMPARE(f.w->TVTgr->indexOfTopLevelItem(f.w->TVTgr->currentItem()), node);
    }

    // The shell list offers the shells Espanso runs on Linux; a shell the file names is shown and
    // kept as written, whether the save follows another field's change or the match's own.
    void shellAsWritten_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("edit");   // "label" or "cmd": the field changed before Save
        QTest::addColumn<QString>("shown");  // the shell shown ("" none)
        QTest::addColumn<QString>("choose"); // a shell chosen before Save ("" none)
        QTest::addColumn<QString>("saved");  // the shell in the file after Save ("" no key)
        QTest::newRow("cmd, label saved") << 0 << "label" << "cmd" << "" << "cmd";
        QTest::newRow("cmd, command saved") << 0 << "cmd" << "cmd" << "" << "cmd";
        QTest::newRow("powershell, label saved") << 1 << "label" << "powershell" << "" << "powershell";
        QTest::newRow("powershell, command saved") << 1 << "cmd" << "powershell" << "" << "powershell";
        QTest::newRow("none, label saved") << 2 << "label" << "" << "" << "";
        QTest::newRow("none, bash chosen") << 2 << "" << "" << "bash" << "bash";
        QTest::newRow("zsh, command saved") << 3 << "cmd" << "zsh" << "" << "zsh";
        QTest::newRow("cmd, sh chosen") << 0 << "" << "cmd" << "sh" << "sh";
    }
    void shellAsWritten()
    {
        QFETCH(int, node);
        QFETCH(QString, edit);
        QFETCH(QString, shown);
        QFETCH(QString, choose);
        QFETCH(QString, saved);
        Fixture f(QStringLiteral("save/shells.yml"));
        auto *shells = f.w->findChild<QComboBox *>(QStringLiteral("CboBoxShl"));
        QVERIFY(shells);
        f.select(node);
        QCOMPARE(f.w->PgCtrlVar->currentWidget(), f.w->TabShl);
        QVERIFY(shells->isEnabled());
        QStringList items;
        for (int i = 0; i < shells->count(); ++i)
            items << shells->itemText(i);
        const QStringList offered{"sh", "bash", "zsh"};
        QCOMPARE(items, offered.contains(shown) || shown.isEmpty() ? offered : offered + QStringList{shown});
        QCOMPARE(shells->currentIndex() < 0 ? QString() : shells->currentText(), shown);
        QVERIFY(!f.w->FMtchNotSaved); // showing the match changes nothing

        if (edit == QLatin1String("label"))
            f.w->EditLbl->setText(QStringLiteral("changed"));
        else if (edit == QLatin1String("cmd"))
            f.w->EditCmd->setText(f.w->EditCmd->text() + QStringLiteral(" "));
        if (!choose.isEmpty())
            shells->setCurrentIndex(shells->findText(choose));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        f.w->BBMtch3Save->trigger();
        QVERIFY(!f.w->FMtchNotSaved);

        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLSequencePtr matches = doc->GetRoot()->AsMapping()->GetSequence("matches");
        for (int i = 0; i < matches->GetCount(); ++i) {
            const IYAMLMappingPtr params = matches->GetMapping(i)->GetSequence("vars")->GetMapping(0)->GetMapping("params");
            const QString want = i == node ? saved : QStringList{"cmd", "powershell", "", "zsh"}.at(i);
            QCOMPARE(params->ContainsKey("shell") ? QString::fromStdString(params->GetString("shell")) : QString(), want);
        }
        // Another match shows its own shell; a shell named by none is no longer offered.
        f.select(node == 2 ? 3 : 2);
        QCOMPARE(shells->count(), 3);
    }

    // A new shell or script match is written trigger, replace, vars, and ends the file's matches.
    void newOutputMatchOrder_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QByteArray>("written"); // the new match's lines
        QTest::newRow("shell") << 13
                               << QByteArray("  - trigger: ':new'\n    replace: '{{output}}'\n    vars:\n      - name: output\n"
                                             "        type: shell\n        params:\n          cmd: 'date +%F'\n");
        QTest::newRow("script") << 14
                                << QByteArray("  - trigger: ':new'\n    replace: '{{output}}'\n    vars:\n      - name: output\n"
                                              "        type: script\n        params:\n          args:\n            - python3\n"
                                              "            - /home/u/s.py\n");
    }
    void newOutputMatchOrder()
    {
        QFETCH(int, tag);
        QFETCH(QByteArray, written);
        Fixture f(QStringLiteral("save/five.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        f.w->CreateNewMatch(tag);
        f.w->EditTgr->setText(QStringLiteral(":new"));
        if (tag == 13) {
            f.w->EditCmd->setText(QStringLiteral("date +%F"));
        } else {
            f.w->EditLang->setText(QStringLiteral("python3"));
            f.w->EditPath->setText(QStringLiteral("/home/u/s.py"));
        }
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        f.w->BBMtch3Save->trigger();
        const QByteArray after = mdtest::readAll(f.path);
        QVERIFY2(after.endsWith(before.mid(before.indexOf("  - trigger: \":e\"")).replace("\":e\"", "':e'") + written),
                 after.constData());
    }

    // A file with keys before and after `matches`, saved twice: nothing is lost, `matches` once.
    void foreignFileSavedTwice()
    {
        Clock::FixedTime fixed(FixedNow);
        Fixture f(QStringLiteral("save/foreign.yml"));
        f.select(1);
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        f.select(0);
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(mdtest::readAll(f.path), ::golden(QStringLiteral("foreign_saved.yml")));
        QCOMPARE(mdtest::readAll(f.path).count("matches:"), 1);
    }

    // An edit reaches the file; the mark and the flags are cleared afterwards.
    void editedFieldsAreWritten()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(2);
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        f.w->EditTgr->setText(QStringLiteral(":changed"));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        f.w->EditST->setText(commatext::Join({QStringLiteral("a, b"), QStringLiteral(" lead"), QStringLiteral("say \"x\"")}));
        f.w->BBMtch3SaveClick();
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLMappingPtr m = doc->GetRoot()->GetValue("matches")->AsSequence()->GetItem(2)->AsMapping();
        QCOMPARE(QString::fromStdString(m->GetString("trigger")), QStringLiteral(":changed"));
        const IYAMLSequencePtr terms = m->GetSequence("search_terms");
        QCOMPARE(terms->GetCount(), 3);
        QCOMPARE(QString::fromStdString(terms->GetString(0)), QStringLiteral("a, b"));
        QCOMPARE(QString::fromStdString(terms->GetString(1)), QStringLiteral(" lead"));
        QCOMPARE(QString::fromStdString(terms->GetString(2)), QStringLiteral("say \"x\""));
        // and back in the panel the same list
        QCOMPARE(commatext::Split(f.w->EditST->text()),
                 (QStringList{QStringLiteral("a, b"), QStringLiteral(" lead"), QStringLiteral("say \"x\"")}));
    }

    void invalidPanelRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("choice without name") << QStringLiteral("choice");
        QTest::newRow("empty trigger") << QStringLiteral("trigger");
    }

    void invalidPanelRefused()
    {
        QFETCH(QString, what);
        Fixture f(QStringLiteral("save/five.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        f.select(1);
        if (what == QLatin1String("choice")) {
            f.w->SldrChoice->setChecked(true);
            f.w->MemoChoice->setPlainText(QStringLiteral("red\ngreen\n"));
        } else {
            f.w->EditTgr->clear();
        }
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        QVERIFY(!f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(script.questions().size(), 1);
        QVERIFY(script.questions().first().caption.contains(QStringLiteral("not saved")));
        QCOMPARE(mdtest::readAll(f.path), before);
    }

    // A write that fails five times reports the error, keeps the panel and the unsaved flag, and
    // leaves the file, the metadata and the model as they were.
    void writeFailureKeepsEdits()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        const QByteArray metaBefore = mdtest::readAll(f.env.match(metadata::FileName));
        int attempts = 0;
        f.w->WriteBytes = [&](const QString &, const QByteArray &) {
            ++attempts;
            throw std::runtime_error("disk full");
        };
        f.select(1);
        f.w->EditTgr->setText(QStringLiteral(":edited"));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        QVERIFY(!f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(attempts, 5);
        QCOMPARE(script.questions().size(), 1);
        QVERIFY(script.questions().first().text.contains(QStringLiteral("Error saving: disk full")));
        QCOMPARE(mdtest::readAll(f.path), before);
        QCOMPARE(mdtest::readAll(f.env.match(metadata::FileName)), metaBefore);
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":edited"));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        QVERIFY(!f.w->FModifiedFiles.contains(f.path));
        // the model holds what the disk holds
        QCOMPARE(QString::fromStdString(f.w->FLoaded.Matches->GetItem(1)->AsMapping()->GetString("trigger")), QStringLiteral(":b"));
    }

    // Every hub file Matchdash reads: one match saved unchanged, the same matches read back.
    void hubRoundTrip()
    {
        const QString root = QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
        QDirIterator it(root, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        QStringList failures;
        mdtest::Env env;
        env.noAdvice();
        while (it.hasNext()) {
            const QString source = it.next();
            QString before;
            try {
                const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(source).toStdString());
                const IYAMLValuePtr r = doc->GetRoot();
                if (!r || !r->IsMapping() || !r->AsMapping()->ContainsKey("matches") || !r->GetValue("matches")->IsSequence()
                    || r->GetValue("matches")->GetCount() == 0)
                    continue;
                before = dump(r);
            } catch (...) {
                continue; // a file Matchdash cannot read
            }
            const QString target = env.match(QStringLiteral("hub.yml"));
            QFile::remove(target);
            QVERIFY(QFile::copy(source, target));
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            metadata::WriteFiles({QStringLiteral("hub.yml")}, env.match(metadata::FileName));
            TfMain w;
            w.WriteSleep = [](int) {};
            w.show();
            if (!mdtest::openFile(w, QStringLiteral("hub.yml")) || w.TVTgr->topLevelItemCount() == 0)
                continue;
            ++files;
            if (!w.BBMtch3SaveClickToNode(nullptr, 0, true)) {
                failures << source + QStringLiteral(": not saved");
                continue;
            }
            const QString after = dumpFile(target);
            if (after != before) {
                qsizetype i = 0;
                while (i < after.size() && i < before.size() && after.at(i) == before.at(i))
                    ++i;
                failures << source + QStringLiteral(": ") + before.mid(qMax<qsizetype>(0, i - 30), 60)
                                + QStringLiteral(" // now: ") + after.mid(qMax<qsizetype>(0, i - 30), 60);
            }
        }
        QVERIFY(files > 0);
        if (!failures.isEmpty())
            qWarning().noquote() << failures.join(QLatin1Char('\n'));
        QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" files changed")));
    }
    // A memo shows every line end as a line break: a value's CR LF stays when its text is not
    // changed, and a changed text keeps the line end the value used.
    void memoLineEnds_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("field"); // what is edited: "label", "trigger", "replace"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("saved");
        QTest::newRow("CR LF, label edited") << 0 << "label" << "L" << "replace" << "line1\r\nline2";
        QTest::newRow("CR LF, text edited") << 0 << "replace" << "line1\nline2\nline3" << "replace" << "line1\r\nline2\r\nline3";
        QTest::newRow("LF, text edited") << 1 << "replace" << "one\ntwo" << "replace" << "one\ntwo";
        QTest::newRow("LF, label edited") << 1 << "label" << "L" << "replace" << "line1\nline2";
        QTest::newRow("form with CR LF, trigger edited") << 4 << "trigger" << ":form2" << "form" << "Hi [[name]]\r\nBye";
        QTest::newRow("lone CR, label edited") << 5 << "label" << "L" << "replace" << "a\rb";
        QTest::newRow("lone CR, line added") << 5 << "replace" << "a\nb\nc" << "replace" << "a\rb\rc";
        QTest::newRow("lone CR, line edited") << 5 << "replace" << "a\nbb" << "replace" << "a\rbb";
        QTest::newRow("mixed, label edited") << 6 << "label" << "L" << "replace" << "l1\r\nl2\nl3";
        QTest::newRow("mixed, last line edited") << 6 << "replace" << "l1\nl2\nl3x" << "replace" << "l1\r\nl2\nl3x";
        QTest::newRow("mixed, first line edited") << 6 << "replace" << "x\nl2\nl3" << "replace" << "x\r\nl2\nl3";
        QTest::newRow("mixed, line put between") << 6 << "replace" << "l1\nl2\nnew\nl3" << "replace" << "l1\r\nl2\nnew\r\nl3";
        QTest::newRow("mixed, line added at the end") << 6 << "replace" << "l1\nl2\nl3\nl4" << "replace" << "l1\r\nl2\nl3\r\nl4";
        QTest::newRow("mixed, first line taken out") << 6 << "replace" << "l2\nl3" << "replace" << "l2\nl3";
    }
    void memoLineEnds()
    {
        QFETCH(int, node);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        Fixture f(QStringLiteral("save/lineends.yml"));
        f.select(node);
        if (field == QLatin1String("label"))
            f.w->EditLbl->setText(typed);
        else if (field == QLatin1String("trigger"))
            f.w->EditTgr->setText(typed);
        else
            f.w->MemoRepl->setPlainText(typed);
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        Dialogs::DialogScript script;
        f.w->BBMtch3Save->trigger();
        QVERIFY(script.questions().isEmpty());
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLMappingPtr m = doc->GetRoot()->GetValue("matches")->AsSequence()->GetMapping(node);
        QCOMPARE(QString::fromStdString(m->GetString(key.toStdString())), saved);
        if (field == QLatin1String("label"))
            QCOMPARE(QString::fromStdString(m->GetString("label")), typed);
    }

    // A match whose replacement is empty (or missing) can be edited: the edit marks it, Save
    // saves it, or says why it cannot; leaving it asks.
    void emptyReplacement_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("problem"); // "" = saved
        QTest::newRow("empty replace") << 2 << "";
        QTest::newRow("no replacement key") << 3 << "The match has no replacement - the match is not saved";
    }
    void emptyReplacement()
    {
        QFETCH(int, node);
        QFETCH(QString, problem);
        Fixture f(QStringLiteral("save/lineends.yml"));
        f.select(node);
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        f.w->EditLbl->setText(QStringLiteral("typed label"));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        const QByteArray before = mdtest::readAll(f.path);
        {
            Dialogs::DialogScript script;
            script.answer(Dialogs::Answer::OK);
            f.w->BBMtch3Save->trigger();
            if (problem.isEmpty()) {
                QVERIFY(script.questions().isEmpty());
                script.clear();
            } else {
                QCOMPARE(script.questions().size(), 1);
                QCOMPARE(script.questions().first().caption, QStringLiteral("Match not saved"));
                QCOMPARE(script.questions().first().text, problem);
            }
        }
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLMappingPtr m = doc->GetRoot()->GetValue("matches")->AsSequence()->GetMapping(node);
        if (problem.isEmpty()) {
            QCOMPARE(QString::fromStdString(m->GetString("label")), QStringLiteral("typed label"));
            QVERIFY(m->ContainsKey("replace"));
            QVERIFY(!f.w->FMtchNotSaved);
            QCOMPARE(f.w->EditLbl->text(), QStringLiteral("typed label"));
            return;
        }
        QCOMPARE(mdtest::readAll(f.path), before);
        // the label is not dropped silently: leaving the match asks
        QVERIFY(f.w->FMtchNotSaved);
        mdtest::ModalAnswer<TfChgOpts> asked([](TfChgOpts *d) { d->BtnCancel->click(); });
        f.select(0);
        QVERIFY(asked.seen());
        QCOMPARE(f.w->EditLbl->text(), QStringLiteral("typed label"));
    }

    // After a save the panel shows the match from its trigger row, also when it was scrolled
    // down to a form.
    void saveScrollsToTrigger()
    {
        Fixture f(QStringLiteral("save/lineends.yml"));
        f.w->resize(900, 420);
        QApplication::processEvents();
        f.select(4);
        QScrollBar *bar = f.w->ScrollBox->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        f.w->EditTgr->setText(QStringLiteral(":form2"));
        Dialogs::DialogScript script;
        f.w->BBMtch3Save->trigger();
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":form2"));
        QCOMPARE(bar->value(), 0);
    }

    // Two windows on one folder, one file open in both: the second save finds the first one's
    // write on disk and asks before it writes over it, however young or old the file; a change
    // of mode alone asks nothing.
    void secondWindowAsksBeforeOverwriting_data()
    {
        QTest::addColumn<QString>("how");    // "window": the other window saves; "chmod": mode only
        QTest::addColumn<int>("age");        // seconds since the file was made, as the clock says
        QTest::addColumn<bool>("overwrite"); // the answer
        QTest::newRow("file of 1 second, no") << "window" << 1 << false;
        QTest::newRow("file of 1 second, yes") << "window" << 1 << true;
        QTest::newRow("file of an hour, no") << "window" << 3600 << false;
        QTest::newRow("mode changed only") << "chmod" << 3600 << true;
    }
    void secondWindowAsksBeforeOverwriting()
    {
        QFETCH(QString, how);
        QFETCH(int, age);
        QFETCH(bool, overwrite);
        Clock::FixedTime fixed(QDateTime::currentDateTime().addSecs(age));
        Fixture a(QStringLiteral("save/five.yml"));
        auto b = std::make_unique<TfMain>();
        b->WriteSleep = [](int) {};
        b->show();
        QVERIFY(mdtest::openFile(*b, QStringLiteral("test.yml")));
        QVERIFY(b->TVTgr->topLevelItemCount() > 2);
        if (how == QLatin1String("window")) {
            a.select(0);
            a.w->EditLbl->setText(QStringLiteral("label of A"));
            QVERIFY(a.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        } else {
            QVERIFY(QFile::setPermissions(a.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ReadOther));
        }
        const QByteArray onDisk = mdtest::readAll(a.path);
        b->TVTgr->setCurrentItem(b->TVTgr->topLevelItem(2));
        b->EditLbl->setText(QStringLiteral("label of B"));
        Dialogs::DialogScript script;
        const bool asks = how == QLatin1String("window");
        if (asks)
            script.answer(overwrite ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        const bool saved = b->BBMtch3SaveClickToNode(nullptr, 0, false);
        if (!asks) {
            QVERIFY(script.questions().isEmpty());
            QVERIFY(saved);
            QVERIFY(mdtest::readAll(a.path).contains("label of B"));
            return;
        }
        QCOMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().first();
        QCOMPARE(q.caption, QStringLiteral("File changed"));
        QCOMPARE(q.text, QDir::toNativeSeparators(a.path)
                             + QStringLiteral("\r\nhas been changed by another program since it was loaded.\r\n"
                                              "Saving writes over the other program's version.\r\n"
                                              "Do you want to overwrite it?"));
        QCOMPARE(q.defaultButton, Dialogs::Answer::No);
        QCOMPARE(saved, overwrite);
        if (overwrite) {
            QVERIFY(mdtest::readAll(a.path).contains("label of B"));
            return;
        }
        // A's edit is on disk as A wrote it; B keeps its edit unsaved, and asks again.
        QCOMPARE(mdtest::readAll(a.path), onDisk);
        QVERIFY(onDisk.contains("label of A"));
        QCOMPARE(b->EditLbl->text(), QStringLiteral("label of B"));
        QVERIFY(b->FMtchNotSaved);
        QVERIFY(mdtest::currentMatchCaption(*b).endsWith(QLatin1Char('*')));
        script.answer(Dialogs::Answer::No);
        QVERIFY(!b->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(script.questions().size(), 2);
        // the delete asks too
        script.answer(Dialogs::Answer::Yes).answer(Dialogs::Answer::No);
        b->BBMtch1DelClick();
        QCOMPARE(script.questions().size(), 4);
        QCOMPARE(script.questions().at(3).caption, QStringLiteral("File changed"));
        QCOMPARE(mdtest::readAll(a.path), onDisk);
    }

    // The file's folder is no longer the one it was read from (removed or unmounted, another
    // made at its path): the save asks, and No writes nothing there.
    void replacedFolderAsked_data()
    {
        QTest::addColumn<bool>("copyIn"); // the new folder holds a copy of the file
        QTest::newRow("new folder with a copy") << true;
        QTest::newRow("new empty folder") << false;
    }
    void replacedFolderAsked()
    {
        QFETCH(bool, copyIn);
        Fixture f(QStringLiteral("save/five.yml"));
        const QString folder = f.env.matchFolder;
        const QByteArray before = mdtest::readAll(f.path);
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".gone")));
        QVERIFY(QDir().mkpath(folder));
        if (copyIn)
            QVERIFY(mdtest::writeAll(f.path, before));
        f.select(1);
        f.w->EditLbl->setText(QStringLiteral("edited"));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::No);
        QVERIFY(!f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("Folder changed"));
        QCOMPARE(script.questions().first().text,
                 QDir::toNativeSeparators(f.path)
                     + QStringLiteral("\r\nis no longer in the folder it was read from: that folder was removed or "
                                      "unmounted, and another folder now stands at its path.\r\n"
                                      "Do you want to save it into this folder anyway?"));
        QCOMPARE(QFileInfo::exists(f.path), copyIn);
        if (copyIn)
            QCOMPARE(mdtest::readAll(f.path), before);
        QCOMPARE(mdtest::readAll(folder + QStringLiteral(".gone/test.yml")), before);
        QVERIFY(f.w->FMtchNotSaved);
    }

    // A match file of several names (hard links): the save gives every name the new text and
    // keeps the one file; nothing is left beside it.
    void linkedFileSaved_data()
    {
        QTest::addColumn<bool>("outsideFolder");
        QTest::newRow("other name in the folder") << false;
        QTest::newRow("other name elsewhere") << true;
    }
    void linkedFileSaved()
    {
        QFETCH(bool, outsideFolder);
        Fixture f(QStringLiteral("save/five.yml"));
        const QString other = outsideFolder ? f.env.config + QStringLiteral("/other.yml")
                                            : f.env.match(QStringLiteral("other.yml"));
        QVERIFY(::link(QFile::encodeName(f.path).constData(), QFile::encodeName(other).constData()) == 0);
        struct stat before {};
        QVERIFY(::stat(QFile::encodeName(f.path).constData(), &before) == 0);
        const QStringList filesBefore = QDir(f.env.matchFolder).entryList(QDir::Files | QDir::Hidden);
        f.select(1);
        f.w->EditLbl->setText(QStringLiteral("through every name"));
        Dialogs::DialogScript script;
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QVERIFY(script.questions().isEmpty());
        const QByteArray saved = mdtest::readAll(f.path);
        QVERIFY(saved.contains("label: through every name"));
        QCOMPARE(mdtest::readAll(other), saved);
        struct stat after {};
        QVERIFY(::stat(QFile::encodeName(f.path).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
        QCOMPARE(QDir(f.env.matchFolder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // A name as long as the system allows is saved: the temporary name fits.
    void longestNameSaved()
    {
        const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".yml");
        QCOMPARE(QFile::encodeName(name).size(), 255);
        Fixture f(QStringLiteral("save/five.yml"), name);
        QVERIFY(f.w->TVTgr->topLevelItemCount() > 1);
        f.select(1);
        f.w->EditLbl->setText(QStringLiteral("long name"));
        Dialogs::DialogScript script;
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QVERIFY(script.questions().isEmpty());
        QVERIFY(mdtest::readAll(f.path).contains("label: long name"));
        // no temporary file is left beside it
        QCOMPARE(QDir(f.env.matchFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A failure that another attempt cannot mend is told at once, without pauses; a passing one
    // is tried five times.
    void lastingFailureNotRetried_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QList<int>>("pauses");
        QTest::newRow("no space left") << ENOSPC << 1 << QList<int>{};
        QTest::newRow("read-only file system") << EROFS << 1 << QList<int>{};
        QTest::newRow("no permission") << EACCES << 1 << QList<int>{};
        QTest::newRow("busy") << EBUSY << 5 << QList<int>{100, 200, 300, 300};
    }
    void lastingFailureNotRetried()
    {
        QFETCH(int, error);
        QFETCH(int, attempts);
        QFETCH(QList<int>, pauses);
        Fixture f(QStringLiteral("save/five.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        int tries = 0;
        QList<int> slept;
        f.w->WriteSleep = [&](int ms) { slept << ms; };
        f.w->WriteBytes = [&](const QString &path, const QByteArray &) {
            ++tries;
            throw TFileWriteError(path, QString::fromLocal8Bit(std::strerror(error)), error);
        };
        f.select(1);
        f.w->EditTgr->setText(QStringLiteral(":edited"));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        QVERIFY(!f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(tries, attempts);
        QCOMPARE(slept, pauses);
        QCOMPARE(script.questions().size(), 1);
        QVERIFY(script.questions().first().text.startsWith(QStringLiteral("Error saving: Cannot write")));
        QCOMPARE(mdtest::readAll(f.path), before);
        QVERIFY(f.w->FMtchNotSaved);
    }

    // A reload while a field dialog is open (another program changed the file and the watch
    // reloads it) closes the dialog: its text goes into no match, least of all the one the
    // reload shows.
    void reloadClosesFieldDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("search terms") << "terms";
        QTest::newRow("triggers") << "triggers";
    }
    void reloadClosesFieldDialog()
    {
        QFETCH(QString, dialog);
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(2);
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":c"));
        bool openAfterReload = true;
        mdtest::ModalAnswer<TfLineList> answer([&](TfLineList *dlg) {
            dlg->Memo->setPlainText(QStringLiteral("typed"));
            // another program's change, reloaded as the watch reloads it
            QByteArray bytes = mdtest::readAll(f.path);
            bytes.replace("replace: A", "replace: AA");
            QVERIFY(mdtest::writeAll(f.path, bytes));
            f.w->LVFileDblClick();
            openAfterReload = dlg->isVisible();
            if (dlg->isVisible())
                dlg->BtnOK->click();
        });
        if (dialog == QLatin1String("terms"))
            f.w->BtnST->click();
        else
            f.w->BtnTgrsClick();
        QVERIFY(answer.seen());
        QVERIFY(!openAfterReload);
        // the reload shows the first match, as the file now holds it, untouched
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":a"));
        QCOMPARE(f.w->EditST->text(), QString());
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
    }
};

QTEST_MAIN(TstMatchSave)
#include "tst_matchsave.moc"
