// The Yaml button's tools on the current file.
#include "fMain.h"

#include "BackgroundTask.h"
#include "Dialogs.h"
#include "MatchList.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "YamlTools.h"
#include "fEdit.h"
#include "fError.h"
#include "WidgetText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

void TfMain::ShowNoMatchesSection()
{
    Dialogs::messageBox(QStringLiteral("No matches section"), QStringLiteral("No matches section found in current file"),
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

void TfMain::ShowFileNotRead(const QString &path, const QString &message)
{
    TMatchFileProblems problems;
    problems.Add(TMatchFileFailure::NotRead, path, message);
    Dialogs::messageBox(problems.NotReadCaption(), problems.NotReadText(), Dialogs::Kind::Error, Dialogs::Buttons::OK);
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
    const QString label = folder + QLatin1Char('/') + WidgetText::Name(PgCtrlEdit->tabText(PgCtrlEdit->indexOf(frame)));
    // The sort runs on a thread of its own, with Cancel, on a copy of the text's bytes; the
    // decoding, the reading as YAML and the encoding of the result run there too. Cancel
    // returns at once: the work holds its own copies and writes into its own outcome.
    const QByteArray text = memo->utf8Text();
    const YamlTools::TSortSettings settings = YamlTools::TSortSettings::FromIni(FIniPath);
    struct TSorted {
        YamlTools::TSortOutcome Outcome = YamlTools::TSortOutcome::Cancelled;
        QByteArray Text;
    };
    auto out = std::make_shared<TSorted>();
    if (!BackgroundTask::Run(this,
                             {QStringLiteral("Sort matches"), QStringLiteral("Sorting matches..."),
                              QStringLiteral("SortProgress"), true, 300, true},
                             [out, text, settings, label](const BackgroundTask::TProgress &progress) {
                                 const YamlTools::TSortResult r =
                                     YamlTools::SortMatches(QString::fromUtf8(text), settings, label, progress);
                                 if (r.Outcome == YamlTools::TSortOutcome::Sorted)
                                     out->Text = r.Text.toUtf8();
                                 out->Outcome = r.Outcome;
                             }))
        return;
    const QByteArray sorted = out->Text;
    switch (out->Outcome) {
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

// What a tool that loads the tab's file makes on its thread: how far it came, the error's
// message where it failed, the result tab's text when done. Held through a shared pointer, so
// that work left running after Cancel writes into its own. A file that is gone or cannot be
// read (NotRead) is no parser error.
namespace {
enum class TToolStep { NoMatches, Loading, NotRead, Applying, Done };
struct TToolOutcome {
    TToolStep Step = TToolStep::NoMatches;
    QString Message;
    QByteArray Text;
};

// Loads every document of the file for a tool. On a failure the outcome holds the message, and
// its step says whether the file did not parse (Loading) or was not read at all (NotRead).
bool LoadToolDocuments(const QString &path, TToolOutcome &out, std::vector<std::unique_ptr<TYamlDocument>> &docs)
{
    out.Step = TToolStep::Loading;
    try {
        docs = TYamlDocument::LoadStreamFromFile(path);
        return true;
    } catch (const std::exception &e) {
        out.Message = QString::fromUtf8(e.what());
        if (MatchFileFailure(path, e) != TMatchFileFailure::ParserError)
            out.Step = TToolStep::NotRead;
        return false;
    }
}
} // namespace

void TfMain::iAllMatchClick(QAction *item)
{
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty())
        return;
    const bool word = item == iAllWord;
    const QString path = frame->FileName();
    const QString nativePath = QDir::toNativeSeparators(path);
    HideErrorPane();
    // The file's read, load, change and emit run on a thread of its own, with Cancel, as the
    // sort does; the window takes the outcome.
    auto out = std::make_shared<TToolOutcome>();
    if (!BackgroundTask::Run(this,
                             {word ? QStringLiteral("Word triggers") : QStringLiteral("Case propagation"),
                              word ? QStringLiteral("Adding word triggers...") : QStringLiteral("Applying case propagation..."),
                              QStringLiteral("YamlToolProgress"), true, 300, true},
                             [out, path, nativePath, word](const BackgroundTask::TProgress &progress) {
                                 if (!YamlTools::FileHasMatchesLine(path) || !progress(5))
                                     return;
                                 // every document of the file, so that the copy keeps them all
                                 std::vector<std::unique_ptr<TYamlDocument>> docs;
                                 if (!LoadToolDocuments(path, *out, docs))
                                     return;
                                 if (!progress(50))
                                     return;
                                 out->Step = TToolStep::Applying;
                                 try {
                                     out->Text = YamlTools::AddKeyToAllMatches(
                                                     YamlTools::Documents(docs), word ? YamlTools::TMatchKey::Word : YamlTools::TMatchKey::PropagateCase,
                                                     nativePath)
                                                     .toUtf8();
                                 } catch (const std::exception &e) {
                                     out->Message = QString::fromUtf8(e.what());
                                     return;
                                 }
                                 docs.clear();
                                 if (progress(99))
                                     out->Step = TToolStep::Done;
                             }))
        return;
    auto report = [this](const QString &entry, const QString &status) {
        if (fError) {
            fError->SetErrorText(entry + kCrLf);
            fError->SetStatusMsg(status);
        }
        ShowErrorPane();
    };
    switch (out->Step) {
    case TToolStep::NoMatches:
        ShowNoMatchesSection();
        return;
    case TToolStep::NotRead:
        ShowFileNotRead(path, out->Message);
        return;
    case TToolStep::Loading:
        report(QStringList{QStringLiteral("YAML parser error on loading file:"), nativePath,
                           QStringLiteral("Error message:"), out->Message, QStringLiteral("---")}
                   .join(kCrLf),
               QStringLiteral("YAML parser error encountered on loading file"));
        return;
    case TToolStep::Applying: {
        TYamlErrorReport errors(word ? TYamlErrorScope::WordTriggers : TYamlErrorScope::CasePropagation);
        errors.Add(word ? TYamlErrorHeading::ApplyingWordTriggers : TYamlErrorHeading::ApplyingCasePropagation,
                   nativePath, out->Message);
        report(errors.Entries().constFirst(), errors.Status());
        return;
    }
    case TToolStep::Done:
        break;
    }
    // At the tab limit actNewFileExecute has said so; the source tab is never written.
    if (TfEdit *result = actNewFileExecute())
        result->SetToolText(out->Text);
}

void TfMain::iIndentFileClick(QAction *item)
{
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty())
        return;
    const QString path = frame->FileName();
    const QString nativePath = QDir::toNativeSeparators(path);
    const bool standard = item == iIndentStd;
    HideErrorPane();
    // On a thread of its own, with Cancel, as the sort.
    auto out = std::make_shared<TToolOutcome>();
    if (!BackgroundTask::Run(this,
                             {standard ? QStringLiteral("Indent file") : QStringLiteral("Flatten file"),
                              standard ? QStringLiteral("Indenting file...") : QStringLiteral("Flattening file..."),
                              QStringLiteral("YamlToolProgress"), true, 300, true},
                             [out, path, nativePath, standard](const BackgroundTask::TProgress &progress) {
                                 std::vector<std::unique_ptr<TYamlDocument>> docs;
                                 if (!LoadToolDocuments(path, *out, docs))
                                     return;
                                 if (!progress(50))
                                     return;
                                 try {
                                     out->Text = YamlTools::IndentDocuments(YamlTools::Documents(docs), standard, nativePath).toUtf8();
                                 } catch (const std::exception &e) {
                                     out->Message = QString::fromUtf8(e.what());
                                     return;
                                 }
                                 if (progress(99))
                                     out->Step = TToolStep::Done;
                             }))
        return;
    if (out->Step == TToolStep::NotRead) {
        ShowFileNotRead(path, out->Message);
        return;
    }
    if (out->Step != TToolStep::Done) {
        TYamlErrorReport errors(TYamlErrorScope::Indentation);
        errors.Add(TYamlErrorHeading::Loading, nativePath, out->Message);
        errors.Publish();
        ShowErrorPane();
        return;
    }
    if (TfEdit *result = actNewFileExecute())
        result->SetToolText(out->Text);
}
