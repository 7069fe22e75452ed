#include "fmFileInfo.h"

#include "FileInfoReport.h"
#include "Glyphs.h"
#include "MdMatchRecords.h"
#include "YAML.h"
#include "fError.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Orvane::YAML;

namespace {
const QString StatusError = QStringLiteral("YAML parser error encountered in current file");
} // namespace

TfFileInfo::TfFileInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fFileInfo"));
    setWindowTitle(QStringLiteral("YML file information"));
    setWindowIcon(Glyphs::ILExtraDash()->icon(1));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    MemoInfo = new QPlainTextEdit(this);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    BtnCopy = new QPushButton(QStringLiteral("&Copy"), this);
    BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
    BtnCopy->setToolTip(QStringLiteral("Copy information to clipboard"));
    BtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnCopy->setAutoDefault(false);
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
    pnl->addWidget(BtnCopy);
    pnl->addWidget(BtnClose);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoInfo, 1);
    layout->addWidget(PnlError);
    layout->addWidget(StatusBar);
    setFixedSize(460, 420);

    connect(BtnCopy, &QPushButton::clicked, this, &TfFileInfo::BtnCopyClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfFileInfo::BtnCloseClick);
}

void TfFileInfo::SetFile(const QString &caption, const QString &path)
{
    FName = caption;
    FPath = path;
}

void TfFileInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfFileInfo::FormShow()
{
    PopError->hide();
    MemoInfo->clear();
    // 1.
    if (FPath.isEmpty()) {
        MemoInfo->setPlainText(QStringLiteral("Error - no file selected"));
        return;
    }
    // 2. - 3. a file that went away since the list was filled is said so
    const QFileInfo info(FPath);
    QFile f(FPath);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        MemoInfo->setPlainText(QStringLiteral("Error - unable to get file information") + QLatin1Char('\n')
                               + QStringLiteral("File not found: ") + QDir::toNativeSeparators(FPath));
        StatusBar->showMessage(QStringLiteral("Current file: ") + FName);
        return;
    }
    const QByteArray bytes = f.readAll();
    FileInfoReport::TFileFacts facts;
    facts.Name = FName;
    facts.Path = QDir::toNativeSeparators(FPath);
    facts.Created = info.birthTime();
    facts.Modified = info.lastModified();
    facts.Size = info.size();
    // 4. - 7. the counts of Matchsmith's file information, from Matchdash's own reading of the file
    IYAMLDocumentPtr doc;
    try {
        doc = LoadYAMLFile(QFile::encodeName(FPath).toStdString());
    } catch (const std::exception &e) {
        TYamlErrorReport report(TYamlErrorScope::CurrentFile, false);
        report.Add(TYamlErrorHeading::Loading, FName, QString::fromUtf8(e.what()));
        if (fError) {
            report.Publish(fError);
            fError->SetStatusMsg(StatusError);
        }
        StatusBar->showMessage(StatusError);
        PopError->show();
        return;
    }
    // 8.
    const QStringList lines = FileInfoReport::ReportLines(facts, FileInfoReport::TextFacts(bytes),
                                                          FileInfoReport::MatchFacts(mdrecords::ReadMatchRecords(doc)));
    MemoInfo->setPlainText(lines.join(QLatin1Char('\n')));
    StatusBar->showMessage(QStringLiteral("Current file: ") + FName);
}

void TfFileInfo::BtnCopyClick()
{
    QGuiApplication::clipboard()->setText(MemoInfo->toPlainText());
}

void TfFileInfo::BtnCloseClick()
{
    accept();
}
