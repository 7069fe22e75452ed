// The field dialogs of the match panel as a user works them with the keyboard: Tab moves on to
// the buttons (it is never typed into an entry), Enter on OK takes the entries, and what the
// save writes holds each entry trimmed, as the comma list of the panel holds them.
#include "CommaText.h"
#include "MdTestUtil.h"
#include "fmFields.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace Orvane::YAML;

namespace {

// The texts of a list in the saved file: matches[index][key] (a key of a var's params when
// param is given).
QStringList listIn(const QString &path, int index, const char *key, const char *param = nullptr)
{
    const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    IYAMLMappingPtr m = doc->GetRoot()->GetValue("matches")->AsSequence()->GetItem(index)->AsMapping();
    if (param)
        m = m->GetValue("vars")->AsSequence()->GetItem(0)->AsMapping()->GetValue("params")->AsMapping();
    QStringList out;
    const IYAMLValuePtr v = m->GetValue(param ? param : key);
    if (v->IsScalar())
        return {QString::fromStdString(v->AsString())};
    const IYAMLSequencePtr s = v->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i)
        out << QString::fromStdString(s->GetItem(i)->AsString());
    return out;
}

struct Row
{
    int node;           // the tree node of the match
    const char *button; // the panel's button that opens the dialog
    const char *memo;   // the dialog's memo
    const char *ok;     // the dialog's OK button
};

Row rowOf(const QString &what)
{
    if (what == QLatin1String("triggers"))
        return {0, "BtnTgrs", "MemoTgrs", "BtnOK"};
    if (what == QLatin1String("search terms"))
        return {0, "BtnST", "MemoST", "BtnOK"};
    if (what == QLatin1String("choices"))
        return {1, "BtnChoice", "MemoChoice", "BtnOK"};
    if (what == QLatin1String("random items"))
        return {2, "BtnRnd", "MemoRnd", "BtnOK"};
    return {3, "BtnForm", "MemoForm", "BtnSave"};
}

// What the file holds for the dialog's field after the save.
QStringList savedField(const QString &what, const QString &path)
{
    if (what == QLatin1String("triggers"))
        return listIn(path, 0, "triggers");
    if (what == QLatin1String("search terms"))
        return listIn(path, 0, "search_terms");
    if (what == QLatin1String("choices"))
        return listIn(path, 1, "vars", "values");
    if (what == QLatin1String("random items"))
        return listIn(path, 2, "vars", "choices");
    return listIn(path, 3, "form");
}

} // namespace

class TstFields : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

    void addRows()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("Edit triggers") << QStringLiteral("triggers") << QStringList{":q1", ":q2", ":q3"};
        QTest::newRow("Edit search terms") << QStringLiteral("search terms") << QStringList{"one", "two", ":q3"};
        QTest::newRow("Edit choices") << QStringLiteral("choices") << QStringList{"one", "two", ":q3"};
        QTest::newRow("Edit items") << QStringLiteral("random items") << QStringList{"a", "b", ":q3"};
        QTest::newRow("Form editor") << QStringLiteral("form") << QStringList{"Hi [[name]]\n:q3"};
    }

