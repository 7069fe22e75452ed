#include "fProps.h"
#include "DialogFrame.h"

#include "DesktopOpen.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "IniFile.h"
#include "ListMoves.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "SysRoutines.h"
#include "WebUpdate.h"
#include "fEdit.h"
#include "fError.h"
#include "fMain.h"
#include "WidgetText.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString CP = QStringLiteral("ComponentProps");
const QString CRLF = QStringLiteral("\r\n");
const QString NotAssignedDef = QStringLiteral("Portable default folder not assigned");
const QString NotAssignedCfg = QStringLiteral("Portable config folder not assigned");

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

QLabel *link(QWidget *parent, const QString &name, const QString &caption, const QString &url)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), caption.toHtmlEscaped()),
                         parent);
    l->setObjectName(name);
    l->setProperty("url", url);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setOpenExternalLinks(false);
    return l;
}

QSpinBox *spin(QWidget *parent, const QString &name, int lo, int hi)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setToolTip(QStringLiteral("Range %1-%2").arg(lo).arg(hi));
    // Changed by its arrows only.
    if (QLineEdit *e = s->findChild<QLineEdit *>())
        e->setReadOnly(true);
    return s;
}

QCheckBox *check(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QPlainTextEdit *memo(QWidget *parent, const QString &name, const QString &text)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m->setPlainText(text);
    m->setFocusPolicy(Qt::NoFocus);
    return m;
}

QHBoxLayout *buttonRow(QPushButton *a, QPushButton *b = nullptr, QWidget *left = nullptr)
{
    auto *row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    row->addWidget(a);
    if (b)
        row->addWidget(b);
    return row;
}

} // namespace

// ---- texts without widgets ----------------------------------------------------------------

void PropsText::PortableFromPackages(const QString &pkgFolder, QString &porDef, QString &porCfg)
{
    const QString pkg = QDir::cleanPath(QDir::fromNativeSeparators(pkgFolder));
    const QString match = QFileInfo(pkg).path();          // the folder above "packages"
    const QString root = QFileInfo(match).path();         // the folder above "match"
    porDef = native(match);
    porCfg = native(root == QLatin1String("/") ? QStringLiteral("/config") : root + QStringLiteral("/config"));
}

void PropsText::PortableFromExecutable(const QString &exePath, QString &porDef, QString &porCfg)
{
    porDef.clear();
    porCfg.clear();
    if (exePath.isEmpty())
        return;
    const QDir folder = QFileInfo(exePath).absoluteDir();
    const QString match = folder.filePath(QStringLiteral(".espanso/match"));
    if (!QFileInfo(match).isDir())
        return;
    porDef = native(match);
    porCfg = native(folder.filePath(QStringLiteral(".espanso/config")));
}

QString PropsText::AllPaths(const TPathSet &p, bool subfolders, const QStringList &defSubs, const QStringList &pkgSubs)
{
    const QString na = QStringLiteral("Not assigned");
    QStringList lines;
    lines << QStringLiteral("* Matchsmith active folder:") << p.Active << QString();
    lines << (subfolders ? QStringLiteral("* Installed Espanso default folder and subfolders:")
                         : QStringLiteral("* Installed Espanso default folder:"));
    lines << p.Def;
    if (subfolders)
        lines << (defSubs.isEmpty() ? QString() : defSubs.join(CRLF));
    lines << QString();
    lines << QStringLiteral("* Installed Espanso config folder:") << p.Cfg << QString();
    lines << QStringLiteral("* Portable Espanso default folder:") << (p.PorDef.isEmpty() ? na : p.PorDef) << QString();
    lines << QStringLiteral("* Portable Espanso config folder:") << (p.PorCfg.isEmpty() ? na : p.PorCfg) << QString();
    lines << (subfolders ? QStringLiteral("* Espanso packages folder and subfolders:")
                         : QStringLiteral("* Espanso packages folder:"));
    lines << p.Pkg;
    if (subfolders)
        lines << (pkgSubs.isEmpty() ? QString() : pkgSubs.join(CRLF));
    return lines.join(CRLF);
}

bool PropsText::Subfolders(const QString &folder, QStringList &out)
{
    out.clear();
    const QDir dir(QDir::fromNativeSeparators(folder));
    if (folder.isEmpty() || !dir.exists())
        return false;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out << native(dir.filePath(name));
    return true;
}

QStringList PropsText::SortRows(const QList<int> &places)
{
    const QStringList &names = TfProps::SortNames();
    QStringList rows = names;
    QList<int> seen;
    for (int p : places)
        if (p < 0 || p > 3 || seen.contains(p))
            return names;
        else
            seen << p;
    if (places.size() != 4)
        return names;
    for (int i = 0; i < 4; ++i)
        rows[places.at(i)] = names.at(i);
    return rows;
}

QString PropsText::NextCheckText(int interval, const QDate &lastDate)
{
    if (interval == 0)
        return QStringLiteral("Date of next automatic check: not assigned");
    return QStringLiteral("Date of next automatic check: ")
           + QLocale::c().toString(lastDate.addDays(interval), QStringLiteral("ddd d MMM yyyy"));
}

// ---- the dialog ------------------------------------------------------------------------------

const QStringList &TfProps::SortNames()
{
    static const QStringList names = {QStringLiteral("Single-line matches"), QStringLiteral("Basic (standard) matches"),
                                      QStringLiteral("Multi-trigger matches"), QStringLiteral("Regex matches")};
    return names;
}

QString TfProps::PageUrl(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(fError && !fError->HelpHost().isEmpty() ? fError->HelpHost()
                                                        : DefaultHelpHost(TErrorViewerProgram::Matchsmith));
    url.setPath(path);
    return url.toString();
}

