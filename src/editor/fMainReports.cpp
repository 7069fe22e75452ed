// The re-orderer, the CSV export, the file information and the match-list dialogs, opened from
// the main window.
#include "fMain.h"

#include "Dialogs.h"
#include "YamlTools.h"
#include "fCvCsv.h"
#include "fEdit.h"
#include "fFileInfo.h"
#include "fMatches.h"
#include "fReOrder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QToolButton>

void TfMain::ConnectReportCommands()
{
    connect(iReOrder, &QAction::triggered, this, [this] { iReOrderClick(); });
    iReOrder->setEnabled(true);
    connect(miCvCsv, &QAction::triggered, this, [this] { miCvCsvClick(); });
    connect(iTabFileInfo, &QAction::triggered, this, [this] { FileInfoDlg(QStringLiteral("iTabFileInfo")); });
    connect(iFileInfo, &QAction::triggered, this, [this] { FileInfoDlg(QStringLiteral("iFileInfo")); });
    // "Matches" (BtnMatchesClick): the active folder's match list.
    connect(BtnMatches, &QToolButton::clicked, this, [this] { TfMatches::Execute(this); });
    BtnMatches->setEnabled(true);
}

void TfMain::iReOrderClick()
{
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty())
        return;
    // A file that is gone or cannot be read opens no dialog: it is said so, with the reason.
    QString readError;
    if (!YamlTools::FileHasMatchesLine(frame->FileName(), &readError)) {
        ShowNoMatchesSection();
        return;
    }
    if (!readError.isEmpty()) {
        ShowFileNotRead(frame->FileName(), readError);
        return;
    }
    TfReOrder::Execute(this, frame->FileName());
}

void TfMain::miCvCsvClick()
{
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty())
        return;
    // The export reads the file from disk: unsaved edits are saved first or left out.
    if (frame->Modified()) {
        switch (ConfirmSave(frame, false)) {
        case SaveAnswer::Cancel:
            return;
        case SaveAnswer::Yes:
        case SaveAnswer::All:
            if (!SaveFrame(frame, false))
                return;
            break;
        case SaveAnswer::No:
            break;
        }
    }
    // A file that is gone or cannot be read opens no dialog: it is said so, with the reason, as
    // the YAML tools say it.
    QString readError;
    if (!YamlTools::FileHasMatchesLine(frame->FileName(), &readError)) {
        ShowNoMatchesSection();
        return;
    }
    if (!readError.isEmpty()) {
        ShowFileNotRead(frame->FileName(), readError);
        return;
    }
    TfCvCsv dlg(this);
    dlg.SetFileName(frame->FileName());
    dlg.exec();
    if (dlg.ShownInExplorer())
        SetCurrentEditor(nullptr);
}

void TfMain::FileInfoDlg(const QString &senderName)
{
    TfFileInfo dlg(this);
    dlg.SenderName = senderName;
    if (senderName == QLatin1String("iTabFileInfo")) {
        if (TfEdit *frame = AFrame(); frame && !frame->FileName().isEmpty())
            dlg.SetFile(QFileInfo(frame->FileName()).fileName(), frame->FileName());
    } else if (senderName == QLatin1String("iFileInfo")) {
        QString caption, path;
        SelectedFileRow(caption, path); // a placeholder row gives no file
        dlg.SetFile(caption, path);
    }
    dlg.exec();
}

