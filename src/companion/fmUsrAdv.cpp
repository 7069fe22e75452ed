/*
 * Builds and runs the modal start-up advice dialog: a read-only memo with the advice text, a "Do
 * not show at startup" check box and an OK button that accepts the dialog. The constructor lays
 * out the widgets and then calls FormCreate, which loads the text. Each click on the check box
 * writes the ShowStartAdvice setting at once, so the choice is stored even if the dialog is later
 * closed some other way.
 */
#include "fmUsrAdv.h"

#include "IniFile.h"
#include "MdPaths.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString TfUsrAdv::AdviceText()
{
    return QStringLiteral(
        "Matchdash is a graphical alternative to a text editor for creating and editing Espanso "
        "match files. Match files created and edited with a text editor should not be used with "
        "Matchdash.\r\n\r\n"
        "The Tools menu offers a backup of the match files of the active folder to a ZIP file. "
        "A backup is recommended on first use.\r\n\r\n"
        "YML files created or modified with Matchdash are listed with a distinct icon and are "
        "tracked in each folder in a JSON file named \"mt_metadata.json\".");
}

TfUsrAdv::TfUsrAdv(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fUsrAdv"));
    setWindowTitle(QStringLiteral("User advice"));
    // Only a title bar, a system menu and a close button, with no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    MemoUsrAdv = new QPlainTextEdit(this);
    MemoUsrAdv->setObjectName(QStringLiteral("MemoUsrAdv"));
    MemoUsrAdv->setReadOnly(true);
    MemoUsrAdv->setMinimumSize(440, 170);

    ChkHide = new QCheckBox(QStringLiteral("Do not show at startup"), this);
    ChkHide->setObjectName(QStringLiteral("ChkHide"));
    BtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ChkHide);
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoUsrAdv);
    layout->addLayout(bottom);

    connect(BtnOK, &QPushButton::clicked, this, &TfUsrAdv::BtnOKClick);
    // clicked, not toggled: only the user's click writes the setting.
    connect(ChkHide, &QCheckBox::clicked, this, &TfUsrAdv::ChkHideClick);
    FormCreate();
}

void TfUsrAdv::FormCreate()
{
    // The advice is written with CR LF pairs, and each pair becomes a single "\n" before the text
    // reaches the memo.
    MemoUsrAdv->setPlainText(AdviceText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfUsrAdv::BtnOKClick()
{
    accept();
}

void TfUsrAdv::ChkHideClick()
{
    IniFile ini(mdpaths::SettingsFile());
    // Stored inverted, so a checked box writes false: ticking "Do not show at startup" turns
    // ShowStartAdvice off.
    ini.writeBool(QStringLiteral("ComponentProps"), QStringLiteral("ShowStartAdvice"), !ChkHide->isChecked());
    UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
}
