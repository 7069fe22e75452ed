#include "fmProps.h"
#include "DialogFrame.h"

#include "DesktopOpen.h"
#include "Clock.h"
#include "Glyphs.h"
#include "IniFile.h"
#include "ListMoves.h"
#include "Links.h"
#include "MatchSort.h"
#include "MdPaths.h"
#include "VersionInfo.h"
#include "WebUpdate.h"
#include "fError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString SecSort = QStringLiteral("Sort");
const QString SecConvert = QStringLiteral("Convert");
const QString SecUpdate = QStringLiteral("Update");

template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *webLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = named(new QLabel(parent), name);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()));
    l->setProperty("caption", caption);
    return l;
}

void setLink(QLabel *l, const QString &url)
{
    l->setProperty("url", url);
    l->setToolTip(url);
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), l->property("caption").toString().toHtmlEscaped()));
}

QPlainTextEdit *note(QWidget *parent, const char *name, const QString &text)
{
    auto *m = named(new QPlainTextEdit(parent), name);
    m->setReadOnly(true);
    m->setPlainText(text);
    m->setFrameShape(QFrame::NoFrame);
    m->setMaximumHeight(92);
    return m;
}

} // namespace

namespace props {

QString NextCheckText(int interval, const QDate &from)
{
    if (interval <= 0)
        return QStringLiteral("Date of next automatic check: not assigned");
    return QStringLiteral("Date of next automatic check: ")
           + QLocale(QLocale::English).toString(from.addDays(interval), QStringLiteral("ddd d MMM yyyy"));
}

QStringList SortListTexts(const QString &iniPath)
{
    const IniFile ini(iniPath);
    std::array<int, matchsort::KindCount> positions{};
    for (int k = 0; k < matchsort::KindCount; ++k)
        positions[size_t(k)] = ini.readInteger(SecSort, matchsort::PositionKeys()[size_t(k)], k);
    positions = matchsort::ValidPositions(positions);
    QStringList texts(matchsort::KindCount);
    for (int k = 0; k < matchsort::KindCount; ++k)
        texts[positions[size_t(k)]] = matchsort::KindTexts()[size_t(k)];
    return texts;
}

} // namespace props

TfProps::TfProps(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fProps"));
    setWindowFlags(DialogFrame::KeptFlags(Qt::WindowStaysOnTopHint));
    setModal(true);

    auto *nav = new QVBoxLayout;
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    auto navButton = [&](const QString &caption, const char *name, const char *glyph) {
        auto *b = named(new QToolButton(this), name);
        b->setText(caption);
        b->setIcon(Glyphs::icon(QLatin1String(glyph), false));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setMinimumWidth(110);
        group->addButton(b);
        nav->addWidget(b);
        return b;
    };
    BtnUpdate = navButton(QStringLiteral("Update"), "BtnUpdate", "fa-refresh");
    BtnCv = navButton(QStringLiteral("Convert"), "BtnCv", "fa-exchange");
    BtnSort = navButton(QStringLiteral("Sort"), "BtnSort", "fa-sort-alpha-asc");
    nav->addStretch();

    PgCtrlNav = named(new QTabWidget(this), "PgCtrlNav");
    PgCtrlNav->tabBar()->hide();
    TabUpdate = BuildUpdatePage();
    TabSort = BuildSortPage();
    TabCv = BuildCvPage();
    PgCtrlNav->addTab(TabUpdate, QStringLiteral("Update"));
    PgCtrlNav->addTab(TabSort, QStringLiteral("Sort"));
    PgCtrlNav->addTab(TabCv, QStringLiteral("Convert"));

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(nav);
    layout->addWidget(PgCtrlNav, 1);
    // a fixed size that holds the largest page: the dialog is neither resized nor maximised
    layout->activate();
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()).expandedTo(QSize(560, 400)));

    connect(BtnUpdate, &QToolButton::clicked, this, &TfProps::BtnUpdateClick);
    connect(BtnSort, &QToolButton::clicked, this, &TfProps::BtnSortClick);
    connect(BtnCv, &QToolButton::clicked, this, &TfProps::BtnCvClick);
    connect(PgCtrlNav, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *page = PgCtrlNav->widget(index);
        if (page == TabUpdate)
            TabUpdateShow();
        else if (page == TabSort)
            TabSortShow();
        else if (page == TabCv)
            TabCvShow();
    });
}

