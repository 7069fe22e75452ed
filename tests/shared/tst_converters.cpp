// The importers' readers and options: each export format read from a small
// fixture into the exact result text, the quote rule of CSV lines, the quoting
// of the texts, the options in each importer's order, and the refusals.
#include "Converters.h"
#include "CsvReader.h"
#include "YamlNode.h"

#include <QFile>
#include <QtTest>

// Registers the enum with the meta-type system, so it can be a data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(TConvertSource)

namespace {

// Reads a fixture from the converters folder under the build-defined fixtures directory. A missing
// file ends the whole run with qFatal instead of failing a single row.
QByteArray fixture(const QString &name)
{
    // MS_FIXTURES_DIR is a string literal macro, joined with "/converters/" at compile time.
    QFile f(QStringLiteral(MS_FIXTURES_DIR "/converters/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// The lines of an expected result, each ended by CR LF.
QString crlfLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

// "Sort=0 Word=1": the options a row sets; the others keep their defaults.
TConvertOptions options(const QString &settings)
{
    // Starts from the struct's defaults, so an empty string gives them unchanged; the convert rows
    // without options show that these defaults sort and de-duplicate.
    TConvertOptions o;
    // SkipEmptyParts lets extra blanks between items pass.
    for (const QString &item : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = item.split(QLatin1Char('='));
        // Any value other than exactly "1" switches the option off, and so does an item without
        // "=", because value(1) is then an empty string.
        const bool on = kv.value(1) == QLatin1String("1");
        // Names compare with case here, unlike the INI keys that optionsFromIni reads.
        if (kv[0] == QLatin1String("Sort"))
            o.Sort = on;
        else if (kv[0] == QLatin1String("Word"))
            o.Word = on;
        else if (kv[0] == QLatin1String("Case"))
            o.Case = on;
        else if (kv[0] == QLatin1String("DeDup"))
            o.DeDup = on;
        else if (kv[0] == QLatin1String("LnSep"))
            o.LnSep = on;
        else
            qFatal("unknown option %s", qPrintable(item));
    }
    return o;
}

} // namespace

// Each private slot is a test, and a slot ending in _data fills the rows that QtTest runs the slot
// of the same name with.
class TestConverters : public QObject
{
    Q_OBJECT

private slots:
    // One row per TConvertSource. fields is the number of fields a CSV record must have, 0 for the
    // three formats that are not CSV. header tells whether the first record is a header, and
    // toFile whether the result is delivered as a match file.
    void sourceFacts_data()
    {
        QTest::addColumn<TConvertSource>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("toFile");
        QTest::newRow("aBreevy8") << TConvertSource::ABreevy8 << "Select an aBreevy8 export file"
                                  << "aBreevy8 export file (*.bvy)" << "aBreevy8.yml" << 0 << false << false;
        QTest::newRow("aText") << TConvertSource::AText << "Select an aText CSV export file" << "CSV export file (*.csv)"
                               << "aText.yml" << 31 << true << true;
        QTest::newRow("AutoHotKey") << TConvertSource::AutoHotKey << "Select an AutoHotKey AHK file"
                                    << "AutoHotKey file (*.ahk)" << "AutoHotKey.yml" << 0 << false << false;
        QTest::newRow("Beeftext") << TConvertSource::Beeftext << "Select a Beeftext CSV export file"
                                  << "CSV export file (*.csv)" << "Beeftext.yml" << 3 << false << true;
        QTest::newRow("PhraseExpander") << TConvertSource::PhraseExpander << "Select a PhraseExpander CSV export file"
                                        << "CSV export file (*.csv)" << "PhraseExpander.yml" << 5 << true << true;
        QTest::newRow("TextBlaze") << TConvertSource::TextBlaze << "Select a TextBlaze snippets export file"
                                   << "Snippets file (*.json)" << "TextBlaze.yml" << 0 << false << false;
        QTest::newRow("TextExpander") << TConvertSource::TextExpander << "Select a TextExpander snippets export file"
                                      << "Snippets file (*.csv)" << "TextExpander.yml" << 3 << false << true;
    }
    void sourceFacts()
    {
        QFETCH(TConvertSource, source);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(QString, proposed);
        QFETCH(int, fields);
        QFETCH(bool, header);
        QFETCH(bool, toFile);
        // Fetched once per row and checked field by field against the row.
        const TConvertSourceInfo &i = ConvertSourceInfo(source);
        QCOMPARE(i.Source, source);
        QCOMPARE(i.DialogTitle, title);
        QCOMPARE(i.Filter, filter);
        QCOMPARE(i.ProposedFileName, proposed);
        QCOMPARE(i.FieldCount, fields);
        QCOMPARE(i.HasHeader, header);
        // Only MatchFile is tested by value; rows with toFile false just need some other delivery.
        QCOMPARE(i.Delivery == TConvertDelivery::MatchFile, toFile);
        // The caption comes from the proposed name minus its four-character ".yml", so a name of
        // the form NAME.yml gives "Invalid NAME export file".
        QCOMPARE(i.ErrorCaption, QStringLiteral("Invalid ") + QString(proposed).chopped(4) + QStringLiteral(" export file"));
    }

    // Each text reaches the match as the source tool would expand it: the
    // result, loaded by the YAML layer, gives back the source's texts. Rows
    // are "trigger | replacement | label" ("-": no label), in record order.
    void textsReachTheMatch_data()
    {
        QTest::addColumn<TConvertSource>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("matches");
        // Shorthand for the CSV source used by the first eight rows.
        const auto B = TConvertSource::Beeftext;
        // A doubled quote inside a quoted field is one quote, even right before the field's comma,
        // a line break or its closing quote.
        QTest::newRow("CSV doubled quote before a comma")
            << B << QByteArray("\"q\",\"Say \"\"hi\"\",\",\"Confirm\"\r\n") << QStringList{"q | Say \"hi\", | Confirm"};
        QTest::newRow("CSV doubled quote before a line break")
            << B << QByteArray("\"q\",\"Say \"\"hi\"\"\r\nbye\",\"\"\r\n") << QStringList{"q | Say \"hi\"\nbye | -"};
        QTest::newRow("CSV doubled quote ending the field")
            << B << QByteArray("\"a\",\"He said \"\"hi\"\"\",\"L\"\n") << QStringList{"a | He said \"hi\" | L"};
        QTest::newRow("CSV quotes of an HTML attribute")
            << B << QByteArray("\"lnk\",\"<a href=\"\"https://x.org\"\">x</a>\",\"\"\n")
            << QStringList{"lnk | <a href=\"https://x.org\">x</a> | -"};
        // For this source a backslash is plain text, so the doubled quote after it still reads as
        // one quote; the last two rows use a source that treats backslash-quote differently.
        QTest::newRow("CSV backslash before a quote stays")
            << B << QByteArray("\"p\",\"C:\\\"\"dir\"\"\",\"\"\n") << QStringList{"p | C:\\\"dir\" | -"};
        // Unquoted fields are not trimmed: leading and trailing blanks and tabs reach the match.
        QTest::newRow("CSV blanks and tabs in unquoted fields kept")
            << B << QByteArray("  sp , two  words\t,\tlabel \n") << QStringList{"  sp  |  two  words\t | \tlabel "};
        // The final record is still read when the text ends without a line break.
        QTest::newRow("CSV last record without a final break")
            << B << QByteArray("a,b,c\nd,e,f") << QStringList{"a | b | c", "d | e | f"};
        // A text that is not UTF-8 is read in the Windows code page, which gives the accented
        // letter and the euro sign of the expected row.
        QTest::newRow("CSV in Windows-1252")
            << B << QByteArray("caf,\"caf\xE9 \x80\",\"\"\n") << QStringList{QString::fromUtf8("caf | café € | -")};
        // Named, decimal and hexadecimal references are resolved, including one beyond the basic
        // plane, and the CR LF pair becomes a single line feed. An unknown name and a lone
        // surrogate reference stay as written. The expected row shows that d is the label, e the
        // replacement, and c takes no part.
        QTest::newRow("aBreevy8 entities")
            << TConvertSource::ABreevy8
            << QByteArray("<aBreevy8 version=\"8.0\">\r\n<abbreviations><a a=\"ml\" d=\"&lt;b&gt; &amp; &quot;q&quot; &apos;\" "
                          "e=\"one&#13;&#10;two&#x0A;three &#x20AC; &#128512; &bogus; &#xD800;\" c=\"0\"/></abbreviations>\r\n</aBreevy8>\r\n")
            << QStringList{QString::fromUtf8("ml | one\ntwo\nthree € \U0001F600 &bogus; &#xD800; | <b> & \"q\" '")};
        // Attributes may be split across lines, separated by tabs and given in any order; an empty
        // d gives no label.
        QTest::newRow("aBreevy8 record split over lines")
            << TConvertSource::ABreevy8
            << QByteArray("<aBreevy8 version=\"8.0\">\n<abbreviations>\n<a a=\"x\"\n d=\"\"\n e=\"why\" c=\"0\"/>\n"
                          "<a\ta=\"y\" e=\"yes\" d=\"Y\"/>\n</abbreviations>\n</aBreevy8>\n")
            << QStringList{"x | why | -", "y | yes | Y"};
        // A semicolon starts a comment only after a blank or tab, so "a;b" and the URL keep
        // theirs, and the blanks before a comment are dropped.
        QTest::newRow("AutoHotKey comments")
            << TConvertSource::AutoHotKey
            << QByteArray("::sice::since  ; note\r\n::tab::a\t;b\r\n::semi::a;b\r\n::url::http://x.org/;p ;c\r\n")
            << QStringList{"sice | since | -", "tab | a | -", "semi | a;b | -", "url | http://x.org/;p | -"};
        // AutoHotkey resolves its escapes when it reads the script, whatever the hotstring's
        // options (#Hotstring R included): the text is what it types.
        QTest::newRow("AutoHotKey escape sequences of a script")
            << TConvertSource::AutoHotKey << fixture("escapes.ahk")
            << QStringList{"sig | Best regards,\nJohn Smith | -", "addr | John Smith\n12 Main Street\nSpringfield | -",
                           "tbl | Name\tPhone\tEmail | -", "semi | first; second | -", "tick | Use `code` here | -",
                           "pct | 100% sure, , too | -", "dir | C::Temp | -", "a: | colon in the trigger | -",
                           "btw | By the way  | -", "crlf | one\ntwo | -", "raw | keys {Enter} and\nnext | -"};
        // An escaped brace is a brace to Send, which reads "{!}" as "!".
        QTest::newRow("AutoHotKey control escapes, unknown ones, a backtick at the end")
            << TConvertSource::AutoHotKey << QByteArray("::c::a`bb`vc`ad`fe`sf\n::u::`x`y`{!`}\n::t::end `\n")
            << QStringList{QStringLiteral("c | a\bb\vc\ad\fe f | -"), "u | xy! | -", "t | end  | -"};
        // Send types key names and braced signs as the characters they stand for; below a
        // "#Hotstring R" (or T) the texts are typed as written.
        QTest::newRow("AutoHotKey keys that Send types")
            << TConvertSource::AutoHotKey << fixture("send.ahk")
            << QStringList{"br | Dear Sir,\nKind regards | -", "cols | Name\tPhone\tEmail | -", "gap | a b   c | -",
                           "two | one\n\ntwo | -", "braces | {x} | -", "signs | Wow! #1 +2 ^3 | -",
                           QString::fromUtf8("cafe | caf\u00E9 \U0001F600 | -"), "raw | a+b {Enter} | -",
                           "kept | keys {Enter} and {!} stay\tas written | -", "back | on\nagain | -"};
        // A closing brace with no opening one is typed as it is, a repeat count of 0 types
        // nothing, and a braced code point with a count of 2 is typed twice.
        QTest::newRow("AutoHotKey lone closing brace, no repeat, an astral character twice")
            << TConvertSource::AutoHotKey << QByteArray("::z::a}b{Space 0}c{u+1f600 2}\n")
            << QStringList{QString::fromUtf8("z | a}bc\U0001F600\U0001F600 | -")};
        // The directive is matched without case and its comment is dropped. T or R switches to
        // typing as written, a trailing 0 switches that off again, and options the reader has no
        // use for are ignored.
        QTest::newRow("AutoHotKey #Hotstring lines: text mode, raw, off again, other options")
            << TConvertSource::AutoHotKey
            << QByteArray("#Hotstring T  ; text mode\r\n::t::{Tab}^c\r\n#hotstring t0 r\r\n::r::+{Enter}\r\n"
                          "#Hotstring EndChars -()[]{}:;'\"/\\,.?!`n `t\r\n#HOTSTRING R0 c k-1 *\r\n::s::{Tab}x\r\n")
            << QStringList{"t | {Tab}^c | -", "r | +{Enter} | -", "s | \tx | -"};
        // The lines of a continuation section belong to the text above, even one like a hotstring.
        QTest::newRow("AutoHotKey continuation section after a text")
            << TConvertSource::AutoHotKey
            << QByteArray("::sig::Best regards,\r\n(\r\n::inner::not a hotstring\r\nJohn\r\n)\r\n::ok::fine\r\n")
            << QStringList{"ok | fine | -"};
        // This source also reads backslash-quote as an escaped quote, so the comma after it stays
        // inside the field.
        QTest::newRow("CSV \\\" before a comma inside the text")
            << TConvertSource::TextExpander << QByteArray("\"te6\",\"say \\\"hi\\\", then go\",\"x\"\r\n")
            << QStringList{"te6 | say \"hi\", then go | x"};
        // The expected texts show backslashes that escape nothing kept as they are, including one
        // at the end of a text, beside both forms of quoting.
        QTest::newRow("CSV TextExpander export with \\\"")
            << TConvertSource::TextExpander << fixture("textexpander_backslash.csv")
            << QStringList{"te1 | Plain text | Greeting", "te6 | say \"hi\", then go | x", "te7 | He said \"yes\" | Reply",
                           "dir | C:\\Users\\me\\ | Path", "q2 | \"Quoted\", she said, \"twice\" | -",
                           "ml | Line one\nLine two, \"quoted\" | Multi"};
    }
    void textsReachTheMatch()
    {
        QFETCH(TConvertSource, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, matches);
        // Sorting and de-duplication are off, so the matches come out in record order with every
        // record kept, as the rows list them.
        TConvertOptions o;
        o.Sort = false;
        o.DeDup = false;
        // Runs the whole chain (read the records into entries, apply the options, join the result
        // text) and then parses that text back as YAML. The check is thus on the decoded strings,
        // not on how they are quoted.
        const QString text = ConvertedResultText(ApplyConvertOptions(source, ReadConvertEntries(source, bytes), o));
        const auto doc = TYamlDocument::LoadFromText(text);
        QStringList got;
        // A result without a matches key fails here instead of crashing in the loop.
        TYamlNode *list = doc->Root()->Value("matches");
        QVERIFY(list);
        // A matches value that is not a sequence gives an empty list, which then fails the
        // comparison.
        for (int i = 0; list->IsSequence() && i < list->Count(); ++i) {
            TYamlNode *m = list->Item(i);
            TYamlNode *label = m->Value("label");
            // An entry with no label key shows "-", the same notation the rows use.
            got << m->Value("trigger")->Text() + QStringLiteral(" | ") + m->Value("replace")->Text() + QStringLiteral(" | ")
                       + (label ? label->Text() : QStringLiteral("-"));
        }
        QCOMPARE(got, matches);
    }

    // Texts that are not UTF-8 throughout: a text of the Windows code page is
    // decoded as such; one that is UTF-8 in places is refused with its line.
    void exportDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");  // empty: refused
        QTest::addColumn<int>("line");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\n") << QString::fromUtf8("café\n") << 0;
        QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x93q\x94\n") << QString::fromUtf8("café “q”\n") << 0;
        // The UTF-8 signature decides the decoding and is removed from the text.
        QTest::newRow("signature decides") << QByteArray("\xEF\xBB\xBFok") << "ok" << 0;
        // Once a text is UTF-8 in places, a byte that breaks it refuses the whole text instead of
        // switching to the code page; lines count from 1.
        QTest::newRow("UTF-8 with a stray byte on line 3")
            << QByteArray("a\n\xC3\xA9\nb\xE9\n") << QString() << 3;
        QTest::newRow("stray byte before UTF-8") << QByteArray("\xE9\n\n\xC3\xA9\n") << QString() << 1;
        // A sequence cut off by the end of the text is invalid on the line where it starts.
        QTest::newRow("cut-off sequence at the end") << QByteArray("\xC3\xA9\n\xE2\x82") << QString() << 2;
    }
    void exportDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, line);
        if (!text.isEmpty()) {
            QCOMPARE(DecodeExportText(TConvertSource::AutoHotKey, bytes), text);
            return;
        }
        // QFAIL runs only if decoding returned; the catch then checks the caption and that the
        // reported line is the row's.
        try {
            DecodeExportText(TConvertSource::AutoHotKey, bytes);
            QFAIL("accepted");
        } catch (const EConvertError &e) {
            QCOMPARE(e.Caption, QStringLiteral("Invalid AutoHotKey export file"));
            // CR LF separates the lines of the message, as in every refusal text of these tests.
            QCOMPARE(e.Text, QStringLiteral("Selected file is not correctly formatted\r\nLine %1 is not valid UTF-8 text").arg(line));
        }
    }

