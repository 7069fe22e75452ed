// Converters: the importers that turn another text expander's export into
// Espanso match text (aBreevy8, aText, AutoHotKey, Beeftext, PhraseExpander,
// TextBlaze, TextExpander), used by the Convert menus of both programs.
//
// Everything here is free of widgets: a reader takes the bytes of the chosen
// file and gives one converted entry per record; the options then sort, extend,
// de-duplicate and space the entries and put "matches:" in front. The menu
// handlers show the boxes and dialogs and deliver the result.
//
// A converted entry is two or three lines joined by CR LF:
//     "  - trigger: " + the trigger in double quotes
//     "    replace: " + the replacement in double quotes
//     "    label: " + the label in double quotes      (only when there is a label)
// The texts are written as YAML double-quoted scalars: a backslash, a double
// quote, a line break, a tab and any character YAML does not allow as it is
// are escaped, so that a YAML reader loads back exactly the text that was
// read (line breaks inside a text become line feeds). A text without such
// characters is written as it comes.
#pragma once

#include "TextCodec.h" // SplitTextLines

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

enum class TConvertSource { ABreevy8, AText, AutoHotKey, Beeftext, PhraseExpander, TextBlaze, TextExpander };

// Where Matchsmith puts a result: a new untitled tab, or a match file the user names.
enum class TConvertDelivery { NewTab, MatchFile };

// The fixed facts of one importer.
struct TConvertSourceInfo
{
    TConvertSource Source;
    QString Name;             // "aBreevy8", "aText", ...
    QString IntroCaption;     // the information box before the open dialog
    QString IntroText;
    QString DialogTitle;      // the open dialog
    QString Filter;           // in Qt's form: "CSV export file (*.csv)"
    QString ProposedFileName; // the save dialog's proposal: "aText.yml", ...
    QString ErrorCaption;     // "Invalid aText export file", ...
    int FieldCount = 0;       // CSV exports: the number of fields per record; 0 for others
    bool HasHeader = false;   // CSV exports: the first line names the fields
    int TriggerField = -1, ReplaceField = -1, LabelField = -1; // CSV exports, counted from 0
    TConvertDelivery Delivery = TConvertDelivery::NewTab;     // in Matchsmith
};

const TConvertSourceInfo &ConvertSourceInfo(TConvertSource source);
QList<TConvertSource> ConvertSources();

// The converter options: keys of section "Convert" of the settings file.
struct TConvertOptions
{
    bool Sort = true;   // sort the entries
    bool Word = false;  // add "    word: true" to every entry
    bool Case = false;  // add "    propagate_case: true" to every entry
    bool DeDup = true;  // drop repeated entries (the last of equal ones stays)
    bool LnSep = false; // an empty line after every entry
};

// Reads the options afresh from a settings file; missing keys take their defaults.
TConvertOptions ReadConvertOptions(const QString &iniPath);

// An export that the importer refuses, with the caption and text of its error box.
class EConvertError : public std::runtime_error
{
public:
    EConvertError(const QString &caption, const QString &text)
        : std::runtime_error((caption + QStringLiteral(": ") + text).toStdString()),
          Caption(caption),
          Text(text)
    {
    }
    QString Caption;
    QString Text;
};

// Text of a file read as UTF-8 (a signature is dropped; bytes that are not
// UTF-8 become U+FFFD).
QString DecodeUtf8Text(const QByteArray &bytes);
// Text of a file written in a Windows "ANSI" code page: a UTF-8 or UTF-16
// signature decides, else UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
QString DecodeAnsiText(const QByteArray &bytes);
// Text of an export: decoded as DecodeAnsiText does, except that bytes which
// are UTF-8 in places and not in others are refused (EConvertError of the
// source, naming the first line that is not UTF-8) rather than guessed at.
QString DecodeExportText(TConvertSource source, const QByteArray &bytes);

