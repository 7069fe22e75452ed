#include "fmAbout.h"
#include "DialogFrame.h"

#include "DesktopOpen.h"
#include "Glyphs.h"
#include "IniFile.h"
#include "Links.h"
#include "MdPaths.h"
#include "Themes.h"
#include "VersionInfo.h"

#include <QDesktopServices>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

struct TUse
{
    const char *name, *source, *licence, *licenceUrl;
};

// What Matchdash is built from besides its own code, in the order the page lists them.
const TUse Uses[] = {
    {"Qt 6 (Core, Gui, Widgets, Network, DBus)", "https://www.qt.io/", "GNU Lesser General Public License 3 per ",
     "https://www.gnu.org/licenses/lgpl-3.0.html"},
    {"SimpleIni", "https://github.com/brofield/simpleini", "MIT license per ",
     "https://github.com/brofield/simpleini/blob/master/LICENCE.txt"},
    {"ICU - International Components for Unicode", "https://icu.unicode.org/", "Unicode License per ",
     "https://www.unicode.org/license.txt"},
    {"JSON for Modern C++", "https://github.com/nlohmann/json", "MIT license per ",
     "https://github.com/nlohmann/json/blob/develop/LICENSE.MIT"},
    {"libcsv", "https://github.com/rgamble/libcsv", "GNU Lesser General Public License 2.1 per ",
     "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html"},
    {"libzip", "https://libzip.org/", "BSD 3-Clause License per ", "https://libzip.org/license/"},
    {"zlib", "https://zlib.net/", "zlib License per ", "https://zlib.net/zlib_license.html"},
    {"elfutils libelf", "https://sourceware.org/elfutils/", "GNU Lesser General Public License 3 per ",
     "https://www.gnu.org/licenses/lgpl-3.0.html"},
    {"Font Awesome 4.7 (icons)", "https://fontawesome.com/v4/", "SIL Open Font License 1.1 per ",
     "https://openfontlicense.org/"},
    {"DejaVu fonts", "https://dejavu-fonts.github.io/", "Bitstream Vera Fonts License per ",
     "https://dejavu-fonts.github.io/License.html"},
};

template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QString linkHtml(const QString &address)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped());
}

} // namespace

namespace about {

QString AcknowledgementText()
{
    QString text = QStringLiteral("Acknowledgement is given for use of the software \nlisted below.\n\n");
    for (const TUse &u : Uses) {
        text += QStringLiteral("* ") + QString::fromUtf8(u.name) + QStringLiteral(" from:\n");
        text += QString::fromUtf8(u.source) + QLatin1Char('\n');
        text += QStringLiteral("License: ") + QString::fromUtf8(u.licence) + QString::fromUtf8(u.licenceUrl) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

QUrl LinkTarget(const QString &address)
{
    if (address.contains(QLatin1String("://")))
        return QUrl(address);
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("https://") + address);
    return QUrl(address);
}

} // namespace about

TfAbt::TfAbt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAbt"));
    setWindowFlags(DialogFrame::KeptFlags(Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint));
    setModal(true);

