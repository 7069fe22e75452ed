#include "fAbt.h"
#include "DialogFrame.h"

#include "DM.h"
#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "fError.h"
#include "fMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The texts are compiled into this library: register them before the first read.
static void initLicenseResource()
{
    Q_INIT_RESOURCE(licenses);
}

namespace {

struct TUsesEntry
{
    const char *name;
    const char *source;
    const char *licence;
    const char *text; // the resource with its licence text
};

// The libraries and fonts this build is made of.
const TUsesEntry Uses[] = {
    {"Qt 6", "https://www.qt.io/", "GNU Lesser General Public License 3.0 per https://www.gnu.org/licenses/lgpl-3.0.html",
     "Qt.txt"},
    {"QScintilla", "https://www.riverbankcomputing.com/software/qscintilla/",
     "GNU General Public License 3.0 per https://www.gnu.org/licenses/gpl-3.0.html", "QScintilla.txt"},
    {"libyaml", "https://github.com/yaml/libyaml", "MIT License per https://opensource.org/licenses/MIT", "libyaml.txt"},
    {"SimpleIni", "https://github.com/brofield/simpleini", "MIT License per https://opensource.org/licenses/MIT",
     "SimpleIni.txt"},
    {"ICU (International Components for Unicode)", "https://icu.unicode.org/",
     "Unicode License per https://www.unicode.org/license.txt", "ICU.txt"},
    {"JSON for Modern C++ (nlohmann-json)", "https://github.com/nlohmann/json",
     "MIT License per https://opensource.org/licenses/MIT", "nlohmann-json.txt"},
    {"libcsv", "https://sourceforge.net/projects/libcsv/",
     "GNU Lesser General Public License 2.1 or later per https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html",
     "libcsv.txt"},
    {"libzip", "https://libzip.org/", "BSD 3-Clause License per https://libzip.org/license/", "libzip.txt"},
    {"zlib", "https://zlib.net/", "zlib License per https://zlib.net/zlib_license.html", "zlib.txt"},
    {"libelf (elfutils)", "https://sourceware.org/elfutils/",
     "GNU Lesser General Public License 3.0 or later, or GNU General Public License 2.0 or later, per "
     "https://sourceware.org/elfutils/",
     "libelf.txt"},
    {"Font Awesome 4.7 (icon font)", "https://fontawesome.com/v4/",
     "SIL Open Font License 1.1 per https://openfontlicense.org/", "FontAwesome.txt"},
    {"DejaVu Sans Mono (font)", "https://dejavu-fonts.github.io/",
     "Bitstream Vera Fonts License with DejaVu changes in the public domain per "
     "https://dejavu-fonts.github.io/License.html",
     "DejaVu.txt"},
};

// The full licence texts the entries above refer to.
const char *const FullTexts[] = {"GPL-3.txt", "LGPL-3.txt", "LGPL-2.1.txt", "GPL-2.txt"};

QString resourceText(const QString &name)
{
    static const bool registered = [] {
        initLicenseResource();
        return true;
    }();
    Q_UNUSED(registered);
    QFile f(QStringLiteral(":/licenses/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

QPushButton *okButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("&OK"), parent);
    b->setObjectName(name);
    b->setDefault(true);
    return b;
}

} // namespace

QString TfAbt::UsesText()
{
    QStringList lines;
    lines << QStringLiteral("Acknowledgement is given for use of the software listed below. Ctrl-click to visit any of the links. ")
          << QString();
    for (const TUsesEntry &e : Uses)
        lines << QStringLiteral("* ") + QString::fromUtf8(e.name) + QStringLiteral(" from:")
              << QString::fromUtf8(e.source) << QStringLiteral("License: ") + QString::fromUtf8(e.licence) << QString();
    lines << QStringLiteral("Licence texts") << QStringLiteral("=============") << QString();
    for (const TUsesEntry &e : Uses)
        lines << QStringLiteral("----- ") + QString::fromUtf8(e.name) + QStringLiteral(" -----")
              << resourceText(QString::fromUtf8(e.text)) << QString();
    for (const char *t : FullTexts)
        lines << QStringLiteral("----- ") + QString::fromUtf8(t).chopped(4) + QStringLiteral(" -----")
              << resourceText(QString::fromUtf8(t)) << QString();
    return lines.join(QLatin1Char('\n'));
}

TfAbt::TfAbt(TfMain *main, QWidget *parent)
    : QDialog(parent ? parent : main, DialogFrame::KeptFlags(Qt::WindowStaysOnTopHint))
    , FMain(main)
{
    setObjectName(QStringLiteral("fAbt"));
    setModal(true);
    PgCtrlAbt = new QTabWidget(this);
    PgCtrlAbt->setObjectName(QStringLiteral("PgCtrlAbt"));
    PgCtrlAbt->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));

    // About
    TabAbt = new QWidget(PgCtrlAbt);
    TabAbt->setObjectName(QStringLiteral("TabAbt"));
    {
        auto *l = new QVBoxLayout(TabAbt);
        auto *top = new QHBoxLayout;
        ProgramIcon = new QLabel(TabAbt);
        ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
        ProgramIcon->setPixmap(Glyphs::pixmap(QStringLiteral("fa-pencil-square-o"), 64,
                                              Themes::accent(Themes::current())));
        top->addWidget(ProgramIcon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        ProductName = new QLabel(QStringLiteral("Matchsmith"), TabAbt);
        ProductName->setObjectName(QStringLiteral("ProductName"));
        QFont big = ProductName->font();
        big.setPointSize(big.pointSize() + 6);
        big.setBold(true);
        ProductName->setFont(big);
        Version = new QLabel(TabAbt);
        Version->setObjectName(QStringLiteral("Version"));
        Copyright = new QLabel(TabAbt);
        Copyright->setObjectName(QStringLiteral("Copyright"));
        Comments = new QLabel(QStringLiteral("Free software editor and utility for Espanso, under the GNU General Public "
                                               "License version 3 or later"), TabAbt);
        Comments->setObjectName(QStringLiteral("Comments"));
        const QString home = TfMain::HelpPageUrl(QStringLiteral("/"));
        LblURL = new QLabel(QStringLiteral("<a href=\"%1\">Home</a>").arg(home), TabAbt);
        LblURL->setObjectName(QStringLiteral("LblURL"));
        LblURL->setProperty("url", home);
        for (QLabel *t : {ProductName, Version, Copyright, Comments, LblURL})
            texts->addWidget(t);
        texts->addStretch(1);
        top->addLayout(texts, 1);
        l->addLayout(top, 1);
        BtnOKAbt = okButton(TabAbt, QStringLiteral("BtnOKAbt"));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(BtnOKAbt);
        l->addLayout(row);
        connect(LblURL, &QLabel::linkActivated, this, [this](const QString &url) {
            if (FMain)
                FMain->OpenWebPage(url);
            accept();
        });
    }
    PgCtrlAbt->addTab(TabAbt, QStringLiteral("About"));

    // Stats
    TabStats = new QWidget(PgCtrlAbt);
    TabStats->setObjectName(QStringLiteral("TabStats"));
    {
        auto *l = new QVBoxLayout(TabStats);
        MemoStats = new QPlainTextEdit(TabStats);
        MemoStats->setObjectName(QStringLiteral("MemoStats"));
        MemoStats->setReadOnly(true);
        l->addWidget(MemoStats, 1);
        auto *row = new QHBoxLayout;
        BtnReChk = new QToolButton(TabStats);
        BtnReChk->setObjectName(QStringLiteral("BtnReChk"));
        BtnReChk->setText(QStringLiteral("Recheck"));
        BtnReChk->setPopupMode(QToolButton::InstantPopup);
        PopStats = new QMenu(BtnReChk);
        PopStats->setObjectName(QStringLiteral("PopStats"));
        iReChkActive = PopStats->addAction(QStringLiteral("Active folder"));
        iReChkActive->setObjectName(QStringLiteral("iReChkActive"));
        iReChkActivePlus = PopStats->addAction(QStringLiteral("Active folder plus subfolders"));
        iReChkActivePlus->setObjectName(QStringLiteral("iReChkActivePlus"));
        iReChkImp = PopStats->addAction(QStringLiteral("Imported files"));
        iReChkImp->setObjectName(QStringLiteral("iReChkImp"));
        iReChkPkg = PopStats->addAction(QStringLiteral("Packages folder"));
        iReChkPkg->setObjectName(QStringLiteral("iReChkPkg"));
        BtnReChk->setMenu(PopStats);
        Themes::trackHoverAfterMenu(BtnReChk);
        connect(iReChkActive, &QAction::triggered, this, [this] { GetStats(TStatsMode::ActiveFolder); });
        connect(iReChkActivePlus, &QAction::triggered, this, [this] { GetStats(TStatsMode::ActivePlus); });
        connect(iReChkImp, &QAction::triggered, this, [this] { GetStats(TStatsMode::Imports); });
        connect(iReChkPkg, &QAction::triggered, this, [this] { GetStats(TStatsMode::Packages); });
        PopError = new TPopError(TabStats);
        PopError->hide();
        BtnOK = okButton(TabStats, QStringLiteral("BtnOK"));
        row->addWidget(BtnReChk);
        row->addWidget(PopError);
        row->addStretch(1);
        row->addWidget(BtnOK);
        l->addLayout(row);
    }
    PgCtrlAbt->addTab(TabStats, QStringLiteral("Stats"));

    // Uses
    TabUses = new QWidget(PgCtrlAbt);
    TabUses->setObjectName(QStringLiteral("TabUses"));
    {
        auto *l = new QVBoxLayout(TabUses);
        MemoUses = new SyntaxMemo(TabUses);
        MemoUses->setObjectName(QStringLiteral("MemoUses"));
        MemoUses->setShowLineNumbers(false);
        MemoUses->setWrap(SyntaxMemo::Wrap::Window);
        MemoUses->setMarginWidth(1, 0);
        MemoUses->setMarginWidth(2, 0);
        MemoUses->setColorScheme(Themes::memoColors(Themes::current()));
        MemoUses->setText(UsesText());
        MemoUses->setReadOnly(true);
        l->addWidget(MemoUses, 1);
        LnkHlAbt = new LinkHighlighter(Themes::linkColor(Themes::currentIsDark()), this);
        LnkHlAbt->setObjectName(QStringLiteral("LnkHlAbt"));
        connect(MemoUses, &SyntaxMemo::linkActivated, this, [this] { accept(); });
        BtnOKUses = okButton(TabUses, QStringLiteral("BtnOKUses"));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(BtnOKUses);
        l->addLayout(row);
    }
    PgCtrlAbt->addTab(TabUses, QStringLiteral("Uses"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PgCtrlAbt);
    resize(640, 480);
    for (QPushButton *b : {BtnOKAbt, BtnOK, BtnOKUses})
        connect(b, &QPushButton::clicked, this, &QDialog::accept);
    connect(PgCtrlAbt, &QTabWidget::currentChanged, this, [this](int i) {
        if (FShown)
            PageShown(i, false);
    });
}

void TfAbt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // The data module's highlighter of the theme on the Uses memo.
    if (DM) {
        LinkHighlighter *h = FMain && FMain->SADYTag == 1 ? DM->LnkHlDark : DM->LnkHlLite;
        h->setActive(true);
        MemoUses->setLinkHighlighter(h);
    } else {
        MemoUses->setLinkHighlighter(LnkHlAbt);
    }
    PageShown(PgCtrlAbt->currentIndex(), true);
}

