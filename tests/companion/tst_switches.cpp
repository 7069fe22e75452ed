// The option and variable switches of the match panel (what they enable, check and empty, and
// what reaches the file), the focus hand-over of the fields edited through a dialog, and the
// window icons of the field dialogs.
#include "Clock.h"
#include "Glyphs.h"
#include "MdTestUtil.h"
#include "Metadata.h"
#include "VersionInfo.h"
#include "fmChgOpts.h"
#include "fmFields.h"

using namespace Orvane::YAML;

namespace {

using S = QString;

const QDateTime FixedNow(QDate(2026, 5, 6), QTime(7, 8, 9));

// A value tree as text in its own key order: {k: v, ...}, [a, b], scalars as they read.
QString dump(const IYAMLValuePtr &v)
{
    if (!v || v->IsNull())
        return QString();
    if (v->IsScalar())
        return QString::fromStdString(v->AsString());
    QStringList parts;
    if (v->IsMapping()) {
        const IYAMLMappingPtr m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            parts << QString::fromStdString(m->GetKey(i)) + QStringLiteral(": ") + dump(m->GetValue(m->GetKey(i)));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    const IYAMLSequencePtr s = v->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i)
        parts << dump(s->GetItem(i));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QStringList matchDumps(const QString &path)
{
    const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    QStringList out;
    const IYAMLSequencePtr seq = doc->GetRoot()->GetValue("matches")->AsSequence();
    for (int i = 0; i < seq->GetCount(); ++i)
        out << dump(seq->GetItem(i));
    return out;
}

const QString Full = QStringLiteral("{trigger: :full, replace: {{c}}, ");
const QString FullVars = QStringLiteral("{name: c, type: clipboard}, "
                                        "{name: d, type: date, params: {format: %H:%M, locale: en-GB}}, "
                                        "{name: ch, type: choice, params: {values: [red, green]}}, "
                                        "{name: r, type: random, params: {choices: [one, two]}}, "
                                        "{name: e, type: echo, params: {echo: text}}");
const QString FullOpts = QStringLiteral("word: true, force_mode: keys, propagate_case: true, uppercase_style: capitalize_words, ");

} // namespace

class TstSwitches : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

    struct Fixture : mdtest::WindowOnFile
    {
        Fixture() : WindowOnFile(QStringLiteral("switches/options.yml")) {}
        template <class T = QWidget>
        T *child(const QString &name)
        {
            T *c = w->findChild<T *>(name);
            if (!c)
                qWarning() << S("no control") << name;
            return c;
        }
    };

