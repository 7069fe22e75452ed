// Matchdash's file header: a file saved again carries one header, whatever the
// version record holds (an empty one included).
#include "MatchFile.h"
#include "YAML.h"

#include <QtTest>

using namespace Orvane::YAML;

class TstMatchFile : public QObject
{
    Q_OBJECT

private slots:
    void savedAgainKeepsOneHeader_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("version record") << QStringLiteral("1.2.3.4");
        QTest::newRow("empty version record") << QString();
    }
    void savedAgainKeepsOneHeader()
    {
        QFETCH(QString, version);
        const QDateTime first(QDate(2026, 1, 2), QTime(3, 4, 5));
        const QDateTime second(QDate(2026, 6, 7), QTime(8, 9, 10));
        const QStringList body{QStringLiteral("matches:"), QStringLiteral("- trigger: :a"),
                               QStringLiteral("  replace: b")};
        // A file as Matchdash saves it, loaded and emitted as a save does.
        const QByteArray saved = matchfile::ToFileBytes(matchfile::HeaderLines(version, first) + body);
        const IYAMLDocumentPtr doc = LoadYAMLString(saved.toStdString());
        doc->GetOptions()->SetIndentSize(2);
        const QString emitted = QString::fromStdString(doc->ToYAMLString());
        QCOMPARE(matchfile::HeaderedDocument(emitted, version, second).mid(0, 3), matchfile::HeaderLines(version, second));
        QStringList again = matchfile::HeaderedDocument(emitted, version, second);
        for (const QString &line : again.mid(3))
            QVERIFY2(!line.trimmed().startsWith(QLatin1String("# Saved")), qPrintable(again.join(QLatin1Char('\n'))));
        // The earlier header came back as comments under the first key; only the new one stays.
        QCOMPARE(again.mid(3), (QStringList{QStringLiteral("matches:"), QStringLiteral("  - trigger: ':a'"),
                                            QStringLiteral("    replace: b")}));
    }
};

QTEST_MAIN(TstMatchFile)
#include "tst_matchfile.moc"
