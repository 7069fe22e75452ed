// The one rule of matching without regard to case: the same under every locale, and the byte
// search that the folder searches tell files apart with.
#include "CaseFold.h"

#include "../common/TestLocale.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The byte search as plainly as it can be written.
qsizetype plainIndexOf(QByteArrayView bytes, QByteArrayView needle, qsizetype from, bool caseSensitive)
{
    for (qsizetype i = std::max<qsizetype>(0, from); i + needle.size() <= bytes.size(); ++i) {
        bool same = true;
        for (qsizetype k = 0; k < needle.size() && same; ++k) {
            const char a = bytes[i + k], b = needle[k];
            same = caseSensitive ? a == b : CaseFold::foldedAscii(a) == CaseFold::foldedAscii(b);
        }
        if (same)
            return i;
    }
    return -1;
}

} // namespace

class TestCaseFold : public QObject
{
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("locale"); // as in LANG
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("at"); // -1: not found
        const QStringList locales{QStringLiteral("C.UTF-8"), QStringLiteral("tr_TR.UTF-8"), QStringLiteral("de_DE.UTF-8")};
        for (const QString &l : locales) {
            auto row = [&](const char *name, const QString &text, const QString &phrase, int at) {
                QTest::addRow("%s: %s", qPrintable(l), name) << l << text << phrase << at;
            };
            row("lower i finds upper I", QStringLiteral("- trigger: \":INFO\""), QStringLiteral("info"), 13);
            row("upper I finds lower i", QStringLiteral(":list"), QStringLiteral("LIST"), 1);
            row("dotless i is no i", QStringLiteral(":INFO"), QStringLiteral("\u0131nfo"), -1);
            row("dotted capital I is no i", QStringLiteral(":\u0130NFO"), QStringLiteral("info"), -1);
            row("dotless i finds itself in either case", QStringLiteral("I\u0131"), QStringLiteral("\u0131"), 1);
            row("accented letters fold", QStringLiteral("CAF\u00C9"), QStringLiteral("caf\u00e9"), 0);
            row("Kelvin sign folds to k", QStringLiteral("5 \u212A"), QStringLiteral("k"), 2);
            row("empty phrase", QStringLiteral("abc"), QString(), 0);
        }
    }

    void texts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(int, at);
        const testlocale::Scoped inLocale(locale);
        QCOMPARE(int(CaseFold::indexOf(text, phrase)), at);
        QCOMPARE(CaseFold::contains(text, phrase), at >= 0);
        QCOMPARE(int(CaseFold::indexOf(text, phrase, 0, true)), int(text.indexOf(phrase)));
        if (at >= 0) {
            const QString found = text.mid(at, phrase.size());
            QVERIFY(CaseFold::equal(found, phrase));
            QVERIFY(CaseFold::equal(found, phrase));
            QCOMPARE(CaseFold::folded(found), CaseFold::folded(phrase));
            QVERIFY(CaseFold::startsWith(text.mid(at), phrase));
            QVERIFY(CaseFold::endsWith(text.left(at + phrase.size()), phrase));
            QVERIFY(CaseFold::lastIndexOf(text, phrase) >= at);
        } else {
            QVERIFY(!CaseFold::startsWith(text, phrase));
            QCOMPARE(int(CaseFold::lastIndexOf(text, phrase)), -1);
        }
    }

    // The tr_TR locale is there for the tests above (scripts/setup generates it): Qt's own
    // lower case of "I" under it is the dotless letter, which the rule above does not follow.
    void turkishLocaleIsThere()
    {
        QVERIFY(testlocale::turkishLowerCaseIsDotless());
        const testlocale::Scoped inLocale(QStringLiteral("tr_TR.UTF-8"));
        QCOMPARE(QLocale().toLower(QStringLiteral("INFO")), QStringLiteral("\u0131nfo"));
        QCOMPARE(CaseFold::folded(QStringLiteral("INFO")), QStringLiteral("info"));
    }

    // Generated haystacks: needles of 1 to 20 bytes at every place around the 16-byte steps,
    // letters in both cases, bytes that differ from a letter by its case bit alone ("@" and
    // "`", "[" and "{"), and bytes above ASCII.
    void bytesAgainstPlainSearch()
    {
        QRandomGenerator rng(20261217);
        const QByteArray alphabet("aAbBiIzZ@`[{09 :-\"\x80\xC3\xA9\xFF");
        int checked = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray hay(int(rng.bounded(1, 90)), Qt::Uninitialized);
            for (char &c : hay)
                c = alphabet.at(int(rng.bounded(alphabet.size())));
            const int n = int(rng.bounded(1, 21));
            QByteArray needle;
            if (rng.bounded(2) && hay.size() >= n) {
                // a piece of the haystack, its case changed here and there
                needle = hay.mid(int(rng.bounded(hay.size() - n + 1)), n);
                for (char &c : needle)
                    if (rng.bounded(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                        c ^= 0x20;
            } else {
                for (int k = 0; k < n; ++k)
                    needle += alphabet.at(int(rng.bounded(alphabet.size())));
            }
            for (bool cs : {false, true}) {
                for (qsizetype from : {qsizetype(0), qsizetype(1), qsizetype(hay.size() / 2)}) {
                    const qsizetype want = plainIndexOf(hay, needle, from, cs);
                    if (CaseFold::indexOfBytes(hay, needle, from, cs) != want)
                        QFAIL(qPrintable(QStringLiteral("haystack %1, needle %2, from %3, case sensitive %4: %5, not %6")
                                             .arg(QString::fromLatin1(hay.toHex()), QString::fromLatin1(needle.toHex()))
                                             .arg(from)
                                             .arg(cs)
                                             .arg(CaseFold::indexOfBytes(hay, needle, from, cs))
                                             .arg(want)));
                    checked += want >= 0;
                }
            }
        }
        QVERIFY(checked > 200); // most needles were found somewhere
    }

    void bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("at");
        QTest::newRow("upper I in a long text") << QByteArray(40, 'x') + "- trigger: \":INFO\"" << QByteArray("info") << false << 53;
        QTest::newRow("case counts") << QByteArray(40, 'x') + ":INFO" << QByteArray("info") << true << -1;
        QTest::newRow("@ is no `") << QByteArray(33, '@') << QByteArray("`") << false << -1;
        QTest::newRow("[ is no {") << QByteArray(20, '{') + "[a" << QByteArray("[A") << false << 20;
        QTest::newRow("at the very end") << QByteArray(47, '.') + "Hi" << QByteArray("hI") << false << 47;
        QTest::newRow("longer than the text") << QByteArray("ab") << QByteArray("abc") << false << -1;
        QTest::newRow("empty needle") << QByteArray("ab") << QByteArray() << false << 0;
    }

    void bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, needle);
        QFETCH(bool, caseSensitive);
        QFETCH(int, at);
        const testlocale::Scoped inLocale(QStringLiteral("tr_TR.UTF-8"));
        QCOMPARE(int(CaseFold::indexOfBytes(bytes, needle, 0, caseSensitive)), at);
    }

    void foldingToAscii()
    {
        QVERIFY(CaseFold::holdsFoldingToAscii(QStringLiteral("5 \u212A")));
        QVERIFY(CaseFold::holdsFoldingToAscii(QByteArrayView("Stra\xC5\xBF" "e")));
        QVERIFY(!CaseFold::holdsFoldingToAscii(QStringLiteral("caf\u00e9 \u0130")));
        QVERIFY(!CaseFold::holdsFoldingToAscii(QByteArrayView("caf\xC3\xA9")));
    }
};

QTEST_MAIN(TestCaseFold)
#include "tst_casefold.moc"