    // "Name" clicks the control; "Name=text" sets an edit's or memo's text ("\n" for a new line).
    static bool act(Fixture &f, const QString &step)
    {
        const qsizetype eq = step.indexOf(QLatin1Char('='));
        if (eq < 0) {
            auto *b = f.child<QAbstractButton>(step);
            if (!b)
                return false;
            b->click();
            return true;
        }
        const QString name = step.left(eq);
        const QString text = step.mid(eq + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        if (auto *e = f.w->findChild<QLineEdit *>(name)) {
            e->setText(text);
            return true;
        }
        if (auto *m = f.w->findChild<QPlainTextEdit *>(name)) {
            m->setPlainText(text);
            return true;
        }
        qWarning() << S("no field") << name;
        return false;
    }

    static QString fieldText(QWidget *w)
    {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            return m->toPlainText();
        return QStringLiteral("<not a field>");
    }

private slots:
    void initTestCase()
    {
        viewer = new TfError(TErrorViewerProgram::Matchdash);
    }

    void cleanupTestCase()
    {
        delete viewer;
    }

    // Turning a switch by hand: the controls it governs, the mark, and the match as saved.
    void switchEffects_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<QStringList>("steps");      // after turning the switch
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("unchecked");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("saved");

        const QStringList words{QStringLiteral("RadWdAll"), QStringLiteral("RadWdLt"), QStringLiteral("RadWdRt")};
        const QStringList forces{QStringLiteral("RadClip"), QStringLiteral("RadKeys")};
        const QStringList dateEdits{QStringLiteral("EditDate"), QStringLiteral("EditFmt"), QStringLiteral("EditOff"),
                                    QStringLiteral("EditLoc"), QStringLiteral("EditTz")};
        const QString a = QStringLiteral("{trigger: :a, replace: A");

        QTest::newRow("word on") << 0 << S("SldrWord") << QStringList() << words << QStringList()
                                 << QStringList{"RadWdAll"} << QStringList{"RadWdLt", "RadWdRt"} << QStringList()
                                 << a + ", word: true}";
        QTest::newRow("word on, left") << 0 << S("SldrWord") << QStringList{"RadWdLt"} << words << QStringList()
                                       << QStringList{"RadWdLt"} << QStringList{"RadWdAll", "RadWdRt"} << QStringList()
                                       << a + ", left_word: true}";
        QTest::newRow("word on, right") << 0 << S("SldrWord") << QStringList{"RadWdRt"} << words << QStringList()
                                        << QStringList{"RadWdRt"} << QStringList{"RadWdAll", "RadWdLt"} << QStringList()
                                        << a + ", right_word: true}";
        QTest::newRow("word on, word clicked again") << 0 << S("SldrWord") << QStringList{"RadWdAll"} << words << QStringList()
                                                     << QStringList{"RadWdAll"} << QStringList{"RadWdLt", "RadWdRt"}
                                                     << QStringList() << a + ", word: true}";
        QTest::newRow("force on, keys, then clipboard") << 0 << S("SldrForce") << QStringList{"RadKeys", "RadClip"} << forces
                                                        << QStringList() << QStringList{"RadClip"} << QStringList{"RadKeys"}
                                                        << QStringList() << a + ", force_mode: clipboard}";
        QTest::newRow("force on") << 0 << S("SldrForce") << QStringList() << forces << QStringList()
                                  << QStringList{"RadClip"} << QStringList{"RadKeys"} << QStringList()
                                  << a + ", force_mode: clipboard}";
        QTest::newRow("force on, keys") << 0 << S("SldrForce") << QStringList{"RadKeys"} << forces << QStringList()
                                        << QStringList{"RadKeys"} << QStringList{"RadClip"} << QStringList()
                                        << a + ", force_mode: keys}";
        QTest::newRow("case on") << 0 << S("SldrCase") << QStringList() << QStringList{"ChkCaps"} << QStringList()
                                 << QStringList() << QStringList{"ChkCaps"} << QStringList()
                                 << a + ", propagate_case: true}";
        QTest::newRow("case on, capitalize") << 0 << S("SldrCase") << QStringList{"ChkCaps"} << QStringList{"ChkCaps"}
                                             << QStringList() << QStringList{"ChkCaps"} << QStringList() << QStringList()
                                             << a + ", propagate_case: true, uppercase_style: capitalize_words}";
        QTest::newRow("clipboard on") << 0 << S("SldrClip") << QStringList{"EditClip=clip"} << QStringList{"EditClip"}
                                      << QStringList() << QStringList() << QStringList() << QStringList()
                                      << a + ", vars: [{name: clip, type: clipboard}]}";
        QTest::newRow("date on") << 0 << S("SldrDate") << QStringList{"EditDate=d", "EditFmt=%Y", "EditTz=UTC"}
                                 << dateEdits + QStringList{"BtnFmt"} << QStringList() << QStringList() << QStringList()
                                 << QStringList() << a + ", vars: [{name: d, type: date, params: {format: %Y, tz: UTC}}]}";
        QTest::newRow("choice on") << 0 << S("SldrChoice") << QStringList{"EditChoice=ch", "MemoChoice= x \\n\\ny"}
                                   << QStringList{"EditChoice", "MemoChoice", "BtnChoice"} << QStringList() << QStringList()
                                   << QStringList() << QStringList()
                                   << a + ", vars: [{name: ch, type: choice, params: {values: [x, y]}}]}";
        QTest::newRow("random on") << 0 << S("SldrRnd") << QStringList{"EditRnd=r", "MemoRnd=one\\ntwo"}
                                   << QStringList{"EditRnd", "MemoRnd", "BtnRnd"} << QStringList() << QStringList()
                                   << QStringList() << QStringList()
                                   << a + ", vars: [{name: r, type: random, params: {choices: [one, two]}}]}";
        QTest::newRow("echo on") << 0 << S("SldrEcho") << QStringList{"EditNameEcho=e", "EditParamsEcho=hi"}
                                 << QStringList{"EditNameEcho", "EditParamsEcho"} << QStringList() << QStringList()
                                 << QStringList() << QStringList() << a + ", vars: [{name: e, type: echo, params: {echo: hi}}]}";

        const QString vars = QStringLiteral("vars: [") + FullVars + QStringLiteral("]}");
        QString noClip = FullVars;
        noClip.remove(QStringLiteral("{name: c, type: clipboard}, "));
        QString noDate = FullVars;
        noDate.remove(QStringLiteral("{name: d, type: date, params: {format: %H:%M, locale: en-GB}}, "));
        QString noChoice = FullVars;
        noChoice.remove(QStringLiteral("{name: ch, type: choice, params: {values: [red, green]}}, "));
        QString noRnd = FullVars;
        noRnd.remove(QStringLiteral("{name: r, type: random, params: {choices: [one, two]}}, "));
        QString noEcho = FullVars;
        noEcho.remove(QStringLiteral(", {name: e, type: echo, params: {echo: text}}"));

        QTest::newRow("word off") << 1 << S("SldrWord") << QStringList() << QStringList() << words << QStringList() << words
                                  << QStringList()
                                  << Full + "force_mode: keys, propagate_case: true, uppercase_style: capitalize_words, " + vars;
        QTest::newRow("force off") << 1 << S("SldrForce") << QStringList() << QStringList() << forces << QStringList() << forces
                                   << QStringList()
                                   << Full + "word: true, propagate_case: true, uppercase_style: capitalize_words, " + vars;
        QTest::newRow("case off") << 1 << S("SldrCase") << QStringList() << QStringList() << QStringList{"ChkCaps"}
                                  << QStringList() << QStringList{"ChkCaps"} << QStringList()
                                  << Full + "word: true, force_mode: keys, " + vars;
        QTest::newRow("clipboard off") << 1 << S("SldrClip") << QStringList() << QStringList() << QStringList{"EditClip"}
                                       << QStringList() << QStringList() << QStringList{"EditClip"}
                                       << Full + FullOpts + "vars: [" + noClip + "]}";
        QTest::newRow("date off") << 1 << S("SldrDate") << QStringList() << QStringList() << dateEdits + QStringList{"BtnFmt"}
                                  << QStringList() << QStringList() << dateEdits
                                  << Full + FullOpts + "vars: [" + noDate + "]}";
        QTest::newRow("choice off") << 1 << S("SldrChoice") << QStringList() << QStringList()
                                    << QStringList{"EditChoice", "MemoChoice", "BtnChoice"} << QStringList() << QStringList()
                                    << QStringList{"EditChoice", "MemoChoice"} << Full + FullOpts + "vars: [" + noChoice + "]}";
        QTest::newRow("random off") << 1 << S("SldrRnd") << QStringList() << QStringList()
                                    << QStringList{"EditRnd", "MemoRnd", "BtnRnd"} << QStringList() << QStringList()
                                    << QStringList{"EditRnd", "MemoRnd"} << Full + FullOpts + "vars: [" + noRnd + "]}";
        QTest::newRow("echo off") << 1 << S("SldrEcho") << QStringList() << QStringList()
                                  << QStringList{"EditNameEcho", "EditParamsEcho"} << QStringList() << QStringList()
                                  << QStringList{"EditNameEcho", "EditParamsEcho"} << Full + FullOpts + "vars: [" + noEcho + "]}";
    }

