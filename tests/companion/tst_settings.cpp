// Matchdash's settings dialog against a fixture settings file: the page each opener shows, the
// Update, Sort and Convert pages, Save, Cancel and Close, and the next-check date.
#include "Clock.h"
#include "Converters.h"
#include "VersionInfo.h"
#include "MatchSort.h"
#include "MdTestUtil.h"
#include "fmProps.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QToolButton>

using Dialogs::Answer;

namespace {

const QDateTime FixedNow(QDate(2026, 5, 20), QTime(9, 30, 0)); // a Wednesday

// Reads the fixture file again on each call, so every byte-for-byte check below compares the
// settings file against its untouched text rather than against a copy that may already have
// changed.
QByteArray fixtureIni()
{
    return mdtest::readAll(mdtest::fixture(QStringLiteral("settings/Matchdash.ini")));
}

// Collects the sort list's item texts from top to bottom; the sort tests compare this with
// reorderings of matchsort::KindTexts().
QStringList listTexts(TfProps &d)
{
    QStringList out;
    for (int i = 0; i < d.ListBoxSort->count(); ++i)
        out << d.ListBoxSort->item(i)->text();
    return out;
}

} // namespace

class TstSettings : public QObject
{
    Q_OBJECT

    // A private settings file holding the fixture (or the given text) and a dialog on it, shown.
    struct Dialog
    {
        // Each Dialog gets its own Env, so one row's writes to the settings file never reach the
        // next row.
        mdtest::Env env{true, QString()};
        std::unique_ptr<TfProps> d;
        explicit Dialog(const QByteArray &ini = fixtureIni(), int page = 0)
        {
            // The settings text is written before the dialog is made and shown, so whatever the
            // dialog reads when it opens is this text.
            mdtest::writeAll(env.settings, ini);
            // Between construction and show(), one of three Tag fields is set to 1 to choose the
            // opening page: page 0 gives Update, 1 gives Sort, and any other value gives Convert,
            // as convertPage shows with page 2.
            d = std::make_unique<TfProps>();
            (page == 0 ? d->TabUpdateTag : page == 1 ? d->TabSortTag : d->TabCvTag) = 1;
            d->show();
        }
        // Raw bytes of the settings file, for checks that nothing at all was rewritten.
        QByteArray ini() const { return mdtest::readAll(env.settings); }
        QString value(const QString &section, const QString &key) const
        {
            return IniFile(env.settings).readString(section, key, QStringLiteral("<none>"));
        }
    };

private slots:
    // Each opener of the main window shows its page with its button down.
    void openers_data()
    {
        // Each row names the action to trigger, the object name of the page expected on top and
        // the speed button expected to be checked.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::newRow("Settings") << "BBMain5Set" << "TabUpdate" << "BtnUpdate";
        QTest::newRow("Check for update") << "iHlpUp" << "TabUpdate" << "BtnUpdate";
        QTest::newRow("Sort settings") << "iSortSet" << "TabSort" << "BtnSort";
        QTest::newRow("Convert settings") << "iCvSet" << "TabCv" << "BtnCv";
    }
    void openers()
    {
        QFETCH(QString, opener);
        QFETCH(QString, page);
        QFETCH(QString, button);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        auto *action = w.findChild<QAction *>(opener);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QString shownPage, caption;
        bool down = false;
        // The captured values are read while the dialog is open, and reject() closes it so that
        // trigger() can return.
        mdtest::ModalAnswer<TfProps> answer([&](TfProps *d) {
            shownPage = d->PgCtrlNav->currentWidget()->objectName();
            caption = d->windowTitle();
            down = d->findChild<QToolButton *>(button)->isChecked();
            d->reject();
        });
        action->trigger();
        // seen() shows that the dialog really opened; without it, empty captured strings would
        // only fail later with a less telling message.
        QVERIFY(answer.seen());
        QCOMPARE(shownPage, page);
        QCOMPARE(caption, QStringLiteral("Settings"));
        QVERIFY(down);
    }

