#include "fmChgOpts.h"
#include "DialogFrame.h"

#include "Glyphs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfChgOpts::TfChgOpts(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fChgOpts"));
    setWindowTitle(QStringLiteral("Unsaved changes"));
    setWindowFlags(DialogFrame::KeptFlags());
    setModal(true);
    setWindowIcon(Glyphs::ILExtraDash()->icon(9));

    MemoChgOpts = new QPlainTextEdit(this);
    MemoChgOpts->setObjectName(QStringLiteral("MemoChgOpts"));
    MemoChgOpts->setReadOnly(true);
    MemoChgOpts->setPlainText(QStringLiteral("There are unsaved changes to the current match\n"
                                             "Select from the options below:\n"
                                             "* Yes to save changes and proceed\n"
                                             "* No to discard changes and proceed\n"
                                             "* Cancel to return to the current match"));
    MemoChgOpts->setMinimumSize(340, 110);
    BtnYes = new QPushButton(QStringLiteral("&Yes"), this);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    BtnNo = new QPushButton(QStringLiteral("&No"), this);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnYes, &QPushButton::clicked, this, [this] { done(ResultYes); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(ResultNo); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnYes);
    buttons->addWidget(BtnNo);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoChgOpts);
    layout->addLayout(buttons);
}

void TfChgOpts::reject()
{
    done(ResultCancel);
}
