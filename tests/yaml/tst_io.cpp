// Input readers: string and stream sources, byte-order marks, UTF-8 repair,
// line and column counting, look-ahead and the saved position.
#include "YAMLIO.h"

#include <QtTest>

#include <sstream>
#include <stdexcept>

using namespace Orvane::YAML;

namespace {

// Builds a string reader or a stream reader over the same bytes, so each test row can run against
// either. Only the stream case fills holder, which owns the istringstream so the stream passed by
// reference outlives this function for as long as the caller keeps holder in scope.
IInputReaderPtr MakeReader(bool stream, const std::string& bytes, std::unique_ptr<std::istringstream>& holder)
{
    if (!stream)
        return CreateStringInputReader(bytes);
    holder = std::make_unique<std::istringstream>(bytes);
    return CreateStreamInputReader(*holder);
}

std::string ReadAll(IInputReader& r)
{
    std::string out;
    // Stops on GetIsAtEnd rather than on a '\0' result, so NUL bytes inside the text are kept. On
    // empty input the loop never runs and the result is empty.
    while (!r.GetIsAtEnd())
        out += r.Read();
    return out;
}

// Encodes each UTF-16 code unit as two bytes, low byte first when littleEndian. With bom, U+FEFF
// is written first in the same order, e.g. u"a" little-endian with a mark gives FF FE 61 00. Code
// units are written as given, so a lone surrogate can be built on purpose.
std::string Utf16(const std::u16string& s, bool littleEndian, bool bom)
{
    std::string out;
    auto put = [&](char16_t u) {
        if (littleEndian) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        } else {
            out += static_cast<char>(u >> 8);
            out += static_cast<char>(u & 0xFF);
        }
    };
    if (bom)
        put(0xFEFF);
    for (char16_t u : s)
        put(u);
    return out;
}

} // namespace