    void quoteText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each expected value is a double-quoted scalar, even for a plain or empty text.
        QTest::newRow("plain") << "by the way" << "\"by the way\"";
        QTest::newRow("empty") << "" << "\"\"";
        // Characters that mean something in plain YAML, such as ": ", "#" and braces, need no
        // escape inside double quotes.
        QTest::newRow("apostrophes and colons") << "it's: #1 {x}" << "\"it's: #1 {x}\"";
        QTest::newRow("backslash") << "C:\\Temp" << "\"C:\\\\Temp\"";
        QTest::newRow("double quote") << "say \"hi\"" << "\"say \\\"hi\\\"\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\\nb\"";
        // CR LF and a lone CR both become a single \n escape, so either form of line end gives one
        // break.
        QTest::newRow("CR LF becomes a line feed") << "a\r\nb" << "\"a\\nb\"";
        QTest::newRow("lone CR becomes a line feed") << "a\rb" << "\"a\\nb\"";
        QTest::newRow("tab") << "a\tb" << "\"a\\tb\"";
        // Other control characters use the two-digit \x form in upper-case hex, as DEL does in the
        // next row.
        QTest::newRow("control character") << QString("a") + QChar(1) + "b" << "\"a\\x01b\"";
        QTest::newRow("DEL") << QString("a") + QChar(0x7F) << "\"a\\x7F\"";
        // U+0085, U+2028 and U+2029 get YAML's one-letter escapes \N, \L and \P.
        QTest::newRow("next line") << QString("a") + QChar(0x85) + "b" << "\"a\\Nb\"";
        QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" << "\"a\\Lb\"";
        QTest::newRow("paragraph separator") << QString("a") + QChar(0x2029) + "b" << "\"a\\Pb\"";
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + "x" << "\"\\uFEFFx\"";
        // Printable non-ASCII characters, astral ones included, are written as they are.
        QTest::newRow("accents and symbols stay") << QString::fromUtf8("café – 5 €") << QString::fromUtf8("\"café – 5 €\"");
        QTest::newRow("astral character stays") << QString::fromUtf8("ok \U0001F600") << QString::fromUtf8("\"ok \U0001F600\"");
    }
    void quoteText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QuoteMatchText(text), expected);
    }

    void entry_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // An entry is indented two spaces with the "- " item marker, and its keys four spaces in;
        // its lines are joined by CR LF with no break after the last.
        QTest::newRow("two lines") << "btw" << "by the way" << ""
                                   << "  - trigger: \"btw\"\r\n    replace: \"by the way\"";
        // A label line is added when the label is given.
        QTest::newRow("three lines") << "btw" << "by the way" << "Common"
                                     << "  - trigger: \"btw\"\r\n    replace: \"by the way\"\r\n    label: \"Common\"";
        // A label of blanks only is still written.
        QTest::newRow("blank label counts") << "a" << "b" << " "
                                            << "  - trigger: \"a\"\r\n    replace: \"b\"\r\n    label: \" \"";
    }
    void entry()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, replacement);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(ConvertedEntry(trigger, replacement, label), expected);
    }

    // Each format from its fixture to the exact result text.
    void convert_data()
    {
        QTest::addColumn<TConvertSource>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("opts");
        QTest::addColumn<QStringList>("expected");

        // Sort=0 keeps record order. The blank line is its own element of the entry list: the
        // sorted row shows it moved to the front.
        QTest::newRow("aBreevy8 in record order")
            << TConvertSource::ABreevy8 << "abreevy8.bvy" << "Sort=0"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "    label: \"By the way\"", "",
                           "  - trigger: \"addr\"", "    replace: \"1 Main St\\nSpringfield\"",
                           "  - trigger: \"Ack\"", "    replace: \"Thank you\"", "    label: \"Thanks\""};
        QTest::newRow("aBreevy8 sorted")
            << TConvertSource::ABreevy8 << "abreevy8.bvy" << ""
            << QStringList{"matches:", "", "  - trigger: \"addr\"", "    replace: \"1 Main St\\nSpringfield\"",
                           "  - trigger: \"Ack\"", "    replace: \"Thank you\"", "    label: \"Thanks\"",
                           "  - trigger: \"btw\"", "    replace: \"by the way\"", "    label: \"By the way\""};
        // For this source the separating line comes before word. Each entry gains a blank line and
        // then the word key, while the blank element between the first two entries gets neither.
        QTest::newRow("aBreevy8 word after the separating line")
            << TConvertSource::ABreevy8 << "abreevy8.bvy" << "Sort=0 Word=1 LnSep=1"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "    label: \"By the way\"", "",
                           "    word: true", "", "  - trigger: \"addr\"",
                           "    replace: \"1 Main St\\nSpringfield\"", "", "    word: true",
                           "  - trigger: \"Ack\"", "    replace: \"Thank you\"", "    label: \"Thanks\"", "",
                           "    word: true"};
        // A line break inside a value becomes \n in the result, and a backslash is doubled.
        QTest::newRow("aBreevy8 break inside a value, backslash")
            << TConvertSource::ABreevy8 << "abreevy8_breaks.bvy" << "Sort=0"
            << QStringList{"matches:", "  - trigger: \"sig\"", "    replace: \"Regards,\\nJane\"", "    label: \"Signature\"",
                           "", "  - trigger: \"dir\"", "    replace: \"C:\\\\Temp\""};

        // The defaults de-duplicate, so the repeated ty entry appears once.
        QTest::newRow("AutoHotKey hotstrings")
            << TConvertSource::AutoHotKey << "hotstrings.ahk" << ""
            << QStringList{"matches:", "  - trigger: \"p\"", "    replace: \"C::Temp\"", "  - trigger: \"path\"",
                           "    replace: \"C:\\\\Users\\\\\\\"me\\\"\"", "  - trigger: \"ty\"", "    replace: \"thank you, ty\""};
        // With DeDup=0 both ty entries stay, in script order.
        QTest::newRow("AutoHotKey as written")
            << TConvertSource::AutoHotKey << "hotstrings.ahk" << "Sort=0 DeDup=0"
            << QStringList{"matches:", "  - trigger: \"ty\"", "    replace: \"thank you, ty\"", "  - trigger: \"p\"",
                           "    replace: \"C::Temp\"", "  - trigger: \"path\"", "    replace: \"C:\\\\Users\\\\\\\"me\\\"\"",
                           "  - trigger: \"ty\"", "    replace: \"thank you, ty\""};
        // The code-page file decodes to the accented letters, the dash and the euro sign.
        QTest::newRow("AutoHotKey in Windows-1252")
            << TConvertSource::AutoHotKey << "ansi.ahk" << ""
            << QStringList{"matches:", "  - trigger: \"cafe\"", QString::fromUtf8("    replace: \"café – naïve\""),
                           "  - trigger: \"eur\"", QString::fromUtf8("    replace: \"5 €\"")};

        // De-duplication drops only the exact repeat: btw with another label and BTW in capitals
        // stay as separate entries.
        QTest::newRow("Beeftext: repeats, labels, case, quotes, two lines")
            << TConvertSource::Beeftext << "beeftext.csv" << ""
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "  - trigger: \"BTW\"",
                           "    replace: \"by the way\"", "  - trigger: \"btw\"", "    replace: \"by the way\"",
                           "    label: \"Other label\"", "  - trigger: \"q\"", "    replace: \"He said \\\"hi\\\"\"",
                           "    label: \"Quote\"", "  - trigger: \"sig\"", "    replace: \"Best regards,\\nJohn\"",
                           "    label: \"Signature\""};
        QTest::newRow("Beeftext as written")
            << TConvertSource::Beeftext << "beeftext.csv" << "Sort=0 DeDup=0"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "  - trigger: \"sig\"",
                           "    replace: \"Best regards,\\nJohn\"", "    label: \"Signature\"", "  - trigger: \"q\"",
                           "    replace: \"He said \\\"hi\\\"\"", "    label: \"Quote\"", "  - trigger: \"btw\"",
                           "    replace: \"by the way\"", "  - trigger: \"btw\"", "    replace: \"by the way\"",
                           "    label: \"Other label\"", "  - trigger: \"BTW\"", "    replace: \"by the way\""};
        // The fixture writes its quotes as backslash-quote. They come out as plain quotes, in the
        // label too, while the trailing backslash of the path stays.
        QTest::newRow("Beeftext with quotes written \\\"")
            << TConvertSource::Beeftext << "beeftext_backslash.csv" << ""
            << QStringList{"matches:", "  - trigger: \"dir\"", "    replace: \"C:\\\\Temp\\\\\"", "    label: \"Path\"",
                           "  - trigger: \"q\"", "    replace: \"He said \\\"hi\\\" twice\"",
                           "    label: \"A \\\"label\\\"\""};
        // Sorted without regard to case, so Banana falls between apple and zeta.
        QTest::newRow("TextExpander sorted without case")
            << TConvertSource::TextExpander << "textexpander.csv" << ""
            << QStringList{"matches:", "  - trigger: \"apple\"", "    replace: \"C:\\\\fruit\\\\red\"", "  - trigger: \"Banana\"",
                           "    replace: \"yellow\"", "    label: \"Fruit\"", "  - trigger: \"zeta\"", "    replace: \"last\""};
        // This source puts the separating line after word and case, so even the last entry ends
        // with a blank line.
        QTest::newRow("TextExpander word, case, separated")
            << TConvertSource::TextExpander << "textexpander.csv" << "Sort=0 Word=1 Case=1 LnSep=1"
            << QStringList{"matches:", "  - trigger: \"zeta\"", "    replace: \"last\"", "    word: true",
                           "    propagate_case: true", "", "  - trigger: \"Banana\"", "    replace: \"yellow\"",
                           "    label: \"Fruit\"", "    word: true", "    propagate_case: true", "",
                           "  - trigger: \"apple\"", "    replace: \"C:\\\\fruit\\\\red\"", "    word: true",
                           "    propagate_case: true", ""};
        // The header record is skipped, so only the records after it become matches.
        QTest::newRow("aText with its header")
            << TConvertSource::AText << "atext.csv" << ""
            << QStringList{"matches:", "  - trigger: \"addr\"", "    replace: \"1 Main St\"", "    label: \"Address\"",
                           "  - trigger: \"omw\"", "    replace: \"On my way!\""};
        QTest::newRow("PhraseExpander unquoted fields")
            << TConvertSource::PhraseExpander << "phraseexpander.csv" << ""
            << QStringList{"matches:", "  - trigger: \"hi\"", "    replace: \"Hello there\"", "    label: \"Greeting\"",
                           "  - trigger: \"yw\"", "    replace: \"You are welcome\""};
        // Snippets of every folder are gathered. An empty text gives an empty replacement, and a
        // snippet without a label gives no label line.
        QTest::newRow("TextBlaze snippets of all folders")
            << TConvertSource::TextBlaze << "textblaze.json" << ""
            << QStringList{"matches:", "  - trigger: \"/addr\"", "    replace: \"1 Main St\"", "    label: \"Addr\"",
                           "  - trigger: \"/nt\"", "    replace: \"\"", "    label: \"No text\"", "  - trigger: \"/sig\"",
                           "    replace: \"Best,\\nJane\"", "    label: \"Signature\"", "  - trigger: \"/ty\"",
                           "    replace: \"Thank you \\\"very\\\" much\""};
    }
    void convert()
    {
        QFETCH(TConvertSource, source);
        QFETCH(QString, file);
        QFETCH(QString, opts);
        QFETCH(QStringList, expected);
        // Same chain as textsReachTheMatch but with the row's options, and the result text is
        // compared exactly, quoting and line ends included.
        const QStringList lines = ApplyConvertOptions(source, ReadConvertEntries(source, fixture(file)), options(opts));
        QCOMPARE(ConvertedResultText(lines), crlfLines(expected));
    }

    // What the AutoHotKey importer leaves out, counted by reason for its completion box.
    void autoHotKeySkipped_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("note");
        // The note gives the total left out, then one line per reason with its count; this fixture
        // leaves out 4 hotstrings for three reasons.
        QTest::newRow("the fixture") << fixture("hotstrings.ahk")
                                     << "4 hotstrings were not converted:\r\n  1 with hotstring options (such as :*:)\r\n"
                                        "  2 with the replacement on the following lines\r\n"
                                        "  1 with blanks before the first colon";
        // When everything is converted the note is empty; a hotkey line such as ^j:: is no
        // hotstring and is not counted.
        QTest::newRow("everything converted") << QByteArray("::a::b\r\n::p::C::Temp\r\n^j::Send x\r\n") << QString();
        // Option letters between the leading colons leave the hotstring out.
        QTest::newRow("options only") << QByteArray(":*:btw::by the way\n:C?:x::y\n")
                                      << "2 hotstrings were not converted:\r\n  2 with hotstring options (such as :*:)";
        // A comment alone after the colons means the text follows on the next lines.
        QTest::newRow("comment after the colons")
            << QByteArray("::x:: ; the text follows\r\n(\r\nline\r\n)\r\n")
            << "1 hotstring was not converted:\r\n  1 with the replacement on the following lines";
        // The hotstring inside the continuation section is not counted; only the one above the
        // section is.
        QTest::newRow("continuation section after a text")
            << QByteArray("::sig::Best regards,\r\n(\r\n::inner::not a hotstring\r\nJohn\r\n)\r\n::ok::fine\r\n")
            << "1 hotstring was not converted:\r\n  1 with the replacement on the following lines";
        // Send presses keys for these, which type no text: such hotstrings are left out.
        QTest::newRow("modifiers outside braces")
            << QByteArray("::a::^v\r\n::b::!f\r\n::c::Shift+a\r\n::d::Issue #5\r\n::ok::{#}5\r\n")
            << "4 hotstrings were not converted:\r\n  4 with keys that type no text (such as {Left} or ^v): a, b, c, d";
        // Key names, held keys, a lone opening brace, an ASC code, a huge repeat count and a lone
        // surrogate all count as keys that type no text. This reason also names the triggers it
        // left out.
        QTest::newRow("keys that are no text")
            << QByteArray("::l::x{Left}\n::bs::{Backspace}\n::ctl::{Ctrl down}c{Ctrl up}\n::dn::{Enter down}\n"
                          "::open::a { b\n::asc::{ASC 0233}\n::big::{Space 99999}\n::u::{U+D800}\n")
            << "8 hotstrings were not converted:\r\n  8 with keys that type no text (such as {Left} or ^v): l, bs, ctl, dn, "
               "open, asc, big, u";
        // At most ten triggers are named; the rest are summed up as "and N more".
        QTest::newRow("more than ten named")
            << QByteArray("::k1::^a\n::k2::^a\n::k3::^a\n::k4::^a\n::k5::^a\n::k6::^a\n::k7::^a\n::k8::^a\n::k9::^a\n"
                          "::k10::^a\n::k11::^a\n::k12::^a\n::ok::fine\n")
            << "12 hotstrings were not converted:\r\n  12 with keys that type no text (such as {Left} or ^v): k1, k2, k3, k4, "
               "k5, k6, k7, k8, k9, k10 and 2 more";
        // Under #Hotstring R nothing is left out, because the texts are typed as written.
        QTest::newRow("raw texts are typed as written")
            << QByteArray("#Hotstring R\n::l::x{Left}\n::c::^c\n") << QString();
        // X as a directive or as an option counts under options, and X0 switches the directive off
        // again, so ok is converted.
        QTest::newRow("texts that are commands")
            << QByteArray("#Hotstring X\r\n::m::MsgBox hi\r\n#Hotstring X0\r\n::ok::fine\r\n:X:n::Run x\r\n")
            << "2 hotstrings were not converted:\r\n  2 with hotstring options (such as :*:)";
    }
    void autoHotKeySkipped()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, note);
        // The note is built from the decoded script text, so decoding runs first.
        QCOMPARE(AutoHotKeySkippedNote(DecodeExportText(TConvertSource::AutoHotKey, script)), note);
    }

    // The options on given entries, in each importer's order.
    void optionOrder_data()
    {
        QTest::addColumn<TConvertSource>("source");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("opts");
        QTest::addColumn<QStringList>("expected");
        // a and b are single entries in result form, so each expected list can be built from them.
        const QString a = ConvertedEntry("same", "same");
        const QString b = ConvertedEntry("b", "x");
        // Word is added once for this entry even though its trigger and replacement are the same
        // text.
        QTest::newRow("word once when trigger and replacement agree")
            << TConvertSource::Beeftext << QStringList{a} << "Word=1" << QStringList{"matches:", a + "\r\n    word: true"};
        // Of equal entries the last one is kept at its own place, so b now comes first.
        QTest::newRow("last of equal entries stays")
            << TConvertSource::TextBlaze << QStringList{a, b, a} << "Sort=0" << QStringList{"matches:", b, a};
        QTest::newRow("no de-dup keeps both") << TConvertSource::TextBlaze << QStringList{a, b, a} << "Sort=0 DeDup=0"
                                              << QStringList{"matches:", a, b, a};
        // Word, case and the separator are appended to the entry itself, so the list still holds
        // one element per entry.
        QTest::newRow("AutoHotKey: separator after word and case")
            << TConvertSource::AutoHotKey << QStringList{b} << "Word=1 Case=1 LnSep=1"
            << QStringList{"matches:", b + "\r\n    word: true\r\n    propagate_case: true\r\n"};
        QTest::newRow("aBreevy8: separator before word")
            << TConvertSource::ABreevy8 << QStringList{b} << "Word=1 LnSep=1"
            << QStringList{"matches:", b + "\r\n\r\n    word: true"};
        // The leading matches: line gets no option keys, and with no entries the result is that
        // line alone.
        QTest::newRow("aBreevy8: matches line gets nothing")
            << TConvertSource::ABreevy8 << QStringList{} << "Word=1 Case=1" << QStringList{"matches:"};
    }
    void optionOrder()
    {
        QFETCH(TConvertSource, source);
        QFETCH(QStringList, entries);
        QFETCH(QString, opts);
        QFETCH(QStringList, expected);
        // The entries are given without the matches: line, and every expected list starts with it,
        // so ApplyConvertOptions adds it.
        QCOMPARE(ApplyConvertOptions(source, entries, options(opts)), expected);
    }

    void optionsFromIni_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected");
        // An empty ini string writes no file at all, so this row reads from a missing file.
        QTest::newRow("missing file gives the defaults") << "" << "Sort=1 Word=0 Case=0 DeDup=1 LnSep=0";
        QTest::newRow("all switched") << "[Convert]\nSort=0\nWord=1\nCase=1\nDeDup=0\nLnSep=1\n"
                                      << "Sort=0 Word=1 Case=1 DeDup=0 LnSep=1";
        // Section and key names match without case, and keys in other sections are ignored.
        QTest::newRow("names without case, other sections ignored")
            << "[Other]\nSort=0\n[convert]\nlnsep=1\n" << "Sort=1 Word=0 Case=0 DeDup=1 LnSep=1";
    }
    void optionsFromIni()
    {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        // Each row gets its own directory, so the missing-file row never sees an earlier row's
        // file.
        QTemporaryDir dir;
        const QString path = dir.filePath("Matchsmith.ini");
        if (!ini.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toUtf8());
        }
        const TConvertOptions o = ReadConvertOptions(path);
        // The expected settings go through the same options() parser, and the five flags are then
        // compared one by one.
        const TConvertOptions e = options(expected);
        QCOMPARE(o.Sort, e.Sort);
        QCOMPARE(o.Word, e.Word);
        QCOMPARE(o.Case, e.Case);
        QCOMPARE(o.DeDup, e.DeDup);
        QCOMPARE(o.LnSep, e.LnSep);
    }

    void header_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString tail = "# After review save as YML match file\r\n---\r\n";
        // The count is the number of entries after the matches: line; one entry takes the singular
        // "match".
        QTest::newRow("none") << 0 << "/in/x.ahk" << "# Converted 0 matches from file:\r\n# /in/x.ahk\r\n" + tail;
        QTest::newRow("one") << 1 << "/in/x.ahk" << "# Converted 1 match from file:\r\n# /in/x.ahk\r\n" + tail;
        QTest::newRow("several") << 12 << "/in/x.ahk" << "# Converted 12 matches from file:\r\n# /in/x.ahk\r\n" + tail;
        // A line break in the path becomes "?", so the path stays on its comment line and cannot
        // start a YAML line of its own.
        QTest::newRow("line break in the file name stays in the comment")
            << 2 << "/in/a\nmatches: b.ahk" << "# Converted 2 matches from file:\r\n# /in/a?matches: b.ahk\r\n" + tail;
    }
    void header()
    {
        QFETCH(int, entries);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The matches: line comes first, as in ApplyConvertOptions' result, and is not counted.
        QStringList lines{"matches:"};
        for (int i = 0; i < entries; ++i)
            lines << ConvertedEntry(QString::number(i), "x");
        QCOMPARE(ConvertedHeader(lines, path), expected);
    }

    // Exports that are refused: the importer's own box, or the reader's error.
    void refused_data()
    {
        QTest::addColumn<TConvertSource>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString bad = "Selected file is not correctly formatted";
        // The marker must be on the first line and in its exact case.
        QTest::newRow("aBreevy8 mark not on the first line")
            << TConvertSource::ABreevy8 << "abreevy8_wrong.bvy" << "box" << "Invalid aBreevy8 export file"
            << bad + "\r\nSelect an aBreevy8 export file";
        QTest::newRow("aBreevy8 mark in other case")
            << TConvertSource::ABreevy8 << "abreevy8_lower.bvy" << "box" << "Invalid aBreevy8 export file"
            << bad + "\r\nSelect an aBreevy8 export file";
        // The header's field count is checked against the FieldCount that sourceFacts lists, here
        // 30 against 31.
        QTest::newRow("aText header of 30 fields")
            << TConvertSource::AText << "atext_30.csv" << "box" << "Invalid aText export file"
            << bad + "\r\nIt contains 30 fields but 31 are expected";
        // A file of another source with fewer fields is refused by its field count.
        QTest::newRow("PhraseExpander given three fields")
            << TConvertSource::PhraseExpander << "beeftext.csv" << "box" << "Invalid PhraseExpander export file"
            << bad + "\r\nIt contains 3 fields but 5 are expected";
        // Every record is checked, not only the first: a later record with four fields refuses the
        // file.
        QTest::newRow("Beeftext record of four fields after a good one")
            << TConvertSource::Beeftext << "beeftext_fourfields.csv" << "box" << "Invalid Beeftext export file"
            << bad + "\r\nIt contains 4 fields but 3 are expected";
        QTest::newRow("Beeftext with quotes written \\\", still four fields")
            << TConvertSource::Beeftext << "beeftext_backslash_four.csv" << "box" << "Invalid Beeftext export file"
            << bad + "\r\nIt contains 4 fields but 3 are expected";
        // An empty file counts as 0 fields.
        QTest::newRow("TextExpander empty file")
            << TConvertSource::TextExpander << "empty.csv" << "box" << "Invalid TextExpander export file"
            << bad + "\r\nIt contains 0 fields but 3 are expected";
        // A JSON file without shortcuts gets a first line of its own, and its second line names a
        // JSON export rather than the file filter.
        QTest::newRow("TextBlaze without shortcuts")
            << TConvertSource::TextBlaze << "textblaze_none.json" << "box" << "Invalid TextBlaze export file"
            << "Unable to find any triggers in file\r\nSelect a TextBlaze JSON export file";
        // The reader's reason between the first line and the file that is expected.
        QTest::newRow("CSV quoted field never closed")
            << TConvertSource::Beeftext << "beeftext_unterminated.csv" << "reason" << "Invalid Beeftext export file"
            << bad + "\r\nCSV text is not correctly formatted at its end: |\r\nSelect a Beeftext CSV export file";
        // The '|' splits the expected text: the message must start with the part before it and end
        // with the part after it.
        QTest::newRow("CSV text after a closing quote")
            << TConvertSource::TextExpander << "textexpander_afterquote.csv" << "reason" << "Invalid TextExpander export file"
            << bad + "\r\nCSV text is not correctly formatted in line 2: |\r\nSelect a TextExpander snippets export file";
        // The JSON library's parse_error text sits between those parts; only its opening is
        // pinned.
        QTest::newRow("JSON cut short")
            << TConvertSource::TextBlaze << "textblaze_broken.json" << "reason" << "Invalid TextBlaze export file"
            << bad + "\r\n[json.exception.parse_error|\r\nSelect a TextBlaze snippets export file";
        QTest::newRow("not JSON at all")
            << TConvertSource::TextBlaze << "atext.csv" << "reason" << "Invalid TextBlaze export file"
            << bad + "\r\n[json.exception.parse_error|\r\nSelect a TextBlaze snippets export file";
        // Records are numbered from 1 in these messages.
        QTest::newRow("aBreevy8 record cut short")
            << TConvertSource::ABreevy8 << "abreevy8_cut.bvy" << "box" << "Invalid aBreevy8 export file"
            << bad + "\r\nRecord 2 is cut short\r\nSelect an aBreevy8 export file";
        QTest::newRow("aBreevy8 record without replacement")
            << TConvertSource::ABreevy8 << "abreevy8_noreplace.bvy" << "box" << "Invalid aBreevy8 export file"
            << bad + "\r\nRecord 1 has no replacement\r\nSelect an aBreevy8 export file";
        // A file that gives nothing to convert says so instead of giving an empty match file.
        QTest::newRow("AutoHotKey empty file")
            << TConvertSource::AutoHotKey << "empty.ahk" << "box" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings in file\r\nSelect an AutoHotKey AHK file";
        // A file of another format simply holds no hotstrings.
        QTest::newRow("AutoHotKey given a JSON file")
            << TConvertSource::AutoHotKey << "textblaze.json" << "box" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings in file\r\nSelect an AutoHotKey AHK file";
        // When hotstrings exist but all of them are left out, the skipped note stands in place of
        // the usual second line.
        QTest::newRow("AutoHotKey with hotstrings it leaves out only")
            << TConvertSource::AutoHotKey << "nohotstrings.ahk" << "box" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings to convert in file\r\n1 hotstring was not converted:\r\n"
               "  1 with hotstring options (such as :*:)";
        // A header alone gives no records.
        QTest::newRow("aText header without records")
            << TConvertSource::AText << "atext_header.csv" << "box" << "Invalid aText export file"
            << "Unable to find any triggers in file\r\nSelect an aText CSV export file";
        QTest::newRow("aBreevy8 without records")
            << TConvertSource::ABreevy8 << "abreevy8_empty.bvy" << "box" << "Invalid aBreevy8 export file"
            << "Unable to find any triggers in file\r\nSelect an aBreevy8 export file";
        // A decoding error reaches ReadConvertEntries' caller with the same text that
        // DecodeExportText gives.
        QTest::newRow("AutoHotKey mixing UTF-8 and other bytes")
            << TConvertSource::AutoHotKey << "mixed.ahk" << "box" << "Invalid AutoHotKey export file"
            << bad + "\r\nLine 2 is not valid UTF-8 text";
    }
    void refusedNesting()
    {
        // Far deeper than any export: refused without exhausting the stack.
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        try {
            ReadConvertEntries(TConvertSource::TextBlaze, deep);
            QFAIL("accepted");
        } catch (const EConvertError &e) {
            // Too deep a nesting has a message of its own, not the generic parse error.
            QCOMPARE(e.Text, QStringLiteral("Selected file is not correctly formatted\r\nJSON text is nested too deeply\r\n"
                                            "Select a TextBlaze snippets export file"));
        }
        // A normal depth still reads.
        const QByteArray nested = "{\"a\":[[{\"snippets\":[{\"shortcut\":\"/x\",\"text\":\"y\"}]}]]}";
        // Five levels of arrays and objects around the snippet list still give its entry, so the
        // snippets are found below the top level.
        QCOMPARE(ReadConvertEntries(TConvertSource::TextBlaze, nested),
                 QStringList{ConvertedEntry("/x", "y")});
    }
    void refused()
    {
        QFETCH(TConvertSource, source);
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        // Set only in a catch, so the final check needs an EConvertError of the row's kind.
        QString got;
        try {
            const QStringList entries = ReadConvertEntries(source, fixture(file));
            QFAIL(qPrintable(QStringLiteral("accepted, %1 entries").arg(entries.size())));
        } catch (const EConvertError &e) {
            QCOMPARE(e.Caption, caption);
            if (kind == QLatin1String("reason")) {
                // "start|end": the reader's own words stand between
                got = kind;
                // section(0, 0) is the text before the first '|', and section(1) everything after
                // it.
                QVERIFY2(e.Text.startsWith(text.section(QLatin1Char('|'), 0, 0)), qPrintable(e.Text));
                QVERIFY2(e.Text.endsWith(text.section(QLatin1Char('|'), 1)), qPrintable(e.Text));
            } else {
                got = QStringLiteral("box");
                QCOMPARE(e.Text, text);
            }
        } catch (const std::exception &e) {
            // Any other std::exception fails the row with its own message, so the readers' errors
            // must reach the caller as EConvertError.
            got = QStringLiteral("other");
            QFAIL(e.what());
        }
        QCOMPARE(got, kind);
    }

    // The reader beneath the CSV importers.
    void csvReader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<QStringList>("records"); // fields joined by "|"
        // With header true the first record is taken as the header and not returned; FieldCount
        // comes out as 2 in either case.
        QTest::newRow("header and records") << QByteArray("h1,h2\r\na,b\r\nc,d\r\n") << true << 2 << QStringList{"a|b", "c|d"};
        // Empty lines are skipped, not read as records of one empty field.
        QTest::newRow("empty lines skipped") << QByteArray("a,b\n\n\nc,d\n") << false << 2 << QStringList{"a|b", "c|d"};
        // The signature is dropped before the first field.
        QTest::newRow("signature, quoted comma and break")
            << QByteArray("\xEF\xBB\xBF\"x,y\",\"1\n2\"\n") << false << 2 << QStringList{"x,y|1\n2"};
        QTest::newRow("doubled quote") << QByteArray("\"a \"\"b\"\"\"\n") << false << 1 << QStringList{"a \"b\""};
        QTest::newRow("no final break") << QByteArray("a,b") << false << 2 << QStringList{"a|b"};
        // A header alone gives its field count and no records, so Eof is true at once.
        QTest::newRow("header only") << QByteArray("h1,h2,h3\n") << true << 3 << QStringList{};
    }
    void csvReader()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, header);
        QFETCH(int, fieldCount);
        QFETCH(QStringList, records);
        CsvReader r;
        r.OpenText(text, header);
        // FieldCount is known right after OpenText, before any Next.
        QCOMPARE(r.FieldCount(), fieldCount);
        QStringList got;
        // OpenText leaves the reader on the first record, and Next moves on until Eof.
        for (; !r.Eof(); r.Next()) {
            QStringList fields;
            for (int i = 0; i < r.RecordFieldCount(); ++i)
                fields << r.Field(i);
            // Asking for the field one past the end gives an empty string instead of failing.
            QCOMPARE(r.Field(r.RecordFieldCount()), QString());
            got << fields.join(QLatin1Char('|'));
        }
        QCOMPARE(got, records);
    }

    void csvReaderRefuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each of these throws CsvError from OpenText itself, so the whole text is checked while
        // opening.
        QTest::newRow("text after a closing quote") << QByteArray("\"a\"b,c\n");
        QTest::newRow("quote inside an unquoted field") << QByteArray("a\"b,c\n");
        QTest::newRow("quoted field never closed") << QByteArray("a,\"b\n");
    }
    void csvReaderRefuses()
    {
        QFETCH(QByteArray, text);
        CsvReader r;
        QVERIFY_THROWS_EXCEPTION(CsvError, r.OpenText(text, false));
        // A failed open leaves the reader closed.
        QVERIFY(!r.IsOpen());
    }
};

// Runs with a QCoreApplication, as none of these tests needs a window.
QTEST_GUILESS_MAIN(TestConverters)
#include "tst_converters.moc"