TfProps::~TfProps() = default;

QString TfProps::IniPath() const
{
    return mdpaths::SettingsFile();
}

QWidget *TfProps::BuildUpdatePage()
{
    auto *page = named(new QWidget, "TabUpdate");
    auto *layout = new QVBoxLayout(page);

    GrpAuto = named(new QGroupBox(QStringLiteral(" Automatic checks "), page), "GrpAuto");
    auto *auto_ = new QVBoxLayout(GrpAuto);
    auto_->addWidget(new QLabel(QStringLiteral("Select preferred frequency of automatic update checks:"), GrpAuto));
    auto *radios = new QHBoxLayout;
    RadUp00 = named(new QRadioButton(QStringLiteral("Never"), GrpAuto), "RadUp00");
    RadUp03 = named(new QRadioButton(QStringLiteral("Every 3 days"), GrpAuto), "RadUp03");
    RadUp07 = named(new QRadioButton(QStringLiteral("Every 7 days"), GrpAuto), "RadUp07");
    RadUp28 = named(new QRadioButton(QStringLiteral("Every 28 days"), GrpAuto), "RadUp28");
    for (QRadioButton *r : {RadUp00, RadUp03, RadUp07, RadUp28}) {
        radios->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && FRadioAttached)
                RadUpValueChanged();
        });
    }
    auto_->addLayout(radios);
    LblChkDat = named(new QLabel(GrpAuto), "LblChkDat");
    auto_->addWidget(LblChkDat);
    layout->addWidget(GrpAuto);

    GrpMan = named(new QGroupBox(QStringLiteral(" Manual check "), page), "GrpMan");
    auto *man = new QGridLayout(GrpMan);
    LblVerLocal = named(new QLabel(GrpMan), "LblVerLocal");
    LblVerWeb = named(new QLabel(GrpMan), "LblVerWeb");
    man->addWidget(new QLabel(QStringLiteral("Your version:"), GrpMan), 0, 0);
    man->addWidget(LblVerLocal, 0, 1);
    man->addWidget(new QLabel(QStringLiteral("Latest version:"), GrpMan), 1, 0);
    man->addWidget(LblVerWeb, 1, 1);
    PnlInfo = named(new WrapLabel(GrpMan, 48), "PnlInfo");
    PnlInfo->setFrameShape(QFrame::StyledPanel);
    PnlInfo->setMargin(3); // the text clear of the frame
    man->addWidget(PnlInfo, 2, 0, 1, 2);
    BtnUpdateMan = named(new QPushButton(QStringLiteral("Check now"), GrpMan), "BtnUpdateMan");
    man->addWidget(BtnUpdateMan, 3, 0, 1, 2, Qt::AlignLeft);
    UrlDwnLbl = webLabel(GrpMan, "UrlDwnLbl", QStringLiteral("Matchdash download"));
    UrlChgLbl = webLabel(GrpMan, "UrlChgLbl", QStringLiteral("Matchdash changelog"));
    man->addWidget(UrlDwnLbl, 4, 0);
    man->addWidget(UrlChgLbl, 4, 1);
    layout->addWidget(GrpMan);
    layout->addStretch();
    BtnCloseUpdate = named(new QPushButton(QStringLiteral("&Close"), page), "BtnCloseUpdate");
    layout->addWidget(BtnCloseUpdate, 0, Qt::AlignRight);

    connect(BtnUpdateMan, &QPushButton::clicked, this, &TfProps::BtnUpdateManClick);
    UpMan = new WebUpdate(this);
    UpMan->setObjectName(QStringLiteral("UpMan"));
    connect(UpMan, &WebUpdate::beforeGetInfo, this, &TfProps::UpManBeforeGetInfo);
    connect(UpMan, &WebUpdate::afterGetInfo, this, &TfProps::UpManAfterGetInfo);
    connect(UpMan, &WebUpdate::noUpdateFound, this, &TfProps::UpManNoUpdateFound);
    connect(UpMan, &WebUpdate::updateAvailable, this, &TfProps::UpManUpdateAvailable);
    connect(UpMan, &WebUpdate::downloadError, this, &TfProps::UpManDownloadError);
    connect(UrlDwnLbl, &QLabel::linkActivated, this, &TfProps::UrlDwnLblClick);
    connect(UrlChgLbl, &QLabel::linkActivated, this, &TfProps::UrlChgLblClick);
    connect(BtnCloseUpdate, &QPushButton::clicked, this, &TfProps::BtnClosePropsClick);
    return page;
}

