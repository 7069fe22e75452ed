#include "fmCvCsv.h"

#include "Glyphs.h"
#include "MdMatchRecords.h"
#include "TextCodec.h"
#include "YAML.h"
#include "fError.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Orvane::YAML;

namespace {
TMatchFileDialog::TFrame Frame()
{
    TMatchFileDialog::TFrame f;
    f.ObjectName = QStringLiteral("fCvCsv");
    f.Title = QStringLiteral("Convert to CSV");
    f.Icon = Glyphs::ILExtraDash()->icon(14);
    f.Flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
              | Qt::MSWindowsFixedSizeDialogHint;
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
    QFile f(path);
    QStringList lines;
    if (f.open(QIODevice::ReadOnly))
        lines = SplitTextLines(QString::fromUtf8(f.readAll()));
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    // A save keeps the file's own leading comment lines (a schema line first) above the header.
    const QLatin1String savedWith("# Saved with Matchdash version ");
    qsizetype at = 0;
    while (at < lines.size()) {
        const QString t = lines.at(at).trimmed();
        if (t.startsWith(savedWith) || !(t.isEmpty() || t.startsWith(QLatin1Char('#'))))
            break;
        ++at;
    }
    if (lines.size() < at + 2 || !lines.at(at).startsWith(savedWith)
        || !lines.at(at + 1).startsWith(QLatin1String("# Saved at "))) {
        *caption = QStringLiteral("File not valid for conversion");
        return QStringLiteral("File must be created or modified with Matchdash\r\nSelected file does not have a Matchdash header");
    }
    for (const QString &line : std::as_const(lines)) {
        if (line.contains(QLatin1String("matches:")))
            return QString();
    }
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
    const QString written = ExportCsv(FileName, [](const QString &path, const QByteArray *) {
        const TMatchRecords records = mdrecords::ReadMatchRecords(LoadYAMLFile(QFile::encodeName(path).toStdString()));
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