    PgCtrlAbt = named(new QTabWidget(this), "PgCtrlAbt");
    // the active page's caption bold, the other's not
    PgCtrlAbt->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));

    TabAbt = named(new QWidget, "TabAbt");
    auto *abt = new QVBoxLayout(TabAbt);
    LblIcon = named(new QLabel(TabAbt), "LblIcon");
    LblIcon->setPixmap(Glyphs::ILExtraDash()->icon(0).pixmap(48, 48));
    ProductName = named(new QLabel(QStringLiteral("Matchdash"), TabAbt), "ProductName");
    QFont big = ProductName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ProductName->setFont(big);
    Comments = named(new QLabel(QStringLiteral("GUI match editor for Espanso"), TabAbt), "Comments");
    Version = named(new QLabel(TabAbt), "Version");
    Copyright = named(new QLabel(TabAbt), "Copyright");
    LblURL = named(new QLabel(TabAbt), "LblURL");
    LblURL->setTextFormat(Qt::RichText);
    LblURL->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    BtnOKAbt = named(new QPushButton(QStringLiteral("&OK"), TabAbt), "BtnOKAbt");
    BtnOKAbt->setDefault(true);
    auto *head = new QHBoxLayout;
    head->addWidget(LblIcon);
    head->addWidget(ProductName, 1);
    abt->addLayout(head);
    for (QLabel *l : {Comments, Version, Copyright, LblURL})
        abt->addWidget(l);
    abt->addStretch();
    abt->addWidget(BtnOKAbt, 0, Qt::AlignRight);

    TabUses = named(new QWidget, "TabUses");
    auto *uses = new QVBoxLayout(TabUses);
    REUses = named(new QTextBrowser(TabUses), "REUses");
    REUses->setOpenLinks(false);
    REUses->setOpenExternalLinks(false);
    BtnOKUses = named(new QPushButton(QStringLiteral("&OK"), TabUses), "BtnOKUses");
    uses->addWidget(REUses, 1);
    uses->addWidget(BtnOKUses, 0, Qt::AlignRight);

    PgCtrlAbt->addTab(TabAbt, QStringLiteral("About"));
    PgCtrlAbt->addTab(TabUses, QStringLiteral("Uses"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PgCtrlAbt);
    // a single border: the box is neither resized nor maximised
    layout->activate();
    setFixedSize(QSize(480, 420).expandedTo(minimumSizeHint()));

    connect(PgCtrlAbt, &QTabWidget::currentChanged, this, &TfAbt::PgCtrlAbtChange);
    connect(REUses, &QTextBrowser::anchorClicked, this, &TfAbt::REUsesLinkClick);
    connect(LblURL, &QLabel::linkActivated, this, &TfAbt::LblURLClick);
    connect(BtnOKAbt, &QPushButton::clicked, this, &TfAbt::BtnOKAbtClick);
    connect(BtnOKUses, &QPushButton::clicked, this, &TfAbt::BtnOKAbtClick);
    FormCreate();
}

void TfAbt::FormCreate()
{
    LblURL->setText(QStringLiteral("<a href=\"%1\">Home</a>").arg(links::ProgramSite.toHtmlEscaped()));
    LblURL->setToolTip(links::ProgramSite);
    // the acknowledgements with their addresses as links
    QString html;
    for (const QString &line : about::AcknowledgementText().split(QLatin1Char('\n'))) {
        QString shown = line.toHtmlEscaped();
        const qsizetype at = line.indexOf(QLatin1String("https://"));
        if (at >= 0)
            shown = line.left(at).toHtmlEscaped() + linkHtml(line.mid(at));
        html += shown + QStringLiteral("<br>");
    }
    REUses->setHtml(html);
}

void TfAbt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfAbt::FormShow()
{
    PgCtrlAbtChange(PgCtrlAbt->currentIndex());
}

void TfAbt::PgCtrlAbtChange(int index)
{
    if (index == 0) {
        setWindowTitle(QStringLiteral("Matchdash - About"));
        setWindowIcon(Glyphs::ILExtraDash()->icon(0));
        Version->setText(QStringLiteral("Version ") + VersionInfo::self().productVersion());
        Copyright->setText(VersionInfo::self().string(QStringLiteral("LegalCopyright")));
        return;
    }
    setWindowTitle(QStringLiteral("Matchdash - Uses"));
    setWindowIcon(Glyphs::ILExtraDash()->icon(2));
    const int theme = IniFile(mdpaths::SettingsFile()).readInteger(QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), 6);
    if (theme == Themes::NativeIndex || !Themes::isValidIndex(theme))
        return;
    QPalette p = REUses->palette();
    p.setColor(QPalette::Text, Themes::isDark(theme) ? QColor(0xFA, 0xFA, 0xFA) : palette().color(QPalette::WindowText));
    REUses->setPalette(p);
}

void TfAbt::REUsesLinkClick(const QUrl &url)
{
    DesktopOpen::openUrl(about::LinkTarget(url.toString()));
    accept();
}

void TfAbt::LblURLClick()
{
    DesktopOpen::openUrl(QUrl(links::ProgramSite));
    accept();
}

void TfAbt::BtnOKAbtClick()
{
    accept();
}