TfProps::TfProps(TfMain *main, QWidget *parent)
    : QDialog(parent ? parent : main, DialogFrame::KeptFlags(Qt::WindowStaysOnTopHint))
    , FMain(main)
    , FIni(main ? main->IniPath() : QString())
{
    setObjectName(QStringLiteral("fProps"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    // Navigation
    auto *nav = new QVBoxLayout;
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    auto navButton = [&](QToolButton *&b, const QString &name, const QString &caption, const QString &glyph) {
        b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(Glyphs::icon(glyph, Themes::currentIsDark()));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(84, 56);
        group->addButton(b);
        nav->addWidget(b);
    };
    navButton(BtnGen, QStringLiteral("BtnGen"), QStringLiteral("General"), QStringLiteral("fa-sliders"));
    navButton(BtnStyle, QStringLiteral("BtnStyle"), QStringLiteral("Style"), QStringLiteral("fa-font"));
    navButton(BtnPaths, QStringLiteral("BtnPaths"), QStringLiteral("Paths"), QStringLiteral("fa-folder-open-o"));
    navButton(BtnUpdate, QStringLiteral("BtnUpdate"), QStringLiteral("Update"), QStringLiteral("fa-refresh"));
    navButton(BtnSort, QStringLiteral("BtnSort"), QStringLiteral("Sort"), QStringLiteral("fa-sort-alpha-asc"));
    navButton(BtnCv, QStringLiteral("BtnCv"), QStringLiteral("Convert"), QStringLiteral("fa-exchange"));
    nav->addStretch(1);

    PgCtrlNav = new QStackedWidget(this);
    PgCtrlNav->setObjectName(QStringLiteral("PgCtrlNav"));
    auto page = [&](QWidget *&p, const QString &name) {
        p = new QWidget(PgCtrlNav);
        p->setObjectName(name);
        PgCtrlNav->addWidget(p);
        return new QVBoxLayout(p);
    };

    // General
    {
        QVBoxLayout *l = page(TabGen, QStringLiteral("TabGen"));
        auto *form = new QFormLayout;
        ComboLnNum = new QComboBox(TabGen);
        ComboLnNum->setObjectName(QStringLiteral("ComboLnNum"));
        form->addRow(QStringLiteral("Line numbers"), ComboLnNum);
        ChkLastSet = check(TabGen, QStringLiteral("ChkLastSet"), QStringLiteral("At startup load files open on last exit"));
        ChkRtMargin = check(TabGen, QStringLiteral("ChkRtMargin"), QStringLiteral("Show vertical marker at right margin"));
        EditRtMargin = spin(TabGen, QStringLiteral("EditRtMargin"), 18, 126);
        ComboWdWrap = new QComboBox(TabGen);
        ComboWdWrap->setObjectName(QStringLiteral("ComboWdWrap"));
        EditTabSp = spin(TabGen, QStringLiteral("EditTabSp"), 2, 8);
        EditIndentSp = spin(TabGen, QStringLiteral("EditIndentSp"), 2, 8);
        ChkHints = check(TabGen, QStringLiteral("ChkHints"), QStringLiteral("Show Espanso hints"));
        ChkLnBg = check(TabGen, QStringLiteral("ChkLnBg"), QStringLiteral("Highlight current line"));
        ChkZoom = check(TabGen, QStringLiteral("ChkZoom"), QStringLiteral("Save editor zoom level on exit"));
        ChkPath = check(TabGen, QStringLiteral("ChkPath"), QStringLiteral("Show path of current file in titlebar"));
        form->addRow(QString(), ChkLastSet);
        form->addRow(QString(), ChkRtMargin);
        form->addRow(QStringLiteral("Position of right margin"), EditRtMargin);
        form->addRow(QStringLiteral("Word wrap setting"), ComboWdWrap);
        form->addRow(QStringLiteral("Tab size in spaces"), EditTabSp);
        form->addRow(QStringLiteral("Indent size in spaces"), EditIndentSp);
        for (QCheckBox *c : {ChkHints, ChkLnBg, ChkZoom, ChkPath})
            form->addRow(QString(), c);
        l->addLayout(form);
        l->addStretch(1);
        BtnCancelGen = button(TabGen, QStringLiteral("BtnCancelGen"), QStringLiteral("&Cancel"));
        BtnSaveGen = button(TabGen, QStringLiteral("BtnSaveGen"), QStringLiteral("&Save"));
        l->addLayout(buttonRow(BtnCancelGen, BtnSaveGen));
    }
    // Style
    {
        QVBoxLayout *l = page(TabStyle, QStringLiteral("TabStyle"));
        l->addWidget(new QLabel(QStringLiteral("Editor font name"), TabStyle));
        LBFont = new QListWidget(TabStyle);
        LBFont->setObjectName(QStringLiteral("LBFont"));
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        LBFont->addItems(families);
        l->addWidget(LBFont, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Editor font size"), TabStyle));
        EditFontSize = spin(TabStyle, QStringLiteral("EditFontSize"), 6, 72);
        row->addWidget(EditFontSize);
        row->addStretch(1);
        ChkStyleDef = check(TabStyle, QStringLiteral("ChkStyleDef"), QStringLiteral("Use default style    "));
        row->addWidget(ChkStyleDef);
        l->addLayout(row);
        MemoSample = memo(TabStyle, QStringLiteral("MemoSample"), QString());
        MemoSample->setFixedHeight(64);
        l->addWidget(MemoSample);
        BtnCancelStyle = button(TabStyle, QStringLiteral("BtnCancelStyle"), QStringLiteral("&Cancel"));
        BtnSaveStyle = button(TabStyle, QStringLiteral("BtnSaveStyle"), QStringLiteral("&Save"));
        l->addLayout(buttonRow(BtnCancelStyle, BtnSaveStyle));
    }
    // Paths
    {
        QVBoxLayout *l = page(TabPaths, QStringLiteral("TabPaths"));
        GpBoxPaths = new QGroupBox(QStringLiteral(" Path settings "), TabPaths);
        GpBoxPaths->setObjectName(QStringLiteral("GpBoxPaths"));
        GpBoxPaths->setFocusPolicy(Qt::StrongFocus);
        auto *g = new QVBoxLayout(GpBoxPaths);
        auto *radios = new QButtonGroup(this);
        auto addPath = [&](QRadioButton *&r, const QString &name, const QString &label) {
            auto *lbl = new QLabel(label, GpBoxPaths);
            QFont bold = lbl->font();
            bold.setBold(true);
            lbl->setFont(bold);
            r = new QRadioButton(GpBoxPaths);
            r->setObjectName(name);
            radios->addButton(r);
            g->addWidget(lbl);
            g->addWidget(r);
            connect(r, &QRadioButton::clicked, this, &TfProps::RadPathsClick);
        };
        addPath(RadActive, QStringLiteral("RadActive"), QStringLiteral("Matchsmith active folder"));
        addPath(RadDef, QStringLiteral("RadDef"), QStringLiteral("Installed Espanso default folder"));
        addPath(RadCfg, QStringLiteral("RadCfg"), QStringLiteral("Installed Espanso config folder"));
        addPath(RadPorDef, QStringLiteral("RadPorDef"), QStringLiteral("Portable Espanso default folder"));
        addPath(RadPorCfg, QStringLiteral("RadPorCfg"), QStringLiteral("Portable Espanso config folder"));
        addPath(RadPkg, QStringLiteral("RadPkg"), QStringLiteral("Espanso packages folder"));
        l->addWidget(GpBoxPaths);
        l->addStretch(1);
        BtnCopy = new QToolButton(TabPaths);
        BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
        BtnCopy->setText(QStringLiteral("Copy"));
        BtnCopy->setPopupMode(QToolButton::InstantPopup);
        PopCopy = new QMenu(BtnCopy);
        PopCopy->setObjectName(QStringLiteral("PopCopy"));
        iCopySel = PopCopy->addAction(QStringLiteral("Copy selected path"));
        iCopySel->setObjectName(QStringLiteral("iCopySel"));
        iCopyAll = PopCopy->addAction(QStringLiteral("Copy all paths"));
        iCopyAll->setObjectName(QStringLiteral("iCopyAll"));
        iCopySub = PopCopy->addAction(QStringLiteral("Copy all paths plus subfolders"));
        iCopySub->setObjectName(QStringLiteral("iCopySub"));
        BtnCopy->setMenu(PopCopy);
        Themes::trackHoverAfterMenu(BtnCopy);
        connect(iCopySel, &QAction::triggered, this, &TfProps::iCopySelClick);
        connect(iCopyAll, &QAction::triggered, this, &TfProps::iCopyAllClick);
        connect(iCopySub, &QAction::triggered, this, &TfProps::iCopySubClick);
        UrlHlpPaths = link(TabPaths, QStringLiteral("UrlHlpPaths"), QStringLiteral("Help on folder paths"),
                           PageUrl(QStringLiteral("/usage/folder")));
        BtnClosePath = button(TabPaths, QStringLiteral("BtnClosePath"), QStringLiteral("&Close"));
        auto *row = new QHBoxLayout;
        row->addWidget(BtnCopy);
        row->addSpacing(12);
        row->addWidget(UrlHlpPaths);
        row->addStretch(1);
        row->addWidget(BtnClosePath);
        l->addLayout(row);
    }
    // Update
    {
        QVBoxLayout *l = page(TabUpdate, QStringLiteral("TabUpdate"));
        auto *man = new QGroupBox(QStringLiteral(" Manual check "), TabUpdate);
        auto *ml = new QVBoxLayout(man);
        auto *form = new QFormLayout;
        LblVerLocal = new QLabel(man);
        LblVerLocal->setObjectName(QStringLiteral("LblVerLocal"));
        LblVerWeb = new QLabel(man);
        LblVerWeb->setObjectName(QStringLiteral("LblVerWeb"));
        form->addRow(QStringLiteral("Your version:"), LblVerLocal);
        form->addRow(QStringLiteral("Latest version:"), LblVerWeb);
        ml->addLayout(form);
        PnlInfo = new QLabel(man);
        PnlInfo->setObjectName(QStringLiteral("PnlInfo"));
        PnlInfo->setAlignment(Qt::AlignCenter);
        PnlInfo->setWordWrap(true);
        PnlInfo->setMinimumHeight(56);
        PnlInfo->setAutoFillBackground(true);
        // Framed as a panel, in every theme: the paper alone would not set it off in a light one.
        PnlInfo->setFrameShape(QFrame::StyledPanel);
        // The panel's paper is the theme's text paper: white in a light theme, dark in a dark one.
        PnlInfo->setStyleSheet(QStringLiteral("QLabel#PnlInfo { background: palette(base); color: palette(text); }"));
        ml->addWidget(PnlInfo);
        BtnUpdateMan = new QToolButton(man);
        BtnUpdateMan->setObjectName(QStringLiteral("BtnUpdateMan"));
        BtnUpdateMan->setText(QStringLiteral("Check now"));
        UrlDwnLbl = link(man, QStringLiteral("UrlDwnLbl"), QStringLiteral("Matchsmith download"), QString());
        UrlChgLbl = link(man, QStringLiteral("UrlChgLbl"), QStringLiteral("Matchsmith changelog"), QString());
        auto *row = new QHBoxLayout;
        row->addWidget(BtnUpdateMan);
        row->addStretch(1);
        row->addWidget(UrlDwnLbl);
        row->addSpacing(12);
        row->addWidget(UrlChgLbl);
        ml->addLayout(row);
        l->addWidget(man);
        auto *aut = new QGroupBox(QStringLiteral(" Automatic checks "), TabUpdate);
        auto *al = new QVBoxLayout(aut);
        al->addWidget(new QLabel(QStringLiteral("Select preferred frequency of automatic update checks:"), aut));
        auto *rg = new QButtonGroup(this);
        auto radio = [&](QRadioButton *&r, const QString &name, const QString &caption) {
            r = new QRadioButton(caption, aut);
            r->setObjectName(name);
            rg->addButton(r);
            al->addWidget(r);
            connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
                if (on)
                    RadUpValueChanged(r);
            });
        };
        radio(RadUp00, QStringLiteral("RadUp00"), QStringLiteral("Never"));
        radio(RadUp03, QStringLiteral("RadUp03"), QStringLiteral("Every 3 days"));
        radio(RadUp07, QStringLiteral("RadUp07"), QStringLiteral("Every 7 days"));
        radio(RadUp28, QStringLiteral("RadUp28"), QStringLiteral("Every 28 days"));
        LblChkDat = new QLabel(QStringLiteral("Date of next automatic check:"), aut);
        LblChkDat->setObjectName(QStringLiteral("LblChkDat"));
        al->addWidget(LblChkDat);
        l->addWidget(aut);
        l->addStretch(1);
        BtnCloseUp = button(TabUpdate, QStringLiteral("BtnCloseUp"), QStringLiteral("&Close"));
        l->addLayout(buttonRow(BtnCloseUp));

        UpMan = new WebUpdate(this);
        UpMan->setObjectName(QStringLiteral("UpMan"));
        UpMan->setProductVersion(QStringLiteral("1.0"));
        connect(BtnUpdateMan, &QToolButton::clicked, this, &TfProps::BtnUpdateManClick);
        // A version is shown only as the outcome of the check that read it: while a new check
        // runs, and after one failed, no earlier version stands there.
        connect(UpMan, &WebUpdate::beforeGetInfo, this, [this] {
            LblVerWeb->setText(QStringLiteral("?.?.?.?"));
            PnlInfo->setText(QStringLiteral("Checking for update..."));
        });
        connect(UpMan, &WebUpdate::afterGetInfo, this, [this](const QString &v) { LblVerWeb->setText(v); });
        connect(UpMan, &WebUpdate::noUpdateFound, this, [this](const QString &actual, const QString &web) {
            // Versions are compared number by number.
            PnlInfo->setText(WebUpdate::compareVersions(actual, web) > 0
                                 ? QStringLiteral("There is no update available\r\nYou are ahead of the current version!")
                                 : QStringLiteral("There is no update available\r\nYou have the current version"));
            BtnUpdateMan->setEnabled(false);
        });
        connect(UpMan, &WebUpdate::updateAvailable, this, [this](const QString &actual, const QString &newer) {
            PnlInfo->setText(QStringLiteral("You are using Matchsmith version ") + actual + CRLF
                             + QStringLiteral("Newer version ") + newer + QStringLiteral(" is available online ")
                             + CRLF + QStringLiteral("Click the link below to obtain the update"));
            BtnUpdateMan->setEnabled(false);
        });
        connect(UpMan, &WebUpdate::downloadError, this, [this](const QString &reason) {
            // The reason names what failed: no connection, host not found, the
            // certificate, the HTTP status, a refused redirect, a page without a version.
            PnlInfo->setText(QStringLiteral("The update check did not complete \r\n") + reason);
            BtnUpdateMan->setEnabled(true);
        });
    }
    // Sort
    {
        QVBoxLayout *l = page(TabSort, QStringLiteral("TabSort"));
        GpBoxSort = new QGroupBox(QStringLiteral(" Match sort settings "), TabSort);
        GpBoxSort->setObjectName(QStringLiteral("GpBoxSort"));
        GpBoxSort->setFocusPolicy(Qt::StrongFocus);
        auto *g = new QVBoxLayout(GpBoxSort);
        ChkSortAll = check(GpBoxSort, QStringLiteral("ChkSortAll"), QStringLiteral("Sort all matches together - ignore match types"));
        g->addWidget(ChkSortAll);
        MemoSortYml = memo(GpBoxSort, QStringLiteral("MemoSortYml"),
                           QStringList{QStringLiteral("* Sorting of matches is performed"),
                                       QStringLiteral("on an alphanumeric basis."),
                                       QStringLiteral("* Tick the checkbox above to group "),
                                       QStringLiteral("all matches together before sorting. "),
                                       QStringLiteral("* Untick to group matches by match"),
                                       QStringLiteral("type and then sort within each type."),
                                       QStringLiteral("* Use the Up and Down buttons to set"),
                                       QStringLiteral("the preferred order of match types.")}
                               .join(QLatin1Char('\n')));
        g->addWidget(MemoSortYml);
        auto *row = new QHBoxLayout;
        ListBoxYml = new QListWidget(GpBoxSort);
        ListBoxYml->setObjectName(QStringLiteral("ListBoxYml"));
        ListBoxYml->setFixedHeight(ListBoxYml->fontMetrics().height() * 4 + 16);
        row->addWidget(ListBoxYml, 1);
        auto *ud = new QVBoxLayout;
        BtnUp = button(GpBoxSort, QStringLiteral("BtnUp"), QStringLiteral("&Up"));
        BtnDwn = button(GpBoxSort, QStringLiteral("BtnDwn"), QStringLiteral("&Down"));
        ud->addWidget(BtnUp);
        ud->addWidget(BtnDwn);
        ud->addStretch(1);
        row->addLayout(ud);
        g->addLayout(row);
        l->addWidget(GpBoxSort);
        l->addStretch(1);
        URLHlpYml = link(TabSort, QStringLiteral("URLHlpYml"), QStringLiteral("Help on sort and indent"),
                         PageUrl(QStringLiteral("/usage/yaml/")));
        BtnCancelYaml = button(TabSort, QStringLiteral("BtnCancelYaml"), QStringLiteral("&Cancel"));
        BtnSaveYaml = button(TabSort, QStringLiteral("BtnSaveYaml"), QStringLiteral("&Save"));
        l->addLayout(buttonRow(BtnCancelYaml, BtnSaveYaml, URLHlpYml));
        connect(ChkSortAll, &QCheckBox::toggled, this, &TfProps::ChkSortAllClick);
        connect(ListBoxYml, &QListWidget::currentRowChanged, this, &TfProps::RefreshUpDown);
        connect(BtnUp, &QPushButton::clicked, this, &TfProps::BtnUpClick);
        connect(BtnDwn, &QPushButton::clicked, this, &TfProps::BtnDwnClick);
    }
    // Convert
    {
        QVBoxLayout *l = page(TabCv, QStringLiteral("TabCv"));
        GpBoxCv = new QGroupBox(QStringLiteral(" Convert settings "), TabCv);
        GpBoxCv->setObjectName(QStringLiteral("GpBoxCv"));
        GpBoxCv->setFocusPolicy(Qt::StrongFocus);
        auto *g = new QVBoxLayout(GpBoxCv);
        MemoCv = memo(GpBoxCv, QStringLiteral("MemoCv"),
                      QStringLiteral("After conversion there will be a trigger and replacement text for each match. "
                                     "A label will also be created if found in the source.\n\n"
                                     "Settings below will be applied to the match file. The file will be shown in a "
                                     "new editor tab, where it can be reviewed before saving."));
        g->addWidget(MemoCv);
        ChkCvSort = check(GpBoxCv, QStringLiteral("ChkCvSort"), QStringLiteral("Apply alphanumeric sort to matches"));
        ChkCvWd = check(GpBoxCv, QStringLiteral("ChkCvWd"), QStringLiteral("Set all matches to word triggers"));
        ChkCvCase = check(GpBoxCv, QStringLiteral("ChkCvCase"), QStringLiteral("Apply case propagation to all matches"));
        ChkCvDup = check(GpBoxCv, QStringLiteral("ChkCvDup"), QStringLiteral("Remove duplicate matches"));
        ChkCvLn = check(GpBoxCv, QStringLiteral("ChkCvLn"), QStringLiteral("Separate matches by an empty line"));
        for (QCheckBox *c : {ChkCvSort, ChkCvWd, ChkCvCase, ChkCvDup, ChkCvLn})
            g->addWidget(c);
        l->addWidget(GpBoxCv);
        l->addStretch(1);
        URLHlpCv = link(TabCv, QStringLiteral("URLHlpCv"), QStringLiteral("Help on convert"),
                        PageUrl(QStringLiteral("/usage/convert/")));
        BtnCancelCv = button(TabCv, QStringLiteral("BtnCancelCv"), QStringLiteral("&Cancel"));
        BtnSaveCv = button(TabCv, QStringLiteral("BtnSaveCv"), QStringLiteral("&Save"));
        l->addLayout(buttonRow(BtnCancelCv, BtnSaveCv, URLHlpCv));
    }

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(nav);
    layout->addWidget(PgCtrlNav, 1);
    resize(620, 560);

    connect(BtnGen, &QToolButton::clicked, this, [this] { ShowPage(BtnGen, TabGen); });
    connect(BtnStyle, &QToolButton::clicked, this, [this] { ShowPage(BtnStyle, TabStyle); });
    connect(BtnPaths, &QToolButton::clicked, this, [this] {
        ShowPage(BtnPaths, TabPaths);
        GpBoxPaths->setFocus();
    });
    connect(BtnUpdate, &QToolButton::clicked, this, [this] { ShowPage(BtnUpdate, TabUpdate); });
    connect(BtnSort, &QToolButton::clicked, this, [this] {
        ShowPage(BtnSort, TabSort);
        GpBoxSort->setFocus();
    });
    connect(BtnCv, &QToolButton::clicked, this, [this] { ShowPage(BtnCv, TabCv); });

    // The links: each opens its page; three of them then close the dialog.
    for (QLabel *l : {UrlHlpPaths, UrlDwnLbl, UrlChgLbl, URLHlpYml, URLHlpCv}) {
        connect(l, &QLabel::linkActivated, this, [this, l] {
            DesktopOpen::openUrl(QUrl(l->property("url").toString()));
            if (l == UrlHlpPaths || l == UrlDwnLbl || l == UrlChgLbl)
                reject();
        });
    }

    // General page handlers: each writes its key at once.
    connect(ComboLnNum, &QComboBox::currentIndexChanged, this, &TfProps::ComboLnNumChange);
    connect(ComboWdWrap, &QComboBox::currentIndexChanged, this, &TfProps::ComboWdWrapChange);
    auto boolKey = [this](QCheckBox *c, const QString &key) {
        connect(c, &QCheckBox::toggled, this, [this, key](bool on) {
            WriteKey([key, on](IniFile &ini) { ini.writeBool(CP, key, on); });
        });
    };
    boolKey(ChkLastSet, QStringLiteral("LoadLastSet"));
    boolKey(ChkRtMargin, QStringLiteral("ShowRtMargin"));
    boolKey(ChkHints, QStringLiteral("ShowHints"));
    boolKey(ChkLnBg, QStringLiteral("HighlightLine"));
    boolKey(ChkZoom, QStringLiteral("SaveZoom"));
    boolKey(ChkPath, QStringLiteral("ShowPath"));
    connect(EditRtMargin, &QSpinBox::valueChanged, this, [this](int v) {
        WriteKey([v](IniFile &ini) { ini.writeInteger(CP, QStringLiteral("RtMarginPos"), v); });
    });
    connect(EditTabSp, &QSpinBox::valueChanged, this, [this](int v) {
        WriteKey([v](IniFile &ini) { ini.writeString(CP, QStringLiteral("TabSize"), QString::number(v)); });
    });
    connect(EditIndentSp, &QSpinBox::valueChanged, this, [this](int v) {
        WriteKey([v](IniFile &ini) { ini.writeInteger(CP, QStringLiteral("IndentSize"), v); });
    });
    connect(LBFont, &QListWidget::currentRowChanged, this, &TfProps::LBFontClick);
    // A click on the family shown for a missing stored font picks it too.
    connect(LBFont, &QListWidget::itemClicked, this, &TfProps::LBFontClick);
    connect(EditFontSize, &QSpinBox::valueChanged, this, &TfProps::EditFontSizeChange);
    connect(ChkStyleDef, &QCheckBox::clicked, this, &TfProps::ChkStyleDefClick);

    for (QPushButton *b : {BtnSaveGen, BtnSaveStyle, BtnSaveYaml, BtnSaveCv})
        connect(b, &QPushButton::clicked, this, &TfProps::BtnSavePropsClick);
    for (QPushButton *b : {BtnCancelGen, BtnCancelStyle, BtnClosePath, BtnCloseUp, BtnCancelYaml, BtnCancelCv})
        connect(b, &QPushButton::clicked, this, &TfProps::BtnCancelPropsClick);
}

TfProps::~TfProps() = default;

void TfProps::WriteKey(const std::function<void(IniFile &)> &change)
{
    IniFile ini(FIni);
    change(ini);
    UpdateSettingsFile(ini, QStringLiteral("Matchsmith"));
}

void TfProps::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfProps::ShowPage(QToolButton *button, QWidget *page)
{
    button->setChecked(true);
    PgCtrlNav->setCurrentWidget(page);
    if (page == TabUpdate)
        TabUpdateShow();
    else if (page == TabSort)
        TabSortShow();
    else if (page == TabCv)
        GpBoxCv->setFocus();
}

QString TfProps::SampleText() const
{
    // The family the sample is drawn in: a stored font this machine lacks ("Consolas") is shown
    // as the one that stands in for it.
    return QStringLiteral("Sample - ") + Glyphs::mapFontName(SampleFontName) + QLatin1Char(' ')
           + QString::number(SampleFontSize) + QStringLiteral(" point size");
}

void TfProps::SetSample(const QString &name, int size)
{
    SampleFontName = name;
    SampleFontSize = size;
    MemoSample->setFont(Glyphs::font(name, size));
    MemoSample->setPlainText(SampleText());
}

void TfProps::SelectFontItem(const QString &name)
{
    QList<QListWidgetItem *> found = LBFont->findItems(name, Qt::MatchFixedString);
    if (found.isEmpty())
        found = LBFont->findItems(Glyphs::mapFontName(name), Qt::MatchFixedString);
    if (found.isEmpty()) {
        LBFont->setCurrentRow(-1);
    } else {
        LBFont->setCurrentItem(found.first());
        LBFont->scrollToItem(found.first());
    }
}

bool TfProps::SampleIsDefault() const
{
    return SampleFontName == QLatin1String("Consolas") && SampleFontSize == 11;
}

void TfProps::FormShow()
{
    setWindowIcon(Glyphs::ILExtra()->icon(3));
    setWindowTitle(QStringLiteral("Settings"));
    // Everything is filled with the handlers silent: opening writes nothing.
    const QList<QObject *> quiet = {ComboLnNum, ComboWdWrap, ChkLastSet, ChkRtMargin, EditRtMargin, EditTabSp,
                                    EditIndentSp, ChkHints, ChkLnBg, ChkZoom, ChkPath, LBFont, EditFontSize,
                                    ChkStyleDef, RadUp00, RadUp03, RadUp07, RadUp28, ChkSortAll, ListBoxYml};
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject *o : quiet)
        blockers.push_back(std::make_unique<QSignalBlocker>(o));

    // 1.
    ListBoxYml->clear();
    ListBoxYml->addItems(SortNames());
    ComboLnNum->clear();
    ComboLnNum->addItems({QStringLiteral("Do not show line numbers"), QStringLiteral("Show number of every line"),
                          QStringLiteral("Show number every 5 lines")});
    ComboWdWrap->clear();
    ComboWdWrap->addItems({QStringLiteral("Do not wrap lines"), QStringLiteral("Wrap at right margin"),
                           QStringLiteral("Wrap at window edge")});

    // 2.
    IniFile ini(FIni);
    ComboLnNum->setCurrentIndex(!ini.readBool(CP, QStringLiteral("ShowLineNum"), true)
                                    ? 0
                                    : ini.readBool(CP, QStringLiteral("LineNumEvery"), true) ? 1 : 2);
    ChkLastSet->setChecked(ini.readBool(CP, QStringLiteral("LoadLastSet"), false));
    ChkRtMargin->setChecked(ini.readBool(CP, QStringLiteral("ShowRtMargin"), true));
    EditRtMargin->setValue(ini.readInteger(CP, QStringLiteral("RtMarginPos"), 80));
    int wrap = 2;
    if (FMain && FMain->iWrapNo->isChecked())
        wrap = 0;
    else if (FMain && FMain->iWrapRt->isChecked())
        wrap = 1;
    ComboWdWrap->setCurrentIndex(wrap);
    bool ok = false;
    const int tab = ini.readString(CP, QStringLiteral("TabSize"), QStringLiteral("4")).trimmed().toInt(&ok);
    EditTabSp->setValue(ok ? tab : 4);
    EditIndentSp->setValue(ini.readInteger(CP, QStringLiteral("IndentSize"), 2));
    ChkLnBg->setChecked(ini.readBool(CP, QStringLiteral("HighlightLine"), true));
    ChkHints->setChecked(ini.readBool(CP, QStringLiteral("ShowHints"), true));
    ChkZoom->setChecked(ini.readBool(CP, QStringLiteral("SaveZoom"), false));
    ChkPath->setChecked(ini.readBool(CP, QStringLiteral("ShowPath"), true));
    const QString sizeText = ini.readString(CP, QStringLiteral("EditorFontSize"), QStringLiteral("11"));
    const int size = sizeText.trimmed().toInt(&ok);
    EditFontSize->setValue(ok ? size : 11);
    SampleFontName = ini.readString(CP, QStringLiteral("EditorFontName"), QStringLiteral("Consolas"));
    SampleFontSize = ok ? size : 11;
    switch (ini.readInteger(QStringLiteral("Update"), QStringLiteral("CheckInterval"), 0)) {
    case 0:
        RadUp00->setChecked(true);
        break;
    case 3:
        RadUp03->setChecked(true);
        break;
    case 7:
        RadUp07->setChecked(true);
        break;
    case 28:
        RadUp28->setChecked(true);
        break;
    default:
        break;
    }
    const QStringList rows = PropsText::SortRows({ini.readInteger(QStringLiteral("Yaml"), QStringLiteral("SortSingle"), 0),
                                                  ini.readInteger(QStringLiteral("Yaml"), QStringLiteral("SortBasic"), 1),
                                                  ini.readInteger(QStringLiteral("Yaml"), QStringLiteral("SortMulti"), 2),
                                                  ini.readInteger(QStringLiteral("Yaml"), QStringLiteral("SortRegex"), 3)});
    for (int i = 0; i < 4; ++i)
        ListBoxYml->item(i)->setText(rows.at(i));
    ChkSortAll->setChecked(!ini.readBool(QStringLiteral("Yaml"), QStringLiteral("SortTypes"), false));
    ChkSortAllClick();
    ChkCvSort->setChecked(ini.readBool(QStringLiteral("Convert"), QStringLiteral("Sort"), true));
    ChkCvWd->setChecked(ini.readBool(QStringLiteral("Convert"), QStringLiteral("Word"), false));
    ChkCvCase->setChecked(ini.readBool(QStringLiteral("Convert"), QStringLiteral("Case"), false));
    ChkCvDup->setChecked(ini.readBool(QStringLiteral("Convert"), QStringLiteral("DeDup"), true));
    ChkCvLn->setChecked(ini.readBool(QStringLiteral("Convert"), QStringLiteral("LnSep"), false));

    // 3. and 4.
    SetSample(SampleFontName, SampleFontSize);
    {
        // Showing the font selects the family in use, and writes nothing: the stored name stays
        // until the user picks a font.
        QSignalBlocker block(LBFont);
        SelectFontItem(SampleFontName);
    }
    ChkStyleDef->setChecked(SampleIsDefault());

    // 5. paths
    const QString appData = GetShellFolderPath(CSIDL_APPDATA);
    const QString pkg = FMain ? FMain->emDirMnu.Directory : QString();
    // The radios show the folders' names as written (a "&" is no shortcut mark).
    RadActive->setText(WidgetText::Literal(native(FMain ? FMain->ActiveFlr : QString())));
    RadDef->setText(WidgetText::Literal(native(appData + QStringLiteral("/espanso/match"))));
    RadCfg->setText(WidgetText::Literal(native(appData + QStringLiteral("/espanso/config"))));
    RadPkg->setText(pkg.isEmpty() ? QStringLiteral("Packages folder not assigned") : WidgetText::Literal(native(pkg)));
    RadPkg->setEnabled(!pkg.isEmpty());
    QString porDef, porCfg;
    if (FMain && FMain->emDirMnu.Tag == 1 && !pkg.isEmpty()) {
        PropsText::PortableFromPackages(pkg, porDef, porCfg);
    } else {
        const qint64 pid = FindProcessId(QStringLiteral("espanso"));
        if (pid > 0)
            PropsText::PortableFromExecutable(GetProcessImagePath(pid), porDef, porCfg);
    }
    RadPorDef->setText(porDef.isEmpty() ? NotAssignedDef : WidgetText::Literal(porDef));
    RadPorCfg->setText(porCfg.isEmpty() ? NotAssignedCfg : WidgetText::Literal(porCfg));
    RadPorDef->setEnabled(!porDef.isEmpty());
    RadPorCfg->setEnabled(!porCfg.isEmpty());
    iCopySel->setEnabled(false);
    blockers.clear();

    // 6. the page
    if (TabPathsTag == 1) {
        ShowPage(BtnPaths, TabPaths);
        GpBoxPaths->setFocus();
    } else if (TabUpdateTag == 1) {
        ShowPage(BtnUpdate, TabUpdate);
    } else if (TabSortTag == 1) {
        ShowPage(BtnSort, TabSort);
    } else if (TabCvTag == 1) {
        ShowPage(BtnCv, TabCv);
        GpBoxCv->setFocus();
    } else {
        ShowPage(BtnGen, TabGen);
    }
}