QWidget *TfProps::BuildSortPage()
{
    auto *page = named(new QWidget, "TabSort");
    auto *layout = new QVBoxLayout(page);
    GrpSort = named(new QGroupBox(QStringLiteral(" Match sort settings "), page), "GrpSort");
    GrpSort->setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(GrpSort);
    ListBoxSort = named(new QListWidget(GrpSort), "ListBoxSort");
    BtnUp = named(new QPushButton(QStringLiteral("&Up"), GrpSort), "BtnUp");
    BtnDwn = named(new QPushButton(QStringLiteral("&Down"), GrpSort), "BtnDwn");
    ChkSortAll = named(new QCheckBox(QStringLiteral("Sort all matches together - ignore match types"), GrpSort), "ChkSortAll");
    MemoSort = note(GrpSort, "MemoSort",
                    QStringLiteral("Matches are sorted alphanumerically by their trigger.\n"
                                   "Tick the box to sort all matches together; untick it to group the matches by "
                                   "type and sort them within each type.\n"
                                   "Up and Down set the order of the types."));
    grid->addWidget(ListBoxSort, 0, 0, 3, 1);
    grid->addWidget(BtnUp, 0, 1);
    grid->addWidget(BtnDwn, 1, 1);
    grid->addWidget(ChkSortAll, 3, 0, 1, 2);
    grid->addWidget(MemoSort, 4, 0, 1, 2);
    layout->addWidget(GrpSort);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    BtnSaveSort = named(new QPushButton(QStringLiteral("&Save"), page), "BtnSaveSort");
    BtnCancelSort = named(new QPushButton(QStringLiteral("&Cancel"), page), "BtnCancelSort");
    buttons->addStretch();
    buttons->addWidget(BtnSaveSort);
    buttons->addWidget(BtnCancelSort);
    layout->addLayout(buttons);

    connect(ChkSortAll, &QCheckBox::toggled, this, &TfProps::ChkSortAllClick);
    connect(ListBoxSort, &QListWidget::currentRowChanged, this, &TfProps::ListBoxSortClick);
    connect(BtnUp, &QPushButton::clicked, this, &TfProps::BtnUpClick);
    connect(BtnDwn, &QPushButton::clicked, this, &TfProps::BtnDwnClick);
    connect(BtnSaveSort, &QPushButton::clicked, this, &TfProps::BtnSaveSortClick);
    connect(BtnCancelSort, &QPushButton::clicked, this, &TfProps::BtnCancelSortClick);
    return page;
}

