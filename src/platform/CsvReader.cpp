#include "CsvReader.h"

#include "ReadableFile.h"

#include <QFile>

#include <csv.h>

namespace {

struct ParseState
{
    QStringList current;
    std::vector<QStringList> rows;
    int line = 1; // the line being read
    const std::function<void(const QStringList &fields)> *each = nullptr; // rows handed on, not kept
};

void onField(void *s, size_t len, void *data)
{
    auto *st = static_cast<ParseState *>(data);
    st->current.append(s ? QString::fromUtf8(static_cast<const char *>(s), qsizetype(len)) : QString());
}

void onRow(int, void *data)
{
    auto *st = static_cast<ParseState *>(data);
    if (st->each)
        (*st->each)(st->current);
    else
        st->rows.push_back(st->current);
    st->current.clear();
}

} // namespace

void CsvReader::OpenFile(const QString &fileName, bool hasHeader)
{
    QByteArray bytes;
    QString why;
    if (!ReadableFile::readAll(fileName, &bytes, &why))
        throw CsvError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, why));
    OpenText(bytes, hasHeader);
}

namespace {

// Parses the whole text into st; raises CsvError when it is not correct CSV.
void Parse(const QByteArray &utf8, ParseState &st)
{
    QByteArrayView bytes(utf8);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    csv_parser p;
    if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw CsvError(QStringLiteral("The CSV reader could not be set up"));
    // Blanks and tabs are part of a field: the reader trims nothing.
    csv_set_space_func(&p, [](unsigned char) { return 0; });
    // Parse line by line, so that an error can name its line.
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        end = end < 0 ? bytes.size() : end + 1;
        const size_t len = size_t(end - pos);
        if (csv_parse(&p, bytes.data() + pos, len, onField, onRow, &st) != len) {
            const QString why = QString::fromUtf8(csv_strerror(csv_error(&p)));
            csv_free(&p);
            throw CsvError(QStringLiteral("CSV text is not correctly formatted in line %1: %2").arg(st.line).arg(why));
        }
        ++st.line;
        pos = end;
    }
    if (csv_fini(&p, onField, onRow, &st) != 0) {
        const QString why = QString::fromUtf8(csv_strerror(csv_error(&p)));
        csv_free(&p);
        throw CsvError(QStringLiteral("CSV text is not correctly formatted at its end: %1").arg(why));
    }
    csv_free(&p);
}

} // namespace

void CsvReader::ReadText(const QByteArray &utf8, const std::function<void(const QStringList &fields)> &each)
{
    ParseState st;
    st.each = &each;
    Parse(utf8, st);
}

void CsvReader::OpenText(const QByteArray &utf8, bool hasHeader)
{
    Close();
    ParseState st;
    Parse(utf8, st);

    FOpen = true;
    FRecords = std::move(st.rows);
    FFieldCount = FRecords.empty() ? 0 : int(FRecords.front().size());
    if (hasHeader && !FRecords.empty()) {
        FHeader = FRecords.front();
        FRecords.erase(FRecords.begin());
    }
    FIndex = 0;
}

void CsvReader::Close()
{
    FOpen = false;
    FFieldCount = 0;
    FHeader.clear();
    FRecords.clear();
    FIndex = 0;
}

void CsvReader::Next()
{
    if (FIndex < FRecords.size())
        ++FIndex;
}

int CsvReader::RecordFieldCount() const
{
    return Eof() ? 0 : int(FRecords[FIndex].size());
}

QString CsvReader::Field(int index) const
{
    if (Eof() || index < 0 || index >= FRecords[FIndex].size())
        return QString();
    return FRecords[FIndex].at(index);
}