// ---- General and Style ----------------------------------------------------------------------

void TfProps::ComboLnNumChange()
{
    const int i = ComboLnNum->currentIndex();
    WriteKey([i](IniFile &ini) {
        ini.writeBool(CP, QStringLiteral("ShowLineNum"), i != 0);
        if (i == 1)
            ini.writeBool(CP, QStringLiteral("LineNumEvery"), true);
        else if (i == 2)
            ini.writeBool(CP, QStringLiteral("LineNumEvery"), false);
    });
}

void TfProps::ComboWdWrapChange()
{
    const int i = ComboWdWrap->currentIndex();
    WriteKey([i](IniFile &ini) {
        ini.writeBool(CP, QStringLiteral("WordWrapLines"), i != 0);
        ini.writeBool(CP, QStringLiteral("WrapToWindow"), i == 2);
    });
}

void TfProps::LBFontClick()
{
    QListWidgetItem *item = LBFont->currentItem();
    if (!item)
        return;
    SetSample(item->text(), EditFontSize->value());
    WriteKey([this](IniFile &ini) {
        ini.writeString(CP, QStringLiteral("EditorFontName"), SampleFontName);
        ini.writeString(CP, QStringLiteral("EditorFontSize"), QString::number(EditFontSize->value()));
    });
    QSignalBlocker block(ChkStyleDef);
    ChkStyleDef->setChecked(SampleIsDefault());
}

