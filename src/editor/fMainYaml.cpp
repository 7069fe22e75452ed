// The Yaml button's tools on the current file.
#include "fMain.h"

#include "BackgroundTask.h"
#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "YamlTools.h"
#include "fEdit.h"
#include "fError.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

void TfMain::ShowNoMatchesSection()
{
    Dialogs::messageBox(QStringLiteral("No matches section"), QStringLiteral("No matches section found in current file"),
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

void TfMain::ConnectYamlTools()
{
    connect(iSortFile, &QAction::triggered, this, [this] { iSortFileClick(); });
    connect(iAllWord, &QAction::triggered, this, [this] { iAllMatchClick(iAllWord); });
    connect(iAllCase, &QAction::triggered, this, [this] { iAllMatchClick(iAllCase); });
    connect(iIndentStd, &QAction::triggered, this, [this] { iIndentFileClick(iIndentStd); });
    connect(iIndentMax, &QAction::triggered, this, [this] { iIndentFileClick(iIndentMax); });
    for (QAction *a : {iSortFile, iAllWord, iAllCase, iIndentStd, iIndentMax})
        a->setEnabled(true);
}

void TfMain::iSortFileClick()
{
    TfEdit *frame = AFrame();
    SyntaxMemo *memo = CurrentEditor();
    if (!frame || !memo)
        return;
    // The file line names the tab's folder and its caption (with the mark of unsaved changes).
    const QString folder = frame->FileName().isEmpty() ? ActiveFlr : QFileInfo(frame->FileName()).absolutePath();
    const QString label = folder + QLatin1Char('/') + PgCtrlEdit->tabText(PgCtrlEdit->indexOf(frame));
    // The sort runs on a thread of its own, with Cancel, on a copy of the text's bytes; the
    // decoding and the encoding of the result run there too.
    const QByteArray text = memo->utf8Text();
    const YamlTools::TSortSettings settings = YamlTools::TSortSettings::FromIni(FIniPath);
    YamlTools::TSortResult r;
    QByteArray sorted;
    if (!BackgroundTask::Run(this,
                             {QStringLiteral("Sort matches"), QStringLiteral("Sorting matches..."),
                              QStringLiteral("SortProgress"), true, 300},
                             [&](const BackgroundTask::TProgress &progress) {
                                 r = YamlTools::SortMatches(QString::fromUtf8(text), settings, label, progress);
                                 if (r.Outcome == YamlTools::TSortOutcome::Sorted)
                                     sorted = r.Text.toUtf8();
                             }))
        return;
    switch (r.Outcome) {
    case YamlTools::TSortOutcome::Cancelled:
        return;
    case YamlTools::TSortOutcome::NoMatchesSection:
        ShowNoMatchesSection();
        return;
    case YamlTools::TSortOutcome::NoEntries:
        Dialogs::messageBox(QStringLiteral("Matchsmith"), QStringLiteral("No matches to sort found in current file"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    case YamlTools::TSortOutcome::Sorted:
        break;
    }
    // At the tab limit actNewFileExecute has said so; the source tab is never written.
    if (TfEdit *result = actNewFileExecute())
        result->SetToolText(sorted);
}

void TfMain::iAllMatchClick(QAction *item)
{
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty())
        return;
    const bool word = item == iAllWord;
    const QString path = frame->FileName();
    HideErrorPane();
    if (!YamlTools::FileHasMatchesLine(path)) {
        ShowNoMatchesSection();
        return;
    }
    auto report = [this](const QString &entry, const QString &status) {
        if (fError) {
            fError->SetErrorText(entry + kCrLf);
            fError->SetStatusMsg(status);
        }
        ShowErrorPane();
    };
    // Every document of the file, so that the copy keeps them all.
    std::vector<std::unique_ptr<TYamlDocument>> docs;
    try {
        docs = TYamlDocument::LoadStreamFromFile(path);
    } catch (const std::exception &e) {
        report(QStringList{QStringLiteral("YAML parser error on loading file:"), QDir::toNativeSeparators(path),
                           QStringLiteral("Error message:"), QString::fromUtf8(e.what()), QStringLiteral("---")}
                   .join(kCrLf),
               QStringLiteral("YAML parser error encountered on loading file"));
        return;
    }
    QString text;
    try {
        text = YamlTools::AddKeyToAllMatches(YamlTools::Documents(docs), word ? YamlTools::TMatchKey::Word : YamlTools::TMatchKey::PropagateCase,
                                             QDir::toNativeSeparators(path));
    } catch (const std::exception &e) {
        TYamlErrorReport errors(word ? TYamlErrorScope::WordTriggers : TYamlErrorScope::CasePropagation);
        errors.Add(word ? TYamlErrorHeading::ApplyingWordTriggers : TYamlErrorHeading::ApplyingCasePropagation,
                   QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
        report(errors.Entries().constFirst(), errors.Status());
        return;
    }
    if (TfEdit *result = actNewFileExecute()) {
        result->Memo1->setText(text);
        result->Memo1->setCaret(0, 0);
    }
}

void TfMain::iIndentFileClick(QAction *item)
{
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty())
        return;
    const QString path = frame->FileName();
    HideErrorPane();
    QString text;
    try {
        const auto docs = TYamlDocument::LoadStreamFromFile(path);
        text = YamlTools::IndentDocuments(YamlTools::Documents(docs), item == iIndentStd, QDir::toNativeSeparators(path));
    } catch (const std::exception &e) {
        TYamlErrorReport errors(TYamlErrorScope::Indentation);
        errors.Add(TYamlErrorHeading::Loading, QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
        errors.Publish();
        ShowErrorPane();
        return;
    }
    if (TfEdit *result = actNewFileExecute()) {
        result->Memo1->setText(text);
        result->Memo1->setCaret(0, 0);
    }
}
