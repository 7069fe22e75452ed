#include "fmCvCsv.h"
#include "FilePaths.h"
#include "DialogFrame.h"

#include "Glyphs.h"
#include "ReadableFile.h"
#include "MdMatchRecords.h"
#include "TextCodec.h"
#include "YAML.h"
#include "YAMLIO.h"
#include "fError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sstream>

using namespace Orvane::YAML;

namespace {
TMatchFileDialog::TFrame Frame()
{
    TMatchFileDialog::TFrame f;
    f.ObjectName = QStringLiteral("fCvCsv");
    f.Title = QStringLiteral("Convert to CSV");
    f.Icon = Glyphs::ILExtraDash()->icon(14);
    f.Flags = DialogFrame::KeptFlags(Qt::MSWindowsFixedSizeDialogHint);
    f.Modal = true;
    f.MemoName = QStringLiteral("MemoCvCsv");
    f.ActionName = QStringLiteral("BtnCvCsv");
    f.ActionCaption = QStringLiteral("&Convert");
    f.Size = QSize(360, 260);
    f.EntryEndsWithBreak = true;
    return f;
}
} // namespace

QString CsvRefusal(const QString &path, QString *caption)
{
    // Read by the one rule of which files are read: a named pipe, a device or a file above the
    // limit is refused with the reason, before anything is looked for in it.
    QByteArray bytes;
    QString why;
    if (!ReadableFile::readAll(path, &bytes, &why)) {
        *caption = QStringLiteral("File not read");
        return QStringLiteral("This file could not be read:\r\n") + FilePaths::displayPath(path) + QStringLiteral("\r\n") + why;
    }
    // A file that is no text is refused as every reading path refuses it, not looked into.
    if (ReadableFile::headIsBinary(bytes)) {
        *caption = QStringLiteral("File not read");
        return QStringLiteral("This file could not be read:\r\n") + FilePaths::displayPath(path) + QStringLiteral("\r\n")
               + ReadableFile::notTextReason();
    }
    // The lines from the start, as many as the header needs, decoded as the load decodes the
    // file (UTF-8, or UTF-16 by its byte-order mark).
    std::istringstream in(bytes.toStdString());
    const IInputReaderPtr reader = CreateStreamInputReader(in);
    bool sawMatches = false;
    auto nextLine = [&reader, &sawMatches](QString *line) {
        if (reader->GetIsAtEnd())
            return false;
        std::string bytesOfLine;
        while (!reader->GetIsAtEnd()) {
            const char c = reader->Read();
            if (c == '\n')
                break;
            if (c == '\r') {
                if (!reader->GetIsAtEnd() && reader->GetCurrent() == '\n')
                    reader->Read();
                break;
            }
            bytesOfLine += c;
        }
        sawMatches = sawMatches || bytesOfLine.find("matches:") != std::string::npos;
        *line = QString::fromStdString(bytesOfLine);
        return true;
    };
    // A save keeps the file's own leading comment lines (a schema line first) above the header.
    const QLatin1String savedWith("# Saved with Matchdash version ");
    QString line;
    bool more = nextLine(&line);
    while (more) {
        const QString t = line.trimmed();
        if (t.startsWith(savedWith) || !(t.isEmpty() || t.startsWith(QLatin1Char('#'))))
            break;
        more = nextLine(&line);
    }
    QString second;
    if (!more || !line.startsWith(savedWith) || !nextLine(&second) || !second.startsWith(QLatin1String("# Saved at "))) {
        *caption = QStringLiteral("File not valid for conversion");
        return QStringLiteral("File must be created or modified with Matchdash\r\nSelected file does not have a Matchdash header");
    }
    QString rest;
    while (!sawMatches && nextLine(&rest)) {
    }
    if (sawMatches)
        return QString();
    *caption = QStringLiteral("No matches section");
    return QStringLiteral("No matches section found in current file");
}

TfCvCsv::TfCvCsv(QWidget *parent) : TMatchFileDialog(parent, Frame())
{
    MemoCvCsv = Memo;
    BtnCvCsv = BtnAction;
    MemoCvCsv->setPlainText(CsvDialogText());
    connect(BtnCvCsv, &QPushButton::clicked, this, &TfCvCsv::BtnCvCsvClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfCvCsv::BtnCloseClick);
}

void TfCvCsv::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfCvCsv::FormShow()
{
    PopError->hide();
    ShowCurrentFile(QFileInfo(FileName).fileName());
}

void TfCvCsv::BtnCvCsvClick()
{
    // A file whose `matches` holds no items exports the header row alone. An item that is not a
    // mapping stops the export with the library's error, naming the item: a CSV without that
    // match would be reported as complete.
    const QString written = ExportCsv(FileName, [](const QString &path, const QByteArray *bytes) {
        // The bytes the dialog read by the one rule; a JSON file as the library loads its files.
        const std::string name = QFile::encodeName(path).toStdString();
        IYAMLDocumentPtr doc;
        if (bytes && !path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
            std::istringstream in(bytes->toStdString());
            doc = LoadYAMLStream(in);
        } else {
            doc = LoadYAMLFile(name);
        }
        const TMatchRecords records = mdrecords::ReadMatchRecords(doc);
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (records.at(i).IsMapping)
                continue;
            const QString item = QStringLiteral("match %1 of the file").arg(i + 1);
            throw EMatchShapeError(
                (QStringLiteral("Value is not a mapping : ") + item
                 + (records.at(i).ItemText.isEmpty() ? QString() : QStringLiteral(" (") + records.at(i).ItemText + QLatin1Char(')')))
                    .toStdString());
        }
        return records;
    });
    if (!written.isEmpty())
        WrittenPath = written;
}

void TfCvCsv::BtnCloseClick()
{
    reject();
}