void TfProps::EditFontSizeChange()
{
    SetSample(SampleFontName, EditFontSize->value());
    WriteKey([this](IniFile &ini) { ini.writeString(CP, QStringLiteral("EditorFontSize"), QString::number(SampleFontSize)); });
    // The tick follows the font and size alone.
    QSignalBlocker block(ChkStyleDef);
    ChkStyleDef->setChecked(SampleIsDefault());
}

void TfProps::ChkStyleDefClick()
{
    if (SampleIsDefault()) {
        QSignalBlocker block(ChkStyleDef);
        ChkStyleDef->setChecked(true); // the default style cannot be unticked
        return;
    }
    if (!ChkStyleDef->isChecked())
        return;
    {
        QSignalBlocker b1(EditFontSize);
        QSignalBlocker b2(LBFont);
        EditFontSize->setValue(11);
        SelectFontItem(QStringLiteral("Consolas"));
    }
    SetSample(QStringLiteral("Consolas"), 11);
    WriteKey([](IniFile &ini) {
        ini.writeString(CP, QStringLiteral("EditorFontName"), QStringLiteral("Consolas"));
        ini.writeString(CP, QStringLiteral("EditorFontSize"), QStringLiteral("11"));
    });
}

// ---- Paths ----------------------------------------------------------------------------------

