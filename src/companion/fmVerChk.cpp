/*
 * Shows the modal dialog that reports a failed Matchsmith version check and ends the application
 * however it is closed. VerChkCaption and VerChkText turn an outcome code (1, 2, 3 or anything
 * else) into the title and the memo text, and SetOutcome applies both after construction.
 * FormCreate fills the download link label; activating the link opens the URL and then rejects the
 * dialog. The reject override asks the application to exit once, guarded by FTerminating, and then
 * lets the dialog close normally.
 */
#include "fmVerChk.h"

#include "DesktopOpen.h"
#include "Links.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Appended to every non-empty text; its leading CR LF pairs leave one blank line before it.
const QString Closing = QStringLiteral(
    "\r\n\r\nMatchdash will close when this dialog is closed or on clicking the download link below.");
}

QString VerChkCaption(int outcome)
{
    switch (outcome) {
    case 1: return QStringLiteral("Matchsmith not found");
    case 2: return QStringLiteral("Error on version check");
    case 3: return QStringLiteral("Matchsmith update required");
    default: return QStringLiteral("Matchsmith version check");
    }
}

QString VerChkText(int outcome, quint32 version)
{
    switch (outcome) {
    case 1:
        return QStringLiteral("Matchsmith not found in the required location. It must be in same folder as Matchdash.")
            + Closing;
    case 2:
        return QStringLiteral("Unable to confirm version number of Matchsmith. Matchdash requires Matchsmith %1.%2.%3.%4 or higher.")
                   .arg(2).arg(0).arg(0).arg(0)
            + Closing;
    case 3:
        return QStringLiteral("Matchdash requires Matchsmith version %1.%2.%3.%4 or higher. You have version %5.%6.%7.%8 - please update to the current version.")
                   .arg(2).arg(0).arg(0).arg(0)
                   .arg((version >> 24) & 0xFF).arg((version >> 16) & 0xFF)
                   .arg((version >> 8) & 0xFF).arg(version & 0xFF)
            + Closing;
    default:
        // An unknown outcome gives an empty text, so the memo is cleared while the caption falls
        // back to the generic title.
        return QString();
    }
}

TfVerChk::TfVerChk(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fVerChk"));
    setWindowTitle(QStringLiteral("Matchsmith version check"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    MemoChk = new QPlainTextEdit(this);
    MemoChk->setObjectName(QStringLiteral("MemoChk"));
    MemoChk->setReadOnly(true);
    MemoChk->setMinimumSize(420, 120);

    UrlDwnLbl = new QLabel(this);
    UrlDwnLbl->setObjectName(QStringLiteral("UrlDwnLbl"));
    UrlDwnLbl->setTextFormat(Qt::RichText);
    UrlDwnLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Left off so that linkActivated reaches UrlDwnLblClick, which opens the link itself and then
    // closes the dialog.
    UrlDwnLbl->setOpenExternalLinks(false);

    BtnClose = new QPushButton(QStringLiteral("&Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setDefault(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(UrlDwnLbl);
    bottom->addStretch();
    bottom->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoChk);
    layout->addLayout(bottom);

    connect(BtnClose, &QPushButton::clicked, this, &TfVerChk::BtnCloseClick);
    connect(UrlDwnLbl, &QLabel::linkActivated, this, &TfVerChk::UrlDwnLblClick);
    FormCreate();
}

void TfVerChk::FormCreate()
{
    const QString url = links::Program(QStringLiteral("/setup/download/"));
    // Escaping the URL keeps a quote or an ampersand in it from breaking the href attribute.
    UrlDwnLbl->setText(QStringLiteral("<a href=\"%1\">Matchdash download</a>").arg(url.toHtmlEscaped()));
    UrlDwnLbl->setToolTip(url);
}

void TfVerChk::SetOutcome(int outcome, quint32 version)
{
    setWindowTitle(VerChkCaption(outcome));
    MemoChk->setPlainText(VerChkText(outcome, version).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfVerChk::TerminateApplication()
{
    // Leaves every running event loop, this dialog's and the main one: the main window's close
    // query and close handler do not run, so no settings are written.
    QCoreApplication::exit(0);
}

void TfVerChk::BtnCloseClick()
{
    reject();
}

void TfVerChk::UrlDwnLblClick(const QString &link)
{
    DesktopOpen::openUrl(QUrl(link));
    reject();
}

void TfVerChk::reject()
{
    // Every way of closing (Close, the link, Escape, the title bar) ends Matchdash.
    if (!FTerminating) {
        // Set before the exit request, so a second reject while the application shuts down does
        // not ask again.
        FTerminating = true;
        TerminateApplication();
    }
    // The base reject still runs after exit is requested, so the dialog closes and its exec
    // returns as usual.
    QDialog::reject();
}