QWidget *TfProps::BuildCvPage()
{
    auto *page = named(new QWidget, "TabCv");
    auto *layout = new QVBoxLayout(page);
    URLHlpCv = webLabel(page, "URLHlpCv", QStringLiteral("Help on convert"));
    layout->addWidget(URLHlpCv, 0, Qt::AlignRight);
    GrpCv = named(new QGroupBox(QStringLiteral(" Convert settings "), page), "GrpCv");
    GrpCv->setFocusPolicy(Qt::StrongFocus);
    auto *box = new QVBoxLayout(GrpCv);
    MemoCv = note(GrpCv, "MemoCv",
                  QStringLiteral("After conversion every match has a trigger and a replacement text, and a label "
                                 "when the source has one.\nThe settings below are applied to the match file."));
    // The note is framed, in every theme, so that it reads as a text box of its own.
    MemoCv->setFrameShape(QFrame::StyledPanel);
    box->addWidget(MemoCv);
    ChkCvWd = named(new QCheckBox(QStringLiteral("Set all matches to word triggers"), GrpCv), "ChkCvWd");
    ChkCvSort = named(new QCheckBox(QStringLiteral("Apply alphanumeric sort to matches"), GrpCv), "ChkCvSort");
    ChkCvCase = named(new QCheckBox(QStringLiteral("Apply case propagation to all matches"), GrpCv), "ChkCvCase");
    ChkCvDup = named(new QCheckBox(QStringLiteral("Remove duplicate matches"), GrpCv), "ChkCvDup");
    ChkCvLn = named(new QCheckBox(QStringLiteral("Separate matches by an empty line"), GrpCv), "ChkCvLn");
    for (QCheckBox *c : {ChkCvWd, ChkCvSort, ChkCvCase, ChkCvDup, ChkCvLn})
        box->addWidget(c);
    layout->addWidget(GrpCv);
    layout->addStretch();
    BtnCloseCv = named(new QPushButton(QStringLiteral("&Close"), page), "BtnCloseCv");
    layout->addWidget(BtnCloseCv, 0, Qt::AlignRight);

    // clicked, not toggled: filling the boxes on show writes nothing
    connect(ChkCvSort, &QCheckBox::clicked, this, &TfProps::ChkCvSortClick);
    connect(ChkCvWd, &QCheckBox::clicked, this, &TfProps::ChkCvWdClick);
    connect(ChkCvCase, &QCheckBox::clicked, this, &TfProps::ChkCvCaseClick);
    connect(ChkCvDup, &QCheckBox::clicked, this, &TfProps::ChkCvDupClick);
    connect(ChkCvLn, &QCheckBox::clicked, this, &TfProps::ChkCvLnClick);
    connect(URLHlpCv, &QLabel::linkActivated, this, [this] {
        DesktopOpen::openUrl(QUrl(URLHlpCv->property("url").toString()));
    });
    connect(BtnCloseCv, &QPushButton::clicked, this, &TfProps::BtnClosePropsClick);
    return page;
}

void TfProps::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfProps::ShowPage(QWidget *page)
{
    if (PgCtrlNav->currentWidget() == page) {
        // the page is already current: its show handler runs all the same
        if (page == TabUpdate)
            TabUpdateShow();
        else if (page == TabSort)
            TabSortShow();
        else
            TabCvShow();
        return;
    }
    PgCtrlNav->setCurrentWidget(page);
}

void TfProps::FormShow()
{
    // 1.
    setWindowIcon(Glyphs::ILExtraDash()->icon(6));
    setWindowTitle(QStringLiteral("Settings"));
    ListBoxSort->clear();
    for (const QString &t : matchsort::KindTexts())
        ListBoxSort->addItem(t);
    // 2.
    const IniFile ini(IniPath());
    BtnUpdate->setChecked(true);
    ShowPage(TabUpdate);
    FRadioAttached = false;
    const int interval = ini.readInteger(SecUpdate, QStringLiteral("CheckInterval"), 0);
    for (const auto &[radio, n] : {std::pair{RadUp00, 0}, std::pair{RadUp03, 3}, std::pair{RadUp07, 7}, std::pair{RadUp28, 28}})
        radio->setChecked(n == interval);
    if (interval == 0 || interval == 3 || interval == 7 || interval == 28)
        LblChkDat->setText(props::NextCheckText(interval, ini.readDate(SecUpdate, QStringLiteral("LastDate"), Clock::today())));
    FRadioAttached = true;
    // 3.
    const QStringList texts = props::SortListTexts(IniPath());
    for (int i = 0; i < texts.size(); ++i)
        ListBoxSort->item(i)->setText(texts.at(i));
    // 4.
    ChkSortAll->setChecked(!ini.readBool(SecSort, QStringLiteral("SortTypes"), false));
    ChkSortAllClick();
    // 5.
    ChkCvSort->setChecked(ini.readBool(SecConvert, QStringLiteral("Sort"), true));
    ChkCvWd->setChecked(ini.readBool(SecConvert, QStringLiteral("Word"), false));
    ChkCvCase->setChecked(ini.readBool(SecConvert, QStringLiteral("Case"), false));
    ChkCvDup->setChecked(ini.readBool(SecConvert, QStringLiteral("DeDup"), true));
    ChkCvLn->setChecked(ini.readBool(SecConvert, QStringLiteral("LnSep"), false));
    // 6.
    if (TabUpdateTag == 1) {
        BtnUpdate->setChecked(true);
        ShowPage(TabUpdate);
    }
    if (TabSortTag == 1) {
        BtnSort->setChecked(true);
        ShowPage(TabSort);
    }
    if (TabCvTag == 1) {
        BtnCv->setChecked(true);
        ShowPage(TabCv);
    }
}

