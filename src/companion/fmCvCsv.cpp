#include "fmCvCsv.h"

#include "CsvExport.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "Glyphs.h"
#include "MdMatchRecords.h"
#include "SysRoutines.h"
#include "TextCodec.h"
#include "YAML.h"
#include "fError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Orvane::YAML;

namespace {
const QString CRLF = QStringLiteral("\r\n");
const QString StatusError = QStringLiteral("YAML parser error encountered in current file");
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

TfCvCsv::TfCvCsv(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fCvCsv"));
    setWindowTitle(QStringLiteral("Convert to CSV"));
    setWindowIcon(Glyphs::ILExtraDash()->icon(7));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    MemoCvCsv = new QPlainTextEdit(this);
    MemoCvCsv->setObjectName(QStringLiteral("MemoCvCsv"));
    MemoCvCsv->setReadOnly(true);
    MemoCvCsv->setPlainText(QStringList{QStringLiteral("This function will create a standard CSV"),
                                        QStringLiteral("file with the following fields:"), QStringLiteral("* Trigger"),
                                        QStringLiteral("* Replacement text"), QStringLiteral("* Label"),
                                        QStringLiteral("* Word trigger"), QStringLiteral("* Case propagation")}
                                .join(QLatin1Char('\n')));
    BtnCvCsv = new QPushButton(QStringLiteral("&Convert"), this);
    BtnCvCsv->setObjectName(QStringLiteral("BtnCvCsv"));
    BtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnCvCsv->setAutoDefault(false);
    BtnClose->setAutoDefault(false);

    PnlError = new QWidget(this);
    PnlError->setObjectName(QStringLiteral("PnlError"));
    PopError = new TPopError(PnlError);
    if (fError)
        PopError->SetPopupForm(fError);
    auto *pnl = new QHBoxLayout(PnlError);
    pnl->setContentsMargins(0, 0, 0, 0);
    pnl->addWidget(PopError);
    pnl->addStretch(1);
    pnl->addWidget(BtnCvCsv);
    pnl->addWidget(BtnClose);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoCvCsv, 1);
    layout->addWidget(PnlError);
    layout->addWidget(StatusBar);
    setFixedSize(360, 260);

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
    StatusBar->showMessage(QStringLiteral("Current file: ") + QFileInfo(FileName).fileName());
}

void TfCvCsv::BtnCvCsvClick()
{
    PopError->hide();
    IYAMLDocumentPtr doc;
    try {
        doc = LoadYAMLFile(QFile::encodeName(FileName).toStdString());
    } catch (const std::exception &e) {
        TYamlErrorReport report(TYamlErrorScope::CurrentFile, false);
        report.Add(TYamlErrorHeading::Loading, QDir::toNativeSeparators(FileName), QString::fromUtf8(e.what()));
        if (fError) {
            report.Publish(fError);
            fError->SetStatusMsg(StatusError);
        }
        StatusBar->showMessage(StatusError);
        PopError->show();
        return;
    }
    hide();
    // A file whose `matches` holds no items exports the header row alone.
    const QByteArray bytes = CsvExport::CsvBytes(mdrecords::ReadMatchRecords(doc));
    const QString folder = Dialogs::selectFolder(QStringLiteral("Select destination folder for CSV file"),
                                                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (folder.isEmpty()) {
        reject();
        return;
    }
    const QString csv = CsvExport::CsvPath(folder, FileName);
    if (QFileInfo::exists(csv)
        && Dialogs::messageBox(QStringLiteral("Confirm replace"),
                               QStringLiteral("A CSV file of this name exists:") + CRLF + QDir::toNativeSeparators(csv) + CRLF
                                   + QStringLiteral("Do you want to replace it?"),
                               Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
               != Dialogs::Answer::Yes) {
        reject();
        return;
    }
    const QString error = FileWriter::TryWriteFile(csv, bytes);
    if (!error.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("CSV file not created"), error, Dialogs::Kind::Error, Dialogs::Buttons::OK);
        reject();
        return;
    }
    WrittenPath = csv;
    accept();
    if (Dialogs::messageBox(QStringLiteral("CSV file created"),
                            QStringLiteral("CSV file created from match file:") + CRLF + QDir::toNativeSeparators(csv) + CRLF
                                + QStringLiteral("Do you want to open the folder now?"),
                            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
        == Dialogs::Answer::Yes)
        ShowInExplorer(csv);
}

void TfCvCsv::BtnCloseClick()
{
    reject();
}