    void switchEffects()
    {
        QFETCH(int, node);
        QFETCH(QString, sw);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, unchecked);
        QFETCH(QStringList, emptied);
        QFETCH(QString, saved);

        Clock::FixedTime fixed(FixedNow);
        Fixture f;
        const QStringList before = matchDumps(f.path);
        f.select(node);
        auto *sldr = f.child<QCheckBox>(sw);
        QVERIFY(sldr);
        const bool wasOn = sldr->isChecked();
        // the fixture shows each switch in the state the row turns it away from
        QCOMPARE(wasOn, node == 1);
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));

        sldr->click();
        QCOMPARE(sldr->isChecked(), !wasOn);
        for (const QString &step : steps)
            QVERIFY2(act(f, step), qPrintable(step));

        for (const QString &name : enabled) {
            auto *c = f.child(name);
            QVERIFY(c);
            QVERIFY2(c->isEnabled(), qPrintable(name));
        }
        for (const QString &name : disabled) {
            auto *c = f.child(name);
            QVERIFY(c);
            QVERIFY2(!c->isEnabled(), qPrintable(name));
        }
        for (const QString &name : checked) {
            auto *c = f.child<QAbstractButton>(name);
            QVERIFY(c);
            QVERIFY2(c->isChecked(), qPrintable(name));
        }
        for (const QString &name : unchecked) {
            auto *c = f.child<QAbstractButton>(name);
            QVERIFY(c);
            QVERIFY2(!c->isChecked(), qPrintable(name));
        }
        for (const QString &name : emptied) {
            auto *c = f.child(name);
            QVERIFY(c);
            QVERIFY2(fieldText(c).isEmpty(), qPrintable(name));
        }

        // a change of the saved match is marked and may be saved
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        QVERIFY(f.w->BBMtch3Save->isEnabled());

        f.w->BBMtch3SaveClick();
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));

        const QByteArray bytes = mdtest::readAll(f.path);
        const QList<QByteArray> lines = bytes.split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(0).trimmed(), "# Saved with Matchdash version " + VersionInfo::self().productVersion().toUtf8());
        QCOMPARE(lines.at(1).trimmed(), QByteArray("# Saved at 2026-05-06 07:08:09"));

        QStringList expected = before;
        expected[node] = saved;
        const QStringList after = matchDumps(f.path);
        if (after != expected)
            qWarning().noquote() << S("saved:") << after.value(node);
        QCOMPARE(after, expected);
        // shown again from the file, the switch keeps its new state
        QCOMPARE(sldr->isChecked(), !wasOn);
    }

    // A match shown without an option or variable offers none of the controls behind its switches.
    void switchesOffWhenShown_data()
    {
        QTest::addColumn<bool>("afterFull");
        QTest::newRow("first match shown") << false;
        QTest::newRow("after a match with every option") << true;
    }

    void switchesOffWhenShown()
    {
        QFETCH(bool, afterFull);
        Fixture f;
        if (afterFull)
            f.select(1);
        f.select(0);
        for (QCheckBox *sw : {f.w->SldrWord, f.w->SldrForce, f.w->SldrCase, f.w->SldrClip, f.w->SldrDate,
                              f.w->SldrChoice, f.w->SldrRnd, f.w->SldrEcho})
            QVERIFY2(!sw->isChecked(), qPrintable(sw->objectName()));
        for (QWidget *c : std::initializer_list<QWidget *>{
                 f.w->RadWdAll, f.w->RadWdLt, f.w->RadWdRt, f.w->RadClip, f.w->RadKeys, f.w->ChkCaps, f.w->EditClip,
                 f.w->EditDate, f.w->EditFmt, f.w->BtnFmt, f.w->EditOff, f.w->EditLoc, f.w->EditTz, f.w->EditChoice,
                 f.w->MemoChoice, f.w->BtnChoice, f.w->EditRnd, f.w->MemoRnd, f.w->BtnRnd, f.w->EditNameEcho,
                 f.w->EditParamsEcho})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{f.w->RadWdAll, f.w->RadWdLt, f.w->RadWdRt,
                                                                           f.w->RadClip, f.w->RadKeys, f.w->ChkCaps})
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
        QVERIFY(f.w->EditFmt->text().isEmpty());
        QVERIFY(f.w->MemoChoice->toPlainText().isEmpty());
    }

    // An option is on for each spelling of true Espanso reads, a key merged in from an anchor
    // included, and showing it changes nothing to save; any other text leaves it off.
    void trueSpellingsSwitchOn_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("wordRadio"); // empty: the word switch off
        QTest::addColumn<bool>("caseOn");
        QTest::newRow("true") << 0 << S("RadWdAll") << true;
        QTest::newRow("merged from an anchor") << 1 << S("RadWdAll") << true;
        QTest::newRow("True and TRUE") << 2 << S("RadWdLt") << true;
        QTest::newRow("other texts") << 3 << QString() << false;
    }

    void trueSpellingsSwitchOn()
    {
        QFETCH(int, node);
        QFETCH(QString, wordRadio);
        QFETCH(bool, caseOn);
        mdtest::WindowOnFile f(QStringLiteral("switches/merged.yml"));
        f.select(node == 0 ? 3 : 0); // another match first: what is shown is this match's own
        f.select(node);
        QCOMPARE(f.w->SldrWord->isChecked(), !wordRadio.isEmpty());
        for (QRadioButton *r : {f.w->RadWdAll, f.w->RadWdLt, f.w->RadWdRt})
            QCOMPARE(r->isChecked(), r->objectName() == wordRadio);
        QCOMPARE(f.w->SldrCase->isChecked(), caseOn);
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
    }

    // Turning a variable switch on with nothing filled in changes nothing to save.
    void emptyVarSwitchMarksNothing_data()
    {
        QTest::addColumn<QString>("sw");
        for (const char *name : {"SldrClip", "SldrDate", "SldrChoice", "SldrRnd", "SldrEcho"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void emptyVarSwitchMarksNothing()
    {
        QFETCH(QString, sw);
        Fixture f;
        f.select(0);
        auto *sldr = f.child<QCheckBox>(sw);
        QVERIFY(sldr && !sldr->isChecked());
        sldr->click();
        QVERIFY(sldr->isChecked());
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
    }

    // Showing another var tab runs the var switches again: a switch turned off stays emptied, and
    // turned on again it shows the variable as it was.
    void dateOffStaysEmptyUntilOnAgain()
    {
        Fixture f;
        f.select(1);
        QCOMPARE(f.w->EditFmt->text(), QStringLiteral("%H:%M"));
        const QList<QLineEdit *> edits{f.w->EditDate, f.w->EditFmt, f.w->EditOff, f.w->EditLoc, f.w->EditTz};
        QStringList shown;
        for (QLineEdit *e : edits)
            shown << e->text();
        f.w->SldrDate->click();
        for (int i = 0; i < f.w->PgCtrlVar->count(); ++i)
            f.w->PgCtrlVar->setCurrentIndex(i);
        QVERIFY(!f.w->SldrDate->isChecked());
        for (QLineEdit *e : edits)
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        f.w->SldrDate->click();
        QVERIFY(f.w->SldrDate->isChecked());
        QStringList again;
        for (QLineEdit *e : edits) {
            QVERIFY2(e->isEnabled(), qPrintable(e->objectName()));
            again << e->text();
        }
        QCOMPARE(again, shown);
        QVERIFY(f.w->BtnFmt->isEnabled());
    }

    // A field edited through a dialog hands the focus to its button.
    void focusGoesToDialogButton_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("focus");
        QTest::newRow("multi trigger") << 2 << QString() << S("EditTgr") << S("BtnTgrs");
        QTest::newRow("single trigger keeps it") << 0 << QString() << S("EditTgr") << S("EditTgr");
        QTest::newRow("search terms") << 0 << QString() << S("EditST") << S("BtnST");
        QTest::newRow("date format") << 1 << S("TabDate") << S("EditFmt") << S("BtnFmt");
        QTest::newRow("choice values") << 1 << S("TabChoice") << S("MemoChoice") << S("BtnChoice");
        QTest::newRow("random choices") << 1 << S("TabRnd") << S("MemoRnd") << S("BtnRnd");
        QTest::newRow("form layout") << 3 << S("TabForm") << S("MemoForm") << S("BtnForm");
    }

    void focusGoesToDialogButton()
    {
        QFETCH(int, node);
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QFETCH(QString, focus);
        Fixture f;
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.select(node);
        if (!tab.isEmpty()) {
            auto *page = f.child(tab);
            QVERIFY(page);
            f.w->PgCtrlVar->setCurrentWidget(page);
        }
        auto *target = f.child(field);
        QVERIFY(target);
        QVERIFY(target->isVisible() && target->isEnabled());
        f.w->BBMtch->setFocus();
        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // The field dialogs that carry a window icon take it from Matchdash's list.
    void dialogIcons_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("index");
        QTest::newRow("form editor") << S("TfForm") << 11;
        QTest::newRow("unsaved changes") << S("TfChgOpts") << 9;
    }

    void dialogIcons()
    {
        QFETCH(QString, dialog);
        QFETCH(int, index);
        std::unique_ptr<QDialog> dlg;
        if (dialog == QLatin1String("TfForm"))
            dlg = std::make_unique<TfForm>();
        else
            dlg = std::make_unique<TfChgOpts>();
        const QImage shown = dlg->windowIcon().pixmap(32, 32).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, Glyphs::ILExtraDash()->icon(index).pixmap(32, 32).toImage());
        // another glyph of the list looks different, so the comparison tells them apart
        QVERIFY(shown != Glyphs::ILExtraDash()->icon(index == 9 ? 11 : 9).pixmap(32, 32).toImage());
    }
};

QTEST_MAIN(TstSwitches)
#include "tst_switches.moc"