    void updatePage()
    {
        // With the clock pinned, the next-check label is the same on every run.
        Clock::FixedTime fixed(FixedNow);
        Dialog f;
        QCOMPARE(f.d->PgCtrlNav->currentWidget(), f.d->TabUpdate);
        QVERIFY(f.d->RadUp07->isChecked());
        // The expected date lies before FixedNow, so an overdue check date is shown as it stands
        // and is not moved forward to today.
        QCOMPARE(f.d->LblChkDat->text(), QStringLiteral("Date of next automatic check: Sun 8 Mar 2026"));
        QCOMPARE(f.d->LblVerLocal->text(), VersionInfo::self().productVersion());
        // No check runs in this test, so the web version label keeps its unknown text.
        QCOMPARE(f.d->LblVerWeb->text(), QStringLiteral("?.?.?.?"));
        QCOMPARE(f.d->PnlInfo->text(), QStringLiteral("Click the button below to check now for an updated version"));
        // showing writes nothing; Close neither
        f.d->BtnCloseUpdate->click();
        // The whole file is compared, so even a rewrite with the same values in another layout
        // would fail here.
        QCOMPARE(f.ini(), fixtureIni());
    }

    // A new interval is stored with today's date, and the next check counts from that date.
    void intervals_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("label");
        // Worked example: 3 days counted from the fixed Wednesday lands on a Saturday; in the next
        // row 28 days is four whole weeks, so it lands on a Wednesday again.
        QTest::newRow("3 days") << "RadUp03" << "3" << "Date of next automatic check: Sat 23 May 2026";
        QTest::newRow("28 days") << "RadUp28" << "28" << "Date of next automatic check: Wed 17 Jun 2026";
        QTest::newRow("never") << "RadUp00" << "<none>" << "Date of next automatic check: not assigned";
    }
    void intervals()
    {
        QFETCH(QString, radio);
        QFETCH(QString, interval);
        QFETCH(QString, label);
        // The interval counts from the pinned clock, which is why a click can store a fixed
        // LastDate.
        Clock::FixedTime fixed(FixedNow);
        Dialog f;
        f.d->findChild<QRadioButton *>(radio)->click();
        QCOMPARE(f.d->LblChkDat->text(), label);
        QCOMPARE(f.value(QStringLiteral("Update"), QStringLiteral("CheckInterval")), interval);
        if (interval == QLatin1String("<none>")) {
            // "Never" removes the whole section
            QVERIFY(!IniFile(f.env.settings).sectionExists(QStringLiteral("Update")));
            QVERIFY(!f.ini().contains("[Update]"));
        } else {
            QCOMPARE(f.value(QStringLiteral("Update"), QStringLiteral("LastDate")), QStringLiteral("2026-05-20"));
        }
        // the other sections are left as they were
        QCOMPARE(f.value(QStringLiteral("Sort"), QStringLiteral("SortPlain")), QStringLiteral("5"));
    }

    void sortPage_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("all");
        // KindTexts is the default order, with plain at index 0 and shell at index 5; the fixture
        // stores positions that swap those two.
        const auto &t = matchsort::KindTexts();
        QTest::newRow("stored positions") << fixtureIni()
                                          << QStringList{t[5], t[1], t[2], t[3], t[4], t[0]} << false;
        // With no settings the "together" box is ticked, and that disables the list; a ticked box
        // corresponds to SortTypes 0, as sortMoves stores.
        QTest::newRow("no settings: default order, sorted together") << QByteArray()
                                                                     << QStringList(t.begin(), t.end()) << true;
        // SortPlain=1 collides with regex's default position, so the positions are not a
        // permutation and the default order is shown; SortTypes=1 keeps "together" unticked.
        QTest::newRow("positions not a permutation: default order")
            << QByteArray("[Sort]\nSortTypes=1\nSortPlain=1\n") << QStringList(t.begin(), t.end()) << false;
    }
    void sortPage()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, texts);
        QFETCH(bool, all);
        Dialog f(ini, 1);
        QCOMPARE(f.d->PgCtrlNav->currentWidget(), f.d->TabSort);
        QVERIFY(f.d->BtnSort->isChecked());
        QCOMPARE(listTexts(*f.d), texts);
        QCOMPARE(f.d->ChkSortAll->isChecked(), all);
        // The list can be used only while kinds are sorted apart.
        QCOMPARE(f.d->ListBoxSort->isEnabled(), !all);
        QCOMPARE(f.d->BtnUp->isEnabled() || f.d->BtnDwn->isEnabled(), false); // nothing selected yet
        f.d->BtnCancelSort->click();
        // Cancel leaves the file as given, and in the no-settings row that means it is still
        // empty.
        QCOMPARE(f.ini(), ini);
    }

    void sortMoves()
    {
        Dialog f(fixtureIni(), 1);
        const auto &t = matchsort::KindTexts();
        // select the first entry (shell): only Down
        f.d->ListBoxSort->setCurrentRow(0);
        QVERIFY(!f.d->BtnUp->isEnabled());
        QVERIFY(f.d->BtnDwn->isEnabled());
        // Down swaps rows 0 and 1, and the selection follows the moved entry to row 1.
        f.d->BtnDwn->click();
        QCOMPARE(f.d->ListBoxSort->currentRow(), 1);
        QCOMPARE(listTexts(*f.d), (QStringList{t[1], t[5], t[2], t[3], t[4], t[0]}));
        // the last entry (plain) up twice
        f.d->ListBoxSort->setCurrentRow(5);
        // The last row has nowhere to go down, so only Up stays enabled.
        QVERIFY(!f.d->BtnDwn->isEnabled());
        f.d->BtnUp->click();
        // Two Ups move plain from row 5 to row 3, past t[4] and then t[3].
        f.d->BtnUp->click();
        QCOMPARE(f.d->ListBoxSort->currentRow(), 3);
        QCOMPARE(listTexts(*f.d), (QStringList{t[1], t[5], t[2], t[0], t[3], t[4]}));
        // ticking "together" turns the list off and is stored by Save
        f.d->ChkSortAll->click();
        QVERIFY(!f.d->ListBoxSort->isEnabled());
        QVERIFY(!f.d->BtnUp->isEnabled() && !f.d->BtnDwn->isEnabled());
        // Save stores the row order even though "together" is now ticked, and then closes the
        // dialog.
        f.d->BtnSaveSort->click();
        QVERIFY(!f.d->isVisible());
        // Each kind's stored value is its row in the final list {t1, t5, t2, t0, t3, t4}: plain at
        // row 3, regex at 0, multi at 2, form at 4, script at 5 and shell at 1.
        const QStringList expect = {"3", "0", "2", "4", "5", "1"}; // plain, regex, multi, form, script, shell
        for (int k = 0; k < matchsort::KindCount; ++k)
            QCOMPARE(f.value(QStringLiteral("Sort"), matchsort::PositionKeys()[size_t(k)]), expect.at(k));
        QCOMPARE(f.value(QStringLiteral("Sort"), QStringLiteral("SortTypes")), QStringLiteral("0"));
        // the sort reads what was saved
        const matchsort::TSortSettings s = matchsort::ReadSortSettings(f.env.settings);
        QVERIFY(!s.SortTypes);
        QCOMPARE(s.Priority[matchsort::mkShell], 1);
    }

    // Moves followed by Cancel leave the settings file byte for byte as it was.
    void sortCancel()
    {
        // Moving an entry and ticking the box only change the dialog; Cancel must not write either
        // change.
        Dialog f(fixtureIni(), 1);
        f.d->ListBoxSort->setCurrentRow(2);
        f.d->BtnUp->click();
        f.d->ChkSortAll->click();
        f.d->BtnCancelSort->click();
        QVERIFY(!f.d->isVisible());
        QCOMPARE(f.ini(), fixtureIni());
    }

    void convertPage()
    {
        Dialog f(fixtureIni(), 2);
        QCOMPARE(f.d->PgCtrlNav->currentWidget(), f.d->TabCv);
        QVERIFY(f.d->BtnCv->isChecked());
        // Sort and Case take their defaults (true, false); Word and DeDup are stored
        QVERIFY(f.d->ChkCvSort->isChecked());
        QVERIFY(f.d->ChkCvWd->isChecked());
        QVERIFY(!f.d->ChkCvCase->isChecked());
        QVERIFY(!f.d->ChkCvDup->isChecked());
        QVERIFY(!f.d->ChkCvLn->isChecked());
        // Merely showing the boxes, including those whose keys were missing, writes no default
        // into the file.
        QCOMPARE(f.ini(), fixtureIni()); // showing the boxes wrote nothing
        // each click writes its key at once
        const std::pair<QCheckBox *, const char *> boxes[] = {
            {f.d->ChkCvSort, "Sort"}, {f.d->ChkCvWd, "Word"}, {f.d->ChkCvCase, "Case"}, {f.d->ChkCvDup, "DeDup"},
            {f.d->ChkCvLn, "LnSep"}};
        // Each click toggles one box and writes its key at once, "1" when the box was off before
        // the click and "0" when it was on; for example Sort starts checked, so its click writes
        // "0".
        for (const auto &[box, key] : boxes) {
            const bool was = box->isChecked();
            box->click();
            QCOMPARE(f.value(QStringLiteral("Convert"), QLatin1String(key)), was ? QStringLiteral("0") : QStringLiteral("1"));
        }
        // After the loop every box is flipped, so the read options are the inverse of the initial
        // state: Sort and Word off, Case, DeDup and LnSep on.
        const TConvertOptions o = ReadConvertOptions(f.env.settings);
        QVERIFY(!o.Sort && !o.Word && o.Case && o.DeDup && o.LnSep);
        f.d->BtnCloseCv->click();
        QVERIFY(!f.d->isVisible());
    }

    // The speed buttons switch pages.
    void navigation()
    {
        // Switching pages with the speed buttons alone must leave the settings file untouched.
        Dialog f;
        f.d->BtnSort->click();
        QCOMPARE(f.d->PgCtrlNav->currentWidget(), f.d->TabSort);
        f.d->BtnCv->click();
        QCOMPARE(f.d->PgCtrlNav->currentWidget(), f.d->TabCv);
        f.d->BtnUpdate->click();
        QCOMPARE(f.d->PgCtrlNav->currentWidget(), f.d->TabUpdate);
        QCOMPARE(f.ini(), fixtureIni());
    }

    void updateTexts_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("text");
        const QString current = "There is no update available\nYou have the current version";
        const QString ahead = "There is no update available\nYou are ahead of the current version!";
        // Versions compare part by part as numbers, so only a local version later than the web one
        // gets the "ahead" text; equal or earlier versions get the current-version text.
        QTest::newRow("same") << "2.1.0.0" << "2.1.0.0" << current;
        QTest::newRow("ahead") << "2.1.0.0" << "2.0.9.0" << ahead;
        // numbers, not texts: 2.10 is later than 2.9
        QTest::newRow("ahead by number") << "2.10.0.0" << "2.9.0.0" << ahead;
        QTest::newRow("behind by number") << "2.9.0.0" << "2.10.0.0" << current;
    }
    void updateTexts()
    {
        QFETCH(QString, local);
        QFETCH(QString, web);
        QFETCH(QString, text);
        Dialog f;
        // UpManNoUpdateFound is called directly with both version strings, so no network check is
        // involved.
        f.d->UpManNoUpdateFound(local, web);
        QCOMPARE(f.d->PnlInfo->text(), text);
        // Once the result is shown, the manual update button stays disabled.
        QVERIFY(!f.d->BtnUpdateMan->isEnabled());
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