void TfProps::BtnUpdateClick()
{
    ShowPage(TabUpdate);
}

void TfProps::BtnSortClick()
{
    ShowPage(TabSort);
}

void TfProps::BtnCvClick()
{
    ShowPage(TabCv);
}

// ---------------------------------------------------------------------------------------------
// Update page

void TfProps::TabUpdateShow()
{
    LblVerLocal->setText(VersionInfo::self().productVersion());
    LblVerWeb->setText(QStringLiteral("?.?.?.?"));
    PnlInfo->setText(QStringLiteral("Click the button below to check now for an updated version"));
    int interval = -1;
    for (const auto &[radio, n] : {std::pair{RadUp00, 0}, std::pair{RadUp03, 3}, std::pair{RadUp07, 7}, std::pair{RadUp28, 28}})
        if (radio->isChecked())
            interval = n;
    if (interval >= 0)
        LblChkDat->setText(props::NextCheckText(
            interval, IniFile(IniPath()).readDate(SecUpdate, QStringLiteral("LastDate"), Clock::today())));
    setLink(UrlDwnLbl, links::Program(QStringLiteral("/setup/download/")));
    setLink(UrlChgLbl, links::Program(QStringLiteral("/setup/changelog/")));
}

void TfProps::RadUpValueChanged()
{
    IniFile ini(IniPath());
    if (RadUp00->isChecked()) {
        if (ini.sectionExists(SecUpdate))
            ini.eraseSection(SecUpdate);
        LblChkDat->setText(props::NextCheckText(0, QDate()));
    } else {
        const int n = RadUp03->isChecked() ? 3 : RadUp07->isChecked() ? 7 : 28;
        // The next check is counted from the date stored now.
        const QDate today = Clock::today();
        ini.writeInteger(SecUpdate, QStringLiteral("CheckInterval"), n);
        ini.writeDate(SecUpdate, QStringLiteral("LastDate"), today);
        LblChkDat->setText(props::NextCheckText(n, today));
    }
    UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
}

