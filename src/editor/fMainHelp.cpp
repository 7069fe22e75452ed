// The help menu, the settings and about boxes' openers, and the automatic update check with
// its notice.
#include "fMain.h"

#include "DesktopOpen.h"
#include "Clock.h"
#include "DM.h"
#include "Glyphs.h"
#include "IniFile.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "WebUpdate.h"
#include "fAbt.h"
#include "fError.h"
#include "fMainIcons.h"
#include "fProps.h"

#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace {
// Wires the help menu items to web pages, opens the settings dialog at a chosen tab or the about
// box at a chosen page, and runs the automatic update check. Help URLs are built on a help host,
// and the update check asks the host read from the ini file. A check that finds no update, or
// finds one, records today's date in the ini file. An error records nothing. A found update also
// fills a notice memo that is built on first use and shown in PnlUp. ConnectHelpCommands creates
// UpAuto, so it must run before UpdateAutoCheck.
const QString CP = QStringLiteral("ComponentProps");
const QString CRLF = QStringLiteral("\r\n");
} // namespace

QString TfMain::HelpPageUrl(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(fError && !fError->HelpHost().isEmpty() ? fError->HelpHost()
                                                        : DefaultHelpHost(TErrorViewerProgram::Matchsmith));
    url.setPath(path);
    return url.toString();
}

QString TfMain::UpdateHost() const
{
    // Reads the UpdateHost key of the ComponentProps section and falls back to the default help
    // host when the key is absent.
    return Ini::readString(FIniPath, CP, QStringLiteral("UpdateHost"), DefaultHelpHost(TErrorViewerProgram::Matchsmith));
}

void TfMain::OpenWebPage(const QString &url)
{
    // When a hook is set, it takes every URL in place of the desktop opener.
    if (OpenUrlHook)
        OpenUrlHook(QUrl(url));
    else
        DesktopOpen::openUrl(QUrl(url), QStringLiteral("Matchsmith"));
}

void TfMain::ConnectHelpCommands()
{
    struct Page
    {
        QAction *item;
        QString url;
    };
    // The first page is a fixed external address; every other page is a path on the help host.
    const QList<Page> pages = {
        {miDocs, QStringLiteral("https://espanso.org/docs/")},
        {miTips, HelpPageUrl(QStringLiteral("/usage/tips/"))},
        {miSync, HelpPageUrl(QStringLiteral("/usage/syncedit/"))},
        {miShortcuts, HelpPageUrl(QStringLiteral("/usage/shortcuts/"))},
        {miChgLog, HelpPageUrl(QStringLiteral("/setup/changelog/"))},
        {miLicense, HelpPageUrl(QStringLiteral("/support/license/"))},
    };
    for (const Page &p : pages) {
        p.item->setEnabled(true);
        // The URL is also kept on the action as its "url" property.
        p.item->setProperty("url", p.url);
        connect(p.item, &QAction::triggered, this, [this, url = p.url] { OpenWebPage(url); });
    }
    for (QAction *a : {miProps, miCvSet, iYamlSet, miUpdate, miStats, miUses, miAbt})
        a->setEnabled(true);
    connect(miProps, &QAction::triggered, this, [this] { ShowProps(0); });
    connect(miCvSet, &QAction::triggered, this, [this] { ShowProps(int(TfProps::Page::Cv)); });
    connect(iYamlSet, &QAction::triggered, this, [this] { ShowProps(int(TfProps::Page::Sort)); });
    connect(miUpdate, &QAction::triggered, this, [this] { ShowProps(int(TfProps::Page::Update)); });
    connect(miStats, &QAction::triggered, this, [this] { ShowAbout(1); });
    connect(miUses, &QAction::triggered, this, [this] { ShowAbout(2); });
    connect(miAbt, &QAction::triggered, this, [this] { ShowAbout(0); });

    // The links of the notice of an available update (its text box is made with the notice).
    LnkHlUp = new LinkHighlighter(Themes::linkColor(false), this);
    LnkHlUp->setObjectName(QStringLiteral("LnkHlUp"));

    UpAuto = new WebUpdate(this);
    UpAuto->setObjectName(QStringLiteral("UpAuto"));
    connect(UpAuto, &WebUpdate::updateAvailable, this, &TfMain::UpAutoUpdateAvailable);
    connect(UpAuto, &WebUpdate::noUpdateFound, this, [this] { UpAutoCheckDone(); });
    connect(UpAuto, &WebUpdate::downloadError, this, [this](const QString &) { UpAutoDownloadError(); });
}

void TfMain::ShowProps(int page)
{
    TfProps dlg(this);
    // Only these four pages set a tab tag; any other value, 0 included, leaves the dialog's tags
    // as they are.
    switch (TfProps::Page(page)) {
    case TfProps::Page::Paths:
        dlg.TabPathsTag = 1;
        break;
    case TfProps::Page::Update:
        dlg.TabUpdateTag = 1;
        break;
    case TfProps::Page::Sort:
        dlg.TabSortTag = 1;
        break;
    case TfProps::Page::Cv:
        dlg.TabCvTag = 1;
        break;
    default:
        break;
    }
    dlg.exec();
}