void TfProps::RadPathsClick()
{
    bool any = false;
    for (QRadioButton *r : {RadActive, RadDef, RadCfg, RadPorDef, RadPorCfg, RadPkg})
        any = any || r->isChecked();
    iCopySel->setEnabled(any);
}

TPathSet TfProps::ShownPaths() const
{
    TPathSet p;
    p.Active = WidgetText::Name(RadActive->text());
    p.Def = WidgetText::Name(RadDef->text());
    p.Cfg = WidgetText::Name(RadCfg->text());
    p.PorDef = RadPorDef->isEnabled() ? WidgetText::Name(RadPorDef->text()) : QString();
    p.PorCfg = RadPorCfg->isEnabled() ? WidgetText::Name(RadPorCfg->text()) : QString();
    p.Pkg = RadPkg->isEnabled() ? WidgetText::Name(RadPkg->text()) : QStringLiteral("Not assigned");
    return p;
}

void TfProps::Copied(const QString &text, const QString &what)
{
    QApplication::clipboard()->setText(text);
    Dialogs::messageBox(QStringLiteral("Clipboard updated"), what, Dialogs::Kind::Information, Dialogs::Buttons::OK);
}

void TfProps::iCopySelClick()
{
    // The path the checked radio shows.
    for (QRadioButton *r : {RadActive, RadDef, RadCfg, RadPorDef, RadPorCfg, RadPkg})
        if (r->isChecked() && r->isEnabled()) {
            Copied(WidgetText::Name(r->text()), QStringLiteral("Folder path copied to clipboard"));
            return;
        }
}