QString TfProps::UpdateHost()
{
    return IniFile(mdpaths::SettingsFile())
        .readString(QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"), DefaultHelpHost(TErrorViewerProgram::Matchdash));
}

void TfProps::BtnUpdateManClick()
{
    UpMan->setHost(UpdateHost());
    UpMan->setProductVersion(VersionInfo::self().productVersion());
    BtnUpdateMan->setEnabled(false); // one check at a time
    UpMan->start();
}

void TfProps::UpManBeforeGetInfo()
{
    // A version is shown only as the outcome of the check that read it: while a new check runs,
    // and after one failed, no earlier version stands there.
    LblVerWeb->setText(QStringLiteral("?.?.?.?"));
    PnlInfo->setText(QStringLiteral("Checking for update..."));
}

void TfProps::UpManAfterGetInfo(const QString &webVersion)
{
    LblVerWeb->setText(webVersion);
}

void TfProps::UpManNoUpdateFound(const QString &localVersion, const QString &webVersion)
{
    VersionInfo::FileVersion local, web;
    const bool ahead = VersionInfo::FileVersion::parse(localVersion, local) && VersionInfo::FileVersion::parse(webVersion, web)
                       && local.compare(web) > 0;
    PnlInfo->setText(ahead ? QStringLiteral("There is no update available\nYou are ahead of the current version!")
                           : QStringLiteral("There is no update available\nYou have the current version"));
    BtnUpdateMan->setEnabled(false);
}

void TfProps::UpManUpdateAvailable(const QString &localVersion, const QString &webVersion)
{
    PnlInfo->setText(QStringLiteral("You are using Matchdash version ") + localVersion + QLatin1Char('\n')
                     + QStringLiteral("Newer version ") + webVersion + QStringLiteral(" is available online ")
                     + QLatin1Char('\n') + QStringLiteral("Click the link below to obtain the update"));
    BtnUpdateMan->setEnabled(false);
}

void TfProps::UpManDownloadError(const QString &message)
{
    // The reason names what failed: no connection, host not found, the
    // certificate, the HTTP status, a refused redirect, a page without a version.
    PnlInfo->setText(QStringLiteral("The update check did not complete \n") + message);
    BtnUpdateMan->setEnabled(true); // a new attempt
}

void TfProps::UrlDwnLblClick()
{
    DesktopOpen::openUrl(QUrl(UrlDwnLbl->property("url").toString()));
    accept();
}

void TfProps::UrlChgLblClick()
{
    DesktopOpen::openUrl(QUrl(UrlChgLbl->property("url").toString()));
    accept();
}

// ---------------------------------------------------------------------------------------------
// Sort page

void TfProps::TabSortShow()
{
    GrpSort->setFocus();
}

void TfProps::ChkSortAllClick()
{
    const bool on = !ChkSortAll->isChecked();
    ListBoxSort->setEnabled(on);
    BtnUp->setEnabled(on);
    BtnDwn->setEnabled(on);
    if (on)
        RefreshUpDown();
}

void TfProps::RefreshUpDown()
{
    if (ChkSortAll->isChecked())
        return;
    const int row = ListBoxSort->currentRow();
    BtnUp->setEnabled(row > 0);
    BtnDwn->setEnabled(row >= 0 && row < ListBoxSort->count() - 1);
}

void TfProps::ListBoxSortClick()
{
    RefreshUpDown();
}

void TfProps::BtnUpClick()
{
    ListMoves::MoveCurrent(ListBoxSort, -1);
    RefreshUpDown();
}

void TfProps::BtnDwnClick()
{
    ListMoves::MoveCurrent(ListBoxSort, 1);
    RefreshUpDown();
}

void TfProps::BtnSaveSortClick()
{
    IniFile ini(IniPath());
    for (int k = 0; k < matchsort::KindCount; ++k) {
        int index = -1;
        for (int i = 0; i < ListBoxSort->count(); ++i)
            if (ListBoxSort->item(i)->text() == matchsort::KindTexts()[size_t(k)])
                index = i;
        ini.writeInteger(SecSort, matchsort::PositionKeys()[size_t(k)], index);
    }
    ini.writeBool(SecSort, QStringLiteral("SortTypes"), !ChkSortAll->isChecked());
    // Not written: the dialog stays, with the order the user chose.
    if (!UpdateSettingsFile(ini, QStringLiteral("Matchdash")))
        return;
    accept();
}

void TfProps::BtnCancelSortClick()
{
    reject();
}

// ---------------------------------------------------------------------------------------------
// Convert page

void TfProps::TabCvShow()
{
    setLink(URLHlpCv, links::Program(QStringLiteral("/usage/convert/")));
    GrpCv->setFocus();
}

void TfProps::WriteConvertKey(const QString &key, bool value)
{
    IniFile ini(IniPath());
    ini.writeBool(SecConvert, key, value);
    UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
}

void TfProps::ChkCvSortClick() { WriteConvertKey(QStringLiteral("Sort"), ChkCvSort->isChecked()); }
void TfProps::ChkCvWdClick() { WriteConvertKey(QStringLiteral("Word"), ChkCvWd->isChecked()); }
void TfProps::ChkCvCaseClick() { WriteConvertKey(QStringLiteral("Case"), ChkCvCase->isChecked()); }
void TfProps::ChkCvDupClick() { WriteConvertKey(QStringLiteral("DeDup"), ChkCvDup->isChecked()); }
void TfProps::ChkCvLnClick() { WriteConvertKey(QStringLiteral("LnSep"), ChkCvLn->isChecked()); }

void TfProps::BtnClosePropsClick()
{
    accept();
}
