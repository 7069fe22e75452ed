// CsvReader: reads a CSV text (RFC 4180 quoting, comma separated, UTF-8) record
// by record, on libcsv.
//
// Open it on a file or on bytes, telling whether the first line is a header.
// The whole text is parsed when it is opened: a text that is not correct CSV
// (a quote inside an unquoted field, text after a closing quote, a quoted field
// that never ends) raises CsvError and leaves the reader closed. Empty lines
// between records are skipped. A UTF-8 signature is skipped. Nothing is
// trimmed: blanks and tabs around and inside a field are part of it.
//
// FieldCount() is the number of fields of the first line (the header when
// there is one); RecordFieldCount() that of the current record, which may
// differ. Field(i) is empty beyond the current record's fields.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

class CsvError : public std::runtime_error
{
public:
    explicit CsvError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

class CsvReader
{
public:
    CsvReader() = default;

    // Reads and parses a file; raises CsvError when it cannot be read or parsed.
    void OpenFile(const QString &fileName, bool hasHeader);
    // Parses a UTF-8 text; raises CsvError when it is not correct CSV.
    void OpenText(const QByteArray &utf8, bool hasHeader);
    // Parses a UTF-8 text as OpenText does and hands each record (the header too) to each as it
    // is read, keeping none: a large text is read without its records in memory at once.
    static void ReadText(const QByteArray &utf8, const std::function<void(const QStringList &fields)> &each);
    void Close();

    bool IsOpen() const { return FOpen; }
    // Fields of the first line (the header when there is one); 0 for an empty text.
    int FieldCount() const { return FFieldCount; }
    QStringList Header() const { return FHeader; }
    // Number of data records (without the header).
    int RecordCount() const { return int(FRecords.size()); }

    // Moves through the data records: Eof() is true once past the last one.
    bool Eof() const { return FIndex >= FRecords.size(); }
    void Next();
    int RecordIndex() const { return int(FIndex); }
    int RecordFieldCount() const;
    QString Field(int index) const;

private:
    bool FOpen = false;
    int FFieldCount = 0;
    QStringList FHeader;
    std::vector<QStringList> FRecords;
    size_t FIndex = 0;
};