void TfMain::ShowAbout(int page)
{
    TfAbt dlg(this);
    // The page is clamped to 0..2 for both the icon and the tab, so page 5 opens page 2 with the
    // third icon.
    const int icons[] = {14, 1, 16};
    dlg.setWindowIcon(Glyphs::ILMain()->icon(icons[qBound(0, page, 2)]));
    {
        // Blocks the page control's signals while its index is set, so no change handler runs for
        // this setup step.
        QSignalBlocker block(dlg.PgCtrlAbt);
        dlg.PgCtrlAbt->setCurrentIndex(qBound(0, page, 2));
    }
    dlg.exec();
}

// ---- the automatic update check -----------------------------------------------------------------

void TfMain::UpdateAutoCheck()
{
    // The flag is set and the request is emitted before the check starts.
    FUpdateCheckStarted = true;
    emit AutoUpdateCheckRequested();
    // LastDate is written only by a check that succeeds, so a failed one is tried again at the
    // next start.
    UpAuto->setHost(UpdateHost());
    // The version sent is DM's file version when DM exists, else ProductVersion().
    UpAuto->setProductVersion(DM ? DM->FileVersion() : ProductVersion());
    UpAuto->start();
}

bool TfMain::UpAutoRunning() const
{
    return UpAuto && UpAuto->isRunning();
}

void TfMain::UpAutoCheckDone()
{
    // Called both when no update is found and when one is available, so either outcome counts as a
    // completed check.
    Ini::writeDate(FIniPath, QStringLiteral("Update"), QStringLiteral("LastDate"), Clock::today());
}

void TfMain::UpAutoDownloadError()
{
    // Nothing is shown and the date of the last check stays as it was.
}

SyntaxMemo *TfMain::UpdateNoticeMemo()
{
    // Built once; later calls return the same memo.
    if (MemoUp)
        return MemoUp;
    MemoUp = new SyntaxMemo(PnlUp);
    MemoUp->setObjectName(QStringLiteral("MemoUp"));
    MemoUp->setReadOnly(true);
    MemoUp->setFixedHeight(140);
    // The notice is framed apart from the panel below it, in dark themes too.
    MemoUp->setFrameShape(QFrame::StyledPanel);
    MemoUp->setWrap(SyntaxMemo::Wrap::Window);
    MemoUp->setShowLineNumbers(false);
    // With line numbers off and margins 1 and 2 at zero width, only the text area remains.
    MemoUp->setMarginWidth(1, 0);
    MemoUp->setMarginWidth(2, 0);
    MemoUp->setLinkHighlighter(LnkHlUp);
    MemoUp->setLinkOpener([this](const QUrl &url) { OpenWebPage(url.toString()); });
    // Placed first in PnlUp's layout, which is cast to a QBoxLayout.
    static_cast<QBoxLayout *>(PnlUp->layout())->insertWidget(0, MemoUp);
    return MemoUp;
}

void TfMain::ColourUpdateNotice()
{
    if (!MemoUp)
        return;
    // Dark colours are used when SADYTag equals 1; paper, gutter and caret line all take the
    // notice background, so nothing stands out from it.
    const bool dark = SADYTag == 1;
    const Themes::ListColors c = Themes::noticeColors(dark);
    Themes::MemoColors m = Themes::memoColors(dark);
    m.paper = c.back;
    m.text = c.text;
    m.gutter = c.back;
    m.caretLine = c.back;
    MemoUp->setColorScheme(m);
    if (LnkHlUp)
        LnkHlUp->setColor(Themes::linkColor(dark));
}

void TfMain::UpAutoUpdateAvailable(const QString &actualVersion, const QString &newVersion)
{
    // The order matters: ColourUpdateNotice returns at once without a memo, so UpdateNoticeMemo
    // must run first.
    UpAutoCheckDone();
    UpdateNoticeMemo();
    ColourUpdateNotice();
    // The memo is writable only while its text is set, then marked unmodified so the notice does
    // not count as an edit.
    MemoUp->setReadOnly(false);
    MemoUp->setText(QStringLiteral("An update to Matchsmith is available.") + CRLF + QStringLiteral("Your version: ")
                    + actualVersion + CRLF + QStringLiteral("Latest version: ") + newVersion + CRLF
                    + QStringLiteral("Ctrl-click the links below for further details.") + CRLF
                    + QStringLiteral("Changelog:") + CRLF + HelpPageUrl(QStringLiteral("/setup/changelog")) + CRLF
                    + QStringLiteral("Download:") + CRLF + HelpPageUrl(QStringLiteral("/setup/download")));
    MemoUp->setReadOnly(true);
    MemoUp->setModified(false);
    PnlUp->show();
}