// A text with its XML character entities decoded (&lt; &gt; &amp; &quot;
// &apos; &#10; &#x0A;); an entity that is not one of these stays as written.
QString DecodeXmlEntities(const QString &text);

// A text as a YAML double-quoted scalar, quotes included (see above).
QString QuoteMatchText(const QString &text);
// The converted entry of one record (an empty label gives the two-line entry).
QString ConvertedEntry(const QString &trigger, const QString &replacement, const QString &label = QString());

// The entries of an export, in record order. Raises EConvertError for an
// export the importer refuses: a CSV text the reader cannot read, a JSON text
// that does not parse and a text that is not of the expected format say so in
// the error's text, which ends by naming the file that is expected; an export
// without any entry says that it holds no triggers (AutoHotKey: no hotstrings,
// or none it can convert, with what it left out).
//
// The texts reach the entries as the source tool expands them: a CSV field as
// RFC 4180 reads it (a doubled quote is one quote, nothing trimmed), an
// aBreevy8 value with its character entities decoded, an AutoHotKey
// replacement without its comment (a ";" after a blank or tab starts one) as
// Send types it: {Enter} a line break, {Tab} a tab, {!} "!" and so on, except
// below a "#Hotstring R" or "#Hotstring T", where the text is typed as written.
QStringList ReadConvertEntries(TConvertSource source, const QByteArray &fileBytes);
// The same, taking the bytes over and letting them go as soon as they are decoded, so that a
// large export is not held twice; *note, when given, gets what the AutoHotKey importer left
// out (AutoHotKeySkippedNote, from the one reading of the script).
QStringList ReadConvertEntries(TConvertSource source, QByteArray &&fileBytes, QString *note);
QStringList ReadABreevy8Entries(const QString &text);
QStringList ReadAutoHotKeyEntries(const QString &text);
// The entries and, in *note, AutoHotKeySkippedNote of the same text, read once.
QStringList ReadAutoHotKeyEntries(const QString &text, QString *note);
// What the AutoHotKey importer leaves out of a script, for its completion report: how many
// hotstrings and why (options between the first two colons, a replacement on the following
// lines, blanks before the first colon, keys that type no text such as {Left} or ^v), one
// reason a line after the count; empty for none.
QString AutoHotKeySkippedNote(const QString &text);
// A CSV text is read as RFC 4180 says; one that does not read so (or has a wrong number of
// fields) is read once more with every \" inside a quoted field taken as a doubled quote
// (BackslashQuotesAsDoubled), as several tools write an inner quote. A \" at the line's end
// closes its field after a backslash; so does a \" before a comma when a quoted or empty field
// follows the comma (or, with commaCloses, before any comma: the reader's second try).
QStringList ReadCsvExportEntries(TConvertSource source, const QString &text);
QString BackslashQuotesAsDoubled(const QString &text, bool commaCloses = false);
QStringList ReadTextBlazeEntries(const QByteArray &json);
QStringList ReadTextBlazeEntries(QByteArray &&json); // lets the bytes go once they are parsed

// Applies the options in the importer's order and puts "matches:" first (for
// aBreevy8 before Word, Case and DeDup, for the others after all options).
QStringList ApplyConvertOptions(TConvertSource source, QStringList entries, const TConvertOptions &options);
// The result text: each line followed by CR LF.
QString ConvertedResultText(const QStringList &resultLines);
// ConvertedResultText as a converter output file's bytes: the UTF-8 signature, then the text in
// UTF-8, made line by line without the whole text in UTF-16 first.
QByteArray ConvertedResultBytes(const QStringList &resultLines);
// The comment header of a result shown in a tab: the number of matches (the
// result's lines less "matches:") and the source file.
QString ConvertedHeader(const QStringList &resultLines, const QString &sourcePath);
// The text of a result shown in a tab, in UTF-8 without signature: ConvertedHeader, then
// ConvertedResultText, made line by line like ConvertedResultBytes.
QByteArray ConvertedTabBytes(const QStringList &resultLines, const QString &sourcePath);