void TfAbt::PageShown(int index, bool onShow)
{
    QWidget *page = PgCtrlAbt->widget(index);
    if (page == TabAbt) {
        setWindowTitle(QStringLiteral("Matchsmith - About"));
        setWindowIcon(Glyphs::ILExtra()->icon(4));
        Version->setText(QStringLiteral("Version ") + (FMain ? FMain->ProductVersion() : QString()));
        Copyright->setText(DM ? DM->VerInfo().string(QStringLiteral("LegalCopyright")) : QString());
    } else if (page == TabStats) {
        setWindowTitle(QStringLiteral("Matchsmith - Stats"));
        setWindowIcon(Glyphs::ILExtra()->icon(10));
        GetStats(TStatsMode::ActiveFolder);
    } else if (page == TabUses) {
        setWindowTitle(QStringLiteral("Matchsmith - Uses"));
        setWindowIcon(Glyphs::ILExtra()->icon(onShow ? 4 : 11));
    }
}

void TfAbt::GetStats(TStatsMode mode)
{
    const TStatsResult r = GetStatsOf(mode, FMain ? FMain->ActiveFlr : QString(),
                                      FMain ? FMain->emDirMnu.Directory : QString());
    MemoStats->setPlainText(r.Text);
    if (r.Errors.isEmpty()) {
        PopError->hide();
        return;
    }
    if (fError) {
        fError->SetErrorText(r.Errors.join(QStringLiteral("\r\n")));
        fError->SetStatusMsg(StatsErrorStatus(int(r.Errors.size())));
    }
    PopError->show();
}