private slots:
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // An entry added at the end of the memo, then Tab to OK and Enter, then Save: the entry is
    // in the file as typed, without a tab, and the focus went to OK at the first Tab.
    void tabMovesToTheButtons_data() { addRows(); }
    void tabMovesToTheButtons()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, saved);
        const Row row = rowOf(what);
        mdtest::WindowOnFile f(QStringLiteral("fields/lists.yml"));
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.select(row.node);
        QString typed, focusAfterTab;
        int tabs = 0;
        bool reachedOk = false;
        mdtest::ModalAnswer<QDialog> answer([&](QDialog *d) {
            auto *memo = d->findChild<QPlainTextEdit *>(QLatin1String(row.memo));
            auto *ok = d->findChild<QPushButton *>(QLatin1String(row.ok));
            if (!memo || !ok) {
                d->reject();
                return;
            }
            // the keys go where the focus is, in the active dialog
            d->activateWindow();
            memo->setFocus();
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == memo; }, 5000)) {
                d->reject();
                return;
            }
            memo->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, QStringLiteral(":q3"));
            // Tab until the focus is on OK (a read-only tip memo may lie between), at most three
            while (QApplication::focusWidget() != ok && tabs < 3) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ++tabs;
                if (tabs == 1)
                    focusAfterTab = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            }
            typed = memo->toPlainText();
            reachedOk = QApplication::focusWidget() == ok;
            if (reachedOk)
                QTest::keyClick(ok, Qt::Key_Return);
            if (d->isVisible())
                d->reject();
        });
        f.w->findChild<QPushButton *>(QLatin1String(row.button))->click();
        QVERIFY(answer.seen());
        QVERIFY2(!typed.contains(QLatin1Char('\t')), qPrintable(typed));
        QVERIFY2(focusAfterTab != QLatin1String(row.memo), qPrintable(focusAfterTab));
        QVERIFY2(reachedOk, qPrintable(QString::number(tabs) + QStringLiteral(" tabs, then ") + focusAfterTab));
        QCOMPARE(typed.section(QLatin1Char('\n'), -1), QStringLiteral(":q3"));
        QVERIFY(f.w->FMtchNotSaved);
        f.w->BBMtch3Save->trigger();
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::readAll(f.path).contains('\t'));
        QCOMPARE(savedField(what, f.path), saved);
    }

    // Blanks and tabs around an entry (pasted, or typed before the dialog took Tab) are not
    // part of it: the field and the file hold the entry trimmed; lines of blanks go.
    void entriesTrimmed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("triggers") << QStringLiteral("triggers") << QStringLiteral(":q1\n:q3\t\t\n \t\n  :q4 ")
                                  << QStringList{":q1", ":q3", ":q4"};
        QTest::newRow("triggers, a comma inside") << QStringLiteral("triggers") << QStringLiteral("\ta, b \n:q2")
                                                  << QStringList{"a, b", ":q2"};
        QTest::newRow("search terms") << QStringLiteral("search terms") << QStringLiteral(" one\t\ntwo  \n\t")
                                      << QStringList{"one", "two"};
        QTest::newRow("choices") << QStringLiteral("choices") << QStringLiteral("one\t\n\t two")
                                 << QStringList{"one", "two"};
        QTest::newRow("random items") << QStringLiteral("random items") << QStringLiteral("\ta\nb \t")
                                      << QStringList{"a", "b"};
    }
    void entriesTrimmed()
    {
        QFETCH(QString, what);
        QFETCH(QString, memo);
        QFETCH(QStringList, saved);
        const Row row = rowOf(what);
        mdtest::WindowOnFile f(QStringLiteral("fields/lists.yml"));
        f.select(row.node);
        mdtest::ModalAnswer<QDialog> answer([&](QDialog *d) {
            d->findChild<QPlainTextEdit *>(QLatin1String(row.memo))->setPlainText(memo);
            d->findChild<QPushButton *>(QLatin1String(row.ok))->click();
        });
        f.w->findChild<QPushButton *>(QLatin1String(row.button))->click();
        QVERIFY(answer.seen());
        f.w->BBMtch3Save->trigger();
        QVERIFY(!f.w->FMtchNotSaved);
        QCOMPARE(savedField(what, f.path), saved);
        // the dialog opened again shows the entries one a line, as saved
        QString shown;
        mdtest::ModalAnswer<QDialog> look([&](QDialog *d) {
            shown = d->findChild<QPlainTextEdit *>(QLatin1String(row.memo))->toPlainText();
            d->reject();
        });
        f.select(row.node);
        f.w->findChild<QPushButton *>(QLatin1String(row.button))->click();
        QVERIFY(look.seen());
        QCOMPARE(shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts), saved);
    }

    // Entries that carry blanks in the file (a trigger that fires after a space, a quoted term)
    // open as they are, and stay so when the user presses OK with them unchanged or adds an
    // entry of his own, which is trimmed.
    void keptEntriesStay_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("saved");
        const QString trgs = QStringLiteral("\\a \n\\alpha ");
        const QString terms = QStringLiteral(" alpha\nbeta\n gamma ");
        QTest::newRow("triggers, OK") << QStringLiteral("triggers") << QString() << trgs
                                      << QStringList{"\\a ", "\\alpha "};
        QTest::newRow("triggers, one added") << QStringLiteral("triggers") << QStringLiteral("\n :q3\t")
                                             << trgs << QStringList{"\\a ", "\\alpha ", ":q3"};
        QTest::newRow("search terms, OK") << QStringLiteral("search terms") << QString() << terms
                                          << QStringList{" alpha", "beta", " gamma "};
        QTest::newRow("search terms, one added")
            << QStringLiteral("search terms") << QStringLiteral("\n\tdelta ") << terms
            << QStringList{" alpha", "beta", " gamma ", "delta"};
    }
    void keptEntriesStay()
    {
        QFETCH(QString, what);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, saved);
        const Row row = rowOf(what);
        mdtest::WindowOnFile f(QStringLiteral("fields/blanks.yml"));
        f.select(0);
        QString opened;
        mdtest::ModalAnswer<QDialog> answer([&](QDialog *d) {
            auto *memo = d->findChild<QPlainTextEdit *>(QLatin1String(row.memo));
            opened = memo->toPlainText();
            memo->moveCursor(QTextCursor::End);
            memo->insertPlainText(typed);
            d->findChild<QPushButton *>(QLatin1String(row.ok))->click();
        });
        f.w->findChild<QPushButton *>(QLatin1String(row.button))->click();
        QVERIFY(answer.seen());
        QCOMPARE(opened, shown);
        f.w->MemoRepl->setPlainText(QStringLiteral("beta"));
        f.w->BBMtch3Save->trigger();
        QVERIFY(!f.w->FMtchNotSaved);
        QCOMPARE(savedField(what, f.path), saved);
    }
};

QTEST_MAIN(TstFields)
#include "tst_fields.moc"