void TfProps::iCopyAllClick()
{
    Copied(PropsText::AllPaths(ShownPaths(), false), QStringLiteral("Folder paths copied to clipboard"));
}

void TfProps::iCopySubClick()
{
    const TPathSet p = ShownPaths();
    QStringList defSubs, pkgSubs;
    const QString pkg = RadPkg->isEnabled() ? p.Pkg : QString();
    for (const auto &[folder, subs] : {std::pair<QString, QStringList *>{p.Def, &defSubs}, {pkg, &pkgSubs}}) {
        if (!PropsText::Subfolders(folder, *subs)) {
            Dialogs::messageBox(QStringLiteral("Matchsmith"),
                                QStringLiteral("The folder does not exist: ") + (folder.isEmpty() ? QStringLiteral("(none)") : folder),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
            return;
        }
    }
    Copied(PropsText::AllPaths(p, true, defSubs, pkgSubs), QStringLiteral("Folder and subfolder paths copied to clipboard"));
}

// ---- Update ---------------------------------------------------------------------------------

void TfProps::TabUpdateShow()
{
    LblVerLocal->setText(FMain ? FMain->ProductVersion() : QString());
    // A check that still waits for its host keeps its "Checking" text.
    if (!UpMan->isRunning()) {
        LblVerWeb->setText(QStringLiteral("?.?.?.?"));
        PnlInfo->setText(QStringLiteral("Click the button below to check now for an updated version"));
    }
    const QDate last = Ini::readDate(FIni, QStringLiteral("Update"), QStringLiteral("LastDate"), Clock::today());
    if (RadUp00->isChecked())
        LblChkDat->setText(PropsText::NextCheckText(0, last));
    else if (RadUp03->isChecked())
        LblChkDat->setText(PropsText::NextCheckText(3, last));
    else if (RadUp07->isChecked())
        LblChkDat->setText(PropsText::NextCheckText(7, last));
    else if (RadUp28->isChecked())
        LblChkDat->setText(PropsText::NextCheckText(28, last));
    const QString dl = PageUrl(QStringLiteral("/setup/download/"));
    const QString cl = PageUrl(QStringLiteral("/setup/changelog/"));
    UrlDwnLbl->setProperty("url", dl);
    UrlDwnLbl->setText(QStringLiteral("<a href=\"%1\">Matchsmith download</a>").arg(dl));
    UrlChgLbl->setProperty("url", cl);
    UrlChgLbl->setText(QStringLiteral("<a href=\"%1\">Matchsmith changelog</a>").arg(cl));
}

void TfProps::RadUpValueChanged(QRadioButton *radio)
{
    const int interval = radio == RadUp03 ? 3 : radio == RadUp07 ? 7 : radio == RadUp28 ? 28 : 0;
    const QDate today = Clock::today();
    WriteKey([interval, today](IniFile &ini) {
        if (interval == 0) {
            ini.eraseSection(QStringLiteral("Update"));
        } else {
            ini.writeInteger(QStringLiteral("Update"), QStringLiteral("CheckInterval"), interval);
            ini.writeDate(QStringLiteral("Update"), QStringLiteral("LastDate"), today);
        }
    });
    LblChkDat->setText(PropsText::NextCheckText(interval, today));
}

void TfProps::BtnUpdateManClick()
{
    UpMan->setHost(FMain ? FMain->UpdateHost() : QString());
    UpMan->setProductVersion(FMain ? FMain->ProductVersion() : QString());
    BtnUpdateMan->setEnabled(false); // one check at a time
    // The check runs beside the dialog's own events: a host that answers
    // slowly or never must not freeze the window (it can be closed meanwhile).
    UpMan->start();
}

// ---- Sort -----------------------------------------------------------------------------------

void TfProps::TabSortShow()
{
    ListBoxYml->setCurrentRow(0);
    RefreshUpDown();
    ChkSortAllClick();
}

void TfProps::ChkSortAllClick()
{
    const bool on = !ChkSortAll->isChecked();
    ListBoxYml->setEnabled(on);
    BtnUp->setEnabled(on);
    BtnDwn->setEnabled(on);
    if (on)
        RefreshUpDown();
}

void TfProps::RefreshUpDown()
{
    if (ChkSortAll->isChecked())
        return;
    const int row = ListBoxYml->currentRow();
    BtnUp->setEnabled(row > 0);
    BtnDwn->setEnabled(row >= 0 && row < ListBoxYml->count() - 1);
}

void TfProps::BtnUpClick()
{
    ListMoves::MoveCurrent(ListBoxYml, -1);
    RefreshUpDown();
}

void TfProps::BtnDwnClick()
{
    ListMoves::MoveCurrent(ListBoxYml, 1);
    RefreshUpDown();
}

// ---- Save and Cancel ------------------------------------------------------------------------

void TfProps::BtnSavePropsClick()
{
    if (FMain) {
        const int ln = ComboLnNum->currentIndex();
        const int wrap = ComboWdWrap->currentIndex();
        const SyntaxMemo::Wrap w = wrap == 0 ? SyntaxMemo::Wrap::None
                                   : wrap == 1 ? SyntaxMemo::Wrap::RightMargin
                                               : SyntaxMemo::Wrap::Window;
        for (int i = 0; i < FMain->FrameCount(); ++i) {
            SyntaxMemo *m = FMain->Frames(i)->Memo1;
            // Line numbers keep the theme's colours and their automatic width.
            m->setShowLineNumbers(ln != 0);
            if (ln != 0)
                m->setLineNumbersEvery(ln == 1);
            m->setRightMargin(ChkRtMargin->isChecked(), EditRtMargin->value());
            FMain->Frames(i)->ApplyWrap(w);
            m->setTabList(QString::number(EditTabSp->value()));
            m->setIndentSize(EditIndentSp->value());
            m->setEditorFont(SampleFontName, EditFontSize->value());
            m->setHintsEnabled(ChkHints->isChecked());
            m->setHighlightCurrentLine(ChkLnBg->isChecked());
        }
        if (FMain->FrameCount() > 0)
            FMain->UpdateCaption();
        (wrap == 0 ? FMain->iWrapNo : wrap == 1 ? FMain->iWrapRt : FMain->iWrapWin)->setChecked(true);
    }
    WriteKey([this](IniFile &ini) {
        const QString y = QStringLiteral("Yaml");
        const QStringList keys = {QStringLiteral("SortSingle"), QStringLiteral("SortBasic"), QStringLiteral("SortMulti"),
                                  QStringLiteral("SortRegex")};
        for (int k = 0; k < 4; ++k)
            for (int row = 0; row < ListBoxYml->count(); ++row)
                if (ListBoxYml->item(row)->text() == SortNames().at(k))
                    ini.writeInteger(y, keys.at(k), row);
        ini.writeBool(y, QStringLiteral("SortTypes"), !ChkSortAll->isChecked());
        const QString c = QStringLiteral("Convert");
        ini.writeBool(c, QStringLiteral("Sort"), ChkCvSort->isChecked());
        ini.writeBool(c, QStringLiteral("Word"), ChkCvWd->isChecked());
        ini.writeBool(c, QStringLiteral("Case"), ChkCvCase->isChecked());
        ini.writeBool(c, QStringLiteral("DeDup"), ChkCvDup->isChecked());
        ini.writeBool(c, QStringLiteral("LnSep"), ChkCvLn->isChecked());
    });
    if (FMain && FMain->AFrame()) {
        SyntaxMemo *m = FMain->AFrame()->Memo1;
        m->viewport()->update();
        QMetaObject::invokeMethod(m, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    accept();
}

void TfProps::BtnCancelPropsClick()
{
    reject();
}

void TfProps::done(int result)
{
    if (UpMan)
        UpMan->cancel();
    QDialog::done(result);
}
