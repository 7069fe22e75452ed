/*
 * Asks, in a modal dialog, how to open a YML file that Matchdash did not write. MessageFor builds
 * the memo text for a file's caption. OK, Edit and Cancel end the dialog with ResultOK (6),
 * ResultEdit (7) or ResultCancel (2). The reject override makes Escape, the title-bar close and
 * the help link end with ResultCancel as well, instead of QDialog's Rejected. FormCreate sets the
 * window icon and the help link.
 */
#include "fmYmlExt.h"

#include "DesktopOpen.h"
#include "Glyphs.h"
#include "Links.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QString TfYmlExt::MessageFor(const QString &caption)
{
    return QStringLiteral("File not created or modified with Matchdash:\r\n") + caption
        + QStringLiteral("\r\nClick OK to open the file with Matchdash"
                         "\r\nClick Edit to open the file with Matchsmith"
                         "\r\nClick Cancel to go back and select another file");
}

TfYmlExt::TfYmlExt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fYmlExt"));
    setWindowTitle(QStringLiteral("YML file from external source"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    MemoFile = new QPlainTextEdit(this);
    MemoFile->setObjectName(QStringLiteral("MemoFile"));
    MemoFile->setReadOnly(true);
    MemoFile->setMinimumSize(380, 110);
    UrlFile = new QLabel(this);
    UrlFile->setObjectName(QStringLiteral("UrlFile"));
    UrlFile->setTextFormat(Qt::RichText);
    UrlFile->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    BtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    BtnEdit->setObjectName(QStringLiteral("BtnEdit"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Cancel is the default button and the other two lose auto-default, so Enter chooses Cancel
    // rather than opening the file.
    BtnCancel->setDefault(true);
    BtnOK->setAutoDefault(false);
    BtnEdit->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { done(ResultEdit); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(UrlFile, &QLabel::linkActivated, this, &TfYmlExt::UrlFileClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(UrlFile);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnEdit);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoFile);
    layout->addLayout(buttons);
    FormCreate();
}

void TfYmlExt::FormCreate()
{
    setWindowIcon(Glyphs::ILExtraDash()->icon(12));
    const QString url = links::Program(QStringLiteral("/usage/files/"));
    UrlFile->setText(QStringLiteral("<a href=\"%1\">Help on file handling</a>").arg(url.toHtmlEscaped()));
    UrlFile->setToolTip(url);
}

void TfYmlExt::UrlFileClick(const QString &link)
{
    DesktopOpen::openUrl(QUrl(link));
    // After the help page is opened, the question ends as a cancel so the user can pick another
    // file.
    reject();
}

void TfYmlExt::reject()
{
    // Replaces QDialog's Rejected with ResultCancel, so Escape and the close button give the same
    // result as Cancel.
    done(ResultCancel);
}
