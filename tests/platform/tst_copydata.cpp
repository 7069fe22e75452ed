// What the programs hand each other over the guard's socket: the copy-data record, its text
// (checked before use), the hand-over pairs with a ";" inside a value, a second start's
// arguments, and the client that sends a frame while the event loop runs.
#include "CopyDataChannel.h"
#include "FilePaths.h"
#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CopyData;

Q_DECLARE_METATYPE(CopyData::TextError)

class TestCopyData : public QObject
{
    Q_OBJECT

private slots:
    void recordRoundTrip()
    {
        const QByteArray bytes = textBytes(QStringLiteral("FileName=/a/b.yml;SearchTerm=;"));
        QCOMPARE(bytes.size(), (30 + 1) * 2);
        quint32 dw = 0;
        QByteArray back;
        QVERIFY(decodeRecord(encodeRecord(OpenFileRecord, bytes), dw, back));
        QCOMPARE(dw, OpenFileRecord);
        QCOMPARE(back, bytes);
        QVERIFY(!decodeRecord(QByteArray("\x01\x02\x03", 3), dw, back));
    }

    void readText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CopyData::TextError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << textBytes(QStringLiteral("ab\u00e9")) << TextError::None << QStringLiteral("ab\u00e9");
        QTest::newRow("only the zero") << QByteArray(2, '\0') << TextError::None << QString();
        QTest::newRow("surrogate pair") << textBytes(QString::fromUtf8("x\xF0\x9F\x98\x80")) << TextError::None
                                        << QString::fromUtf8("x\xF0\x9F\x98\x80");
        QTest::newRow("empty") << QByteArray() << TextError::Empty << QString();
        QTest::newRow("odd byte count") << QByteArray("a\0b\0\0", 5) << TextError::OddSize << QString();
        QTest::newRow("no terminating zero") << QByteArray("a\0b\0", 4) << TextError::NotTerminated << QString();
        QTest::newRow("inner zero") << QByteArray("a\0\0\0b\0\0\0", 8) << TextError::InnerZero << QString();
        QTest::newRow("lone high surrogate") << QByteArray("\x00\xD8" "a\0\0\0", 6) << TextError::BadUtf16 << QString();
        QTest::newRow("lone low surrogate") << QByteArray("\x00\xDC\0\0", 4) << TextError::BadUtf16 << QString();
        QTest::newRow("too long") << textBytes(QString(MaxTextChars + 1, QLatin1Char('x'))) << TextError::TooLarge
                                  << QString();
        QTest::newRow("longest") << textBytes(QString(MaxTextChars, QLatin1Char('x'))) << TextError::None
                                 << QString(MaxTextChars, QLatin1Char('x'));
    }
    void readText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(CopyData::TextError, error);
        QFETCH(QString, text);
        QString out = QStringLiteral("stale");
        QCOMPARE(CopyData::readText(bytes, out), error);
        QCOMPARE(out, text);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("term");
        QTest::newRow("both") << "FileName=/a/b.yml;SearchTerm=:hello;" << true << "/a/b.yml" << ":hello";
        QTest::newRow("names without case, any order")
            << "searchterm=x;FILENAME=/f.yml;" << true << "/f.yml" << "x";
        QTest::newRow("other names ignored") << "Other=1;FileName=/f.yml;" << true << "/f.yml" << "";
        QTest::newRow("missing pairs") << "" << true << "" << "";
        QTest::newRow("value after the first =") << "FileName=/a=b.yml;SearchTerm=a=b;" << true << "/a=b.yml" << "a=b";
        QTest::newRow("no last separator") << "FileName=/f.yml" << true << "/f.yml" << "";
        QTest::newRow("a doubled ; is one ;") << "FileName=/a;;b.yml;SearchTerm=;" << true << "/a;b.yml" << "";
        QTest::newRow("; at a value's end") << "FileName=/a;;;SearchTerm=t;;;" << true << "/a;" << "t;";
        QTest::newRow("a pair without =") << "FileName=/a;b.yml;SearchTerm=;" << false << "" << "";
        QTest::newRow("a pair without name") << "=x;FileName=/f.yml;" << false << "" << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, file);
        QFETCH(QString, term);
        HandOver h;
        QCOMPARE(parseHandOverText(text, h), ok);
        if (ok) {
            QCOMPARE(h.fileName, file);
            QCOMPARE(h.searchTerm, term);
        }
    }

    void buildReadsBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("term");
        QTest::newRow("plain") << "/home/jo/base.yml" << "";
        QTest::newRow("; in the path") << "/home/jo/a;b;;c.yml" << "x;y";
        QTest::newRow("; at the ends") << ";/x;" << ";";
        QTest::newRow("= and blanks") << "/my files/a=b.yml" << "key = value";
    }
    void buildReadsBack()
    {
        QFETCH(QString, file);
        QFETCH(QString, term);
        const QString text = handOverText(file, term);
        if (!file.contains(QLatin1Char(';')) && !term.contains(QLatin1Char(';')))
            QCOMPARE(text, QStringLiteral("FileName=") + file + QStringLiteral(";SearchTerm=") + term + QLatin1Char(';'));
        HandOver h;
        QVERIFY(parseHandOverText(text, h));
        QCOMPARE(h.fileName, file);
        QCOMPARE(h.searchTerm, term);
    }

    void arguments()
    {
        const QStringList args{QStringLiteral("/a b/c.yml"), QStringLiteral("-fem"), QString(), QStringLiteral("\u00e9")};
        QStringList back;
        QVERIFY(decodeArguments(encodeArguments(args), back));
        QCOMPARE(back, args);
        QVERIFY(decodeArguments(QByteArray(), back));
        QVERIFY(back.isEmpty());
        QVERIFY(!decodeArguments(QByteArray("no zero"), back));
        // Bytes that are not UTF-8 (a file name's) arrive as they were sent.
        QVERIFY(decodeArguments(QByteArray("/m/bad\xff.yml\0r\0", 14), back));
        QCOMPARE(back.size(), 2);
        QCOMPARE(FilePaths::encodeName(back.at(0)), QByteArray("/m/bad\xff.yml"));
        QCOMPARE(back.at(1), QStringLiteral("r"));
        QCOMPARE(encodeArguments(back), QByteArray("/m/bad\xff.yml\0r\0", 14));
    }

    // What a second start sends arrives unchanged, a leading U+FEFF (a byte-order mark when read
    // as UTF-8) included: it is part of a file name, not a mark to drop.
    void argumentsReadBack_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("name beginning with U+FEFF") << QStringList{QStringLiteral("\uFEFFbase.yml")};
        QTest::newRow("U+FEFF in the second argument") << QStringList{QStringLiteral("-fem"), QStringLiteral("\uFEFFterm")};
        QTest::newRow("only U+FEFF") << QStringList{QStringLiteral("\uFEFF"), QStringLiteral("r")};
    }
    void argumentsReadBack()
    {
        QFETCH(QStringList, args);
        QStringList back;
        QVERIFY(decodeArguments(encodeArguments(args), back));
        QCOMPARE(back, args);
    }

    void clientOutcomes()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("test.socket"));
        Client client;
        QSignalSpy spy(&client, &Client::finished);

        // Nothing listens.
        client.request(name, 7, QByteArray("x"), 2000);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.takeFirst().at(0).value<Client::Status>(), Client::Status::NoServer);

        // A server that answers each frame with its kind + payload size.
        QLocalServer server;
        QVERIFY(server.listen(name));
        QByteArray received;
        bool silent = false;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *s = server.nextPendingConnection();
            connect(s, &QLocalSocket::readyRead, s, [&, s] {
                received.append(s->readAll());
                Frames::Frame f;
                qsizetype used = 0;
                if (Frames::parseFrame(received, f, used) == Frames::ParseStatus::Complete && !silent) {
                    s->write(Frames::encodeReply(qint32(f.kind * 100 + f.payload.size())));
                    s->flush();
                }
            });
        });
        client.request(name, 7, QByteArray("abc"), 5000);
        QVERIFY(spy.wait(5000));
        QList<QVariant> r = spy.takeFirst();
        QCOMPARE(r.at(0).value<Client::Status>(), Client::Status::Replied);
        QCOMPARE(r.at(1).toInt(), 703);

        // Connected, but no reply in time.
        received.clear();
        silent = true;
        client.request(name, 7, QByteArray("abc"), 300);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.takeFirst().at(0).value<Client::Status>(), Client::Status::NoReply);
        QVERIFY(!client.isBusy());
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0); // one outcome per request
    }
};

QTEST_MAIN(TestCopyData)
#include "tst_copydata.moc"