// Each slot with a _data pair runs once per row. The stream column chooses the reader kind, so the
// string and stream readers are held to the same expectations.
class TestIO : public QObject {
    Q_OBJECT

private slots:
    void emptyInput_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("string") << false;
        QTest::newRow("stream") << true;
    }
    void emptyInput()
    {
        QFETCH(bool, stream);
        std::unique_ptr<std::istringstream> holder;
        auto r = MakeReader(stream, "", holder);
        QVERIFY(r->GetIsAtEnd());
        // Before anything is read, position, line and column are all -1, and the reads and peeks
        // below give '\0' instead of raising.
        QCOMPARE(r->GetPosition(), -1);
        QCOMPARE(r->GetLine(), -1);
        QCOMPARE(r->GetColumn(), -1);
        QCOMPARE(r->Read(), '\0');
        QCOMPARE(r->Peek(), '\0');
        QCOMPARE(r->Peek(0), '\0');
        QCOMPARE(r->GetCurrent(), '\0');
    }

    // Line and column of the character at byte offset `at` after reading up to it.
    void lineAndColumn_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        for (bool stream : {false, true}) {
            const char* k = stream ? "stream" : "string";
            QTest::newRow(qPrintable(QString("%1 first").arg(k))) << stream << QByteArray("ab") << 0 << 1 << 1;
            QTest::newRow(qPrintable(QString("%1 LF").arg(k))) << stream << QByteArray("a\nb") << 2 << 2 << 1;
            // a lone CR ends a line for both readers
            QTest::newRow(qPrintable(QString("%1 lone CR").arg(k))) << stream << QByteArray("a\rb") << 2 << 2 << 1;
            QTest::newRow(qPrintable(QString("%1 CR LF").arg(k))) << stream << QByteArray("a\r\nb") << 3 << 2 << 1;
            QTest::newRow(qPrintable(QString("%1 CR LF CR LF").arg(k)))
                << stream << QByteArray("a\r\n\r\nb") << 5 << 3 << 1;
            // columns count characters, not bytes (U+00E9 is two bytes)
            QTest::newRow(qPrintable(QString("%1 two-byte char").arg(k)))
                << stream << QByteArray("\xC3\xA9x") << 2 << 1 << 2;
            // a character above U+FFFF counts two columns, as in UTF-16
            QTest::newRow(qPrintable(QString("%1 astral char").arg(k)))
                << stream << QByteArray("\xF0\x9F\x98\x80x") << 4 << 1 << 3;
            QTest::newRow(qPrintable(QString("%1 after tab").arg(k))) << stream << QByteArray("\tx") << 1 << 1 << 2;
        }
    }
    void lineAndColumn()
    {
        QFETCH(bool, stream);
        QFETCH(QByteArray, text);
        QFETCH(int, at);
        QFETCH(int, line);
        QFETCH(int, column);
        std::unique_ptr<std::istringstream> holder;
        auto r = MakeReader(stream, text.toStdString(), holder);
        // Skip counts bytes, not characters: in the astral row, Skip(4) lands on the 'x' after the
        // four-byte character.
        r->Skip(at);
        // The position is the one-based byte offset of the current character, so after Skip(at) it
        // is at + 1. For example, Skip(0) gives 1, and the two-byte row gives 3.
        QCOMPARE(r->GetPosition(), at + 1);
        QCOMPARE(r->GetLine(), line);
        QCOMPARE(r->GetColumn(), column);
        QCOMPARE(r->GetCurrent(), text.at(at));
    }

    void decoding_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        // The byte-order-mark rows run on the stream reader only. UTF-16 input comes out as UTF-8
        // bytes, e.g. U+00E9 becomes C3 A9, and that is what ReadAll is compared against.
        QTest::newRow("utf8 bom skipped") << true << QByteArray("\xEF\xBB\xBFk: v") << QByteArray("k: v");
        QTest::newRow("utf16le bom")
            << true << QByteArray::fromStdString(Utf16(u"k: \u00e9", true, true)) << QByteArray("k: \xC3\xA9");
        QTest::newRow("utf16be bom")
            << true << QByteArray::fromStdString(Utf16(u"k: \u20ac", false, true)) << QByteArray("k: \xE2\x82\xAC");
        QTest::newRow("utf16le surrogate pair")
            << true << QByteArray::fromStdString(Utf16(u"\U0001F600", true, true)) << QByteArray("\xF0\x9F\x98\x80");
        // A high surrogate with no low surrogate after it becomes one U+FFFD (EF BF BD), and the
        // following 'b' is still read normally.
        QTest::newRow("utf16le lone high surrogate")
            << true << QByteArray::fromStdString(Utf16(std::u16string(u"a") + char16_t(0xD83D) + u"b", true, true))
            << QByteArray("a\xEF\xBF\xBD" "b");
        // The trailing single byte cannot form a two-byte code unit, so it yields one U+FFFD after
        // the 'a'.
        QTest::newRow("utf16le odd final byte")
            << true << (QByteArray::fromStdString(Utf16(u"a", true, true)) + QByteArray("\x41", 1))
            << QByteArray("a\xEF\xBF\xBD");
        // In these rows every byte that cannot start or continue a valid sequence becomes its own
        // U+FFFD. The encoded surrogate ED A0 80 gives three, the overlong C0 AF gives two, and
        // the sequence cut off at the end (E2 82) gives two.
        for (bool stream : {false, true}) {
            const char* k = stream ? "stream" : "string";
            QTest::newRow(qPrintable(QString("%1 stray byte").arg(k)))
                << stream << QByteArray("a\xFF" "b") << QByteArray("a\xEF\xBF\xBD" "b");
            QTest::newRow(qPrintable(QString("%1 encoded surrogate").arg(k)))
                << stream << QByteArray("\xED\xA0\x80") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
            QTest::newRow(qPrintable(QString("%1 overlong").arg(k)))
                << stream << QByteArray("\xC0\xAF") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
            QTest::newRow(qPrintable(QString("%1 cut at end").arg(k)))
                << stream << QByteArray("x\xE2\x82") << QByteArray("x\xEF\xBF\xBD\xEF\xBF\xBD");
            QTest::newRow(qPrintable(QString("%1 valid stays").arg(k)))
                << stream << QByteArray("\xE2\x82\xAC\xF0\x9F\x98\x80") << QByteArray("\xE2\x82\xAC\xF0\x9F\x98\x80");
            QTest::newRow(qPrintable(QString("%1 NUL kept").arg(k)))
                << stream << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
        }
    }
    void decoding()
    {
        QFETCH(bool, stream);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        std::unique_ptr<std::istringstream> holder;
        auto r = MakeReader(stream, bytes.toStdString(), holder);
        QCOMPARE(QByteArray::fromStdString(ReadAll(*r)), expected);
    }

    // A multi-byte character cut by the 8,192-byte block boundary is decoded whole.
    void characterAcrossBlockBoundary_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("cut after first byte") << 1;
        QTest::newRow("cut after second byte") << 2;
        QTest::newRow("cut after third byte") << 3;
        QTest::newRow("starts at boundary") << 0;
    }
    // Puts BlockSize - offset 'a' bytes before the four-byte character, so offset bytes of it fall
    // in the first block. Offset 1 leaves one byte before the boundary, and offset 0 starts it
    // exactly on the boundary.
    void characterAcrossBlockBoundary()
    {
        QFETCH(int, offset);
        const std::string euroAndSmile = "\xF0\x9F\x98\x80";
        std::string text(TStreamInputReader::BlockSize - static_cast<std::size_t>(offset), 'a');
        text += euroAndSmile;
        text += "z";
        std::istringstream in(text);
        TStreamInputReader r(&in);
        QCOMPARE(ReadAll(r), text);
        std::istringstream in2(text);
        TStreamInputReader r2(&in2);
        // Skipping BlockSize - offset + 4 bytes lands on 'z'. The 'a's fill columns 1 to BlockSize
        // - offset and the astral character counts two columns, so 'z' is at column BlockSize -
        // offset + 3.
        r2.Skip(static_cast<int>(TStreamInputReader::BlockSize) - offset + 4);
        QCOMPARE(r2.GetCurrent(), 'z');
        QCOMPARE(r2.GetColumn(), static_cast<int>(TStreamInputReader::BlockSize) - offset + 3);
    }

    void peek_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("string") << false;
        QTest::newRow("stream") << true;
    }
    // Peek(n) looks n characters past the current one without moving. Past the end or with a
    // negative n it gives '\0'. After Skip(2) on "abcd", the current character is 'c' and the
    // previous one is 'b'.
    void peek()
    {
        QFETCH(bool, stream);
        std::unique_ptr<std::istringstream> holder;
        auto r = MakeReader(stream, "abcd", holder);
        QCOMPARE(r->Peek(0), r->GetCurrent());
        QCOMPARE(r->Peek(), 'b');
        QCOMPARE(r->Peek(3), 'd');
        QCOMPARE(r->Peek(4), '\0');
        QCOMPARE(r->Peek(-1), '\0');
        r->Skip(2);
        QCOMPARE(r->GetPrevious(), 'b');
        QCOMPARE(r->Peek(1), 'd');
        QCOMPARE(r->Peek(3), '\0');
        QCOMPARE(r->Read(), 'c');
        QCOMPARE(r->Read(), 'd');
        QVERIFY(r->GetIsAtEnd());
        QCOMPARE(r->Read(), '\0');
        QCOMPARE(r->Peek(0), '\0');
    }

    void skip_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("string") << false;
        QTest::newRow("stream") << true;
    }
    // Skipping beyond the end stops at the end without raising. A negative count raises
    // std::invalid_argument.
    void skip()
    {
        QFETCH(bool, stream);
        std::unique_ptr<std::istringstream> holder;
        auto r = MakeReader(stream, "abc", holder);
        r->Read();
        r->Skip(5);
        QVERIFY(r->GetIsAtEnd());
        try {
            r->Skip(-1);
            QFAIL("a negative count must raise");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString(e.what()), QString("Input reader cannot read backwards"));
        }
    }

    void saveAndRestore_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("string") << false;
        QTest::newRow("stream") << true;
    }
    // RestorePosition brings back the position, line, column and previous character from the save,
    // and the same text is read again. The save is used up by the restore, so a second restore
    // raises.
    void saveAndRestore()
    {
        QFETCH(bool, stream);
        std::unique_ptr<std::istringstream> holder;
        auto r = MakeReader(stream, "ab\ncd", holder);
        r->Skip(1);
        r->SavePosition();
        const std::string first = ReadAll(*r);
        r->RestorePosition();
        QCOMPARE(r->GetPosition(), 2);
        QCOMPARE(r->GetLine(), 1);
        QCOMPARE(r->GetColumn(), 2);
        QCOMPARE(r->GetPrevious(), 'a');
        QCOMPARE(ReadAll(*r), first);
        try {
            r->RestorePosition();
            QFAIL("restore without a save must raise");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), QString("No saved position"));
        }
    }

    // The two readers differ here: the string reader lets a second save replace the first, while
    // the stream reader raises until ClearSavedPosition drops the earlier save.
    void nestedSave()
    {
        auto s = CreateStringInputReader("abc");
        s->SavePosition();
        s->Read();
        s->SavePosition(); // the string reader replaces the save
        s->Read();
        s->RestorePosition();
        QCOMPARE(s->GetCurrent(), 'b');

        std::istringstream in("abc");
        auto r = CreateStreamInputReader(in);
        r->SavePosition();
        try {
            r->SavePosition();
            QFAIL("a nested save must raise");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), QString("Nested save detected - not supported"));
        }
        r->ClearSavedPosition();
        r->Read();
        r->SavePosition(); // allowed again once cleared
        r->Read();
        r->RestorePosition();
        QCOMPARE(r->GetCurrent(), 'b');
    }

    // A save made shortly before a block boundary and restored after the next
    // blocks were read delivers the same characters again.
    void restoreAcrossBlocks_data()
    {
        QTest::addColumn<int>("saveAt");
        QTest::addColumn<int>("readAhead");
        QTest::newRow("just before boundary") << 8190 << 10;
        QTest::newRow("several blocks later") << 8000 << 30000;
        QTest::newRow("at the start") << 0 << 20000;
    }
    // The text is about 50,000 bytes of short lines, each with a two-byte character, so reads
    // cross several 8,192-byte blocks. A restore must give back bytes from blocks already passed:
    // 8190 plus 10 crosses one boundary, and 8000 plus 30000 crosses several.
    void restoreAcrossBlocks()
    {
        QFETCH(int, saveAt);
        QFETCH(int, readAhead);
        std::string text;
        // The loop ends once the text reaches 50,000 bytes or more. Each line adds its number, so
        // lines differ and any misplaced block would change the bytes read.
        for (int i = 0; text.size() < 50000; ++i)
            text += "line " + std::to_string(i) + " \xC3\xA9\n";
        std::istringstream in(text);
        TStreamInputReader r(&in);
        r.Skip(saveAt);
        const int line = r.GetLine(), column = r.GetColumn();
        r.SavePosition();
        std::string first;
        for (int i = 0; i < readAhead; ++i)
            first += r.Read();
        r.RestorePosition();
        QCOMPARE(r.GetPosition(), saveAt + 1);
        QCOMPARE(r.GetLine(), line);
        QCOMPARE(r.GetColumn(), column);
        std::string again;
        for (int i = 0; i < readAhead; ++i)
            again += r.Read();
        QCOMPARE(again, first);
        // Read returns one byte at a time, so readAhead reads correspond to exactly readAhead
        // bytes of the text from offset saveAt.
        QCOMPARE(first, text.substr(static_cast<std::size_t>(saveAt), static_cast<std::size_t>(readAhead)));
        QCOMPARE(ReadAll(r), text.substr(static_cast<std::size_t>(saveAt + readAhead)));
    }

    void nullStream()
    {
        try {
            // The cast selects the pointer overload of CreateStreamInputReader, which must reject
            // nullptr with std::invalid_argument.
            CreateStreamInputReader(static_cast<std::istream*>(nullptr));
            QFAIL("a null stream must raise");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString(e.what()), QString("Parameter Stream cannot be nil"));
        }
    }

    // A large stream is read whole, in order, with the lines counted.
    void largeStream()
    {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "k" + std::to_string(i) + ": v\r\n";
        std::istringstream in(text);
        TStreamInputReader r(&in);
        QCOMPARE(ReadAll(r), text);
        // After the 20,000 line breaks the reader stands on the line after the last one, so the
        // count is 20,001.
        QCOMPARE(r.GetLine(), 20001);
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot, once per data row where a
// _data slot exists.
QTEST_GUILESS_MAIN(TestIO)
#include "tst_io.moc"
