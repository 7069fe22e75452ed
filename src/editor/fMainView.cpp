// View commands of the main window (theme, zoom, wrap, toolbar looks) and the
// small handlers of the left panel.
#include "fMain.h"

#include "DM.h"
#include "Dialogs.h"
#include "FindFile.h"
#include "IniFile.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "fEdit.h"
#include "fMainIcons.h"

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include "SyntaxTreeView.h"
#include <QToolBox>
#include <QTreeWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabBar>

#include <functional>

namespace {
// Section of the ini file under which the wrap settings below are written.
const QString CP = QStringLiteral("ComponentProps");
}

// ---- theme ------------------------------------------------------------------

void TfMain::ApplyTheme(int index)
{
    // An index that Themes does not accept, such as a stored setting out of range, falls back to
    // theme 0.
    if (!Themes::isValidIndex(index))
        index = 0;
    iTheme[index]->setChecked(true);
    // The constructor's theme is in place already, icons drawn in its colours.
    const bool early = index == FEarlyTheme && Themes::current() == index;
    FEarlyTheme = -1;
    const bool dark = early ? Themes::currentIsDark() : Themes::apply(index);
    ThemeIndex = index;
    // SADYTag holds 1 for a dark theme and 0 for a light one.
    SADYTag = dark ? 1 : 0;
    for (int i = FrameCount() - 1; i >= 0; --i) {
        TfEdit *f = Frames(i);
        // A tab with no file name, or with a name that maps to no lexer, is given the Yaml lexer.
        const LexerKind kind = f->FileName().isEmpty()
                                   ? LexerKind::Yaml
                                   : lexerKindForFileName(f->FileName()) == LexerKind::None
                                         ? LexerKind::Yaml
                                         : lexerKindForFileName(f->FileName());
        f->Memo1->setColorScheme(Themes::memoColors(index));
        // Only editors that already have an analyzer get one again, so an editor with none stays
        // without highlighting.
        if (f->Memo1->analyzer() != LexerKind::None)
            f->Memo1->setAnalyzer(kind, dark);
        if (DM)
            f->Memo1->setLinkHighlighter(dark ? DM->LnkHlDark : DM->LnkHlLite);
    }
    // Exactly one of the two link highlighters is active, matching the darkness of the applied
    // theme.
    if (DM) {
        DM->LnkHlDark->setActive(dark);
        DM->LnkHlLite->setActive(!dark);
    }
    const Themes::ListColors lc = Themes::listColors(dark);
    QPalette p = TVFile->palette();
    p.setColor(QPalette::Base, lc.back);
    p.setColor(QPalette::Text, lc.text);
    TVFile->setPalette(p);
    TVFile->setItemPainter(dark ? SyntaxTreeView::ItemPainter::Dark : SyntaxTreeView::ItemPainter::Lite);
    if (MemoUp)
        ColourUpdateNotice();
    // After the early shortcut the icons were already drawn in this theme's colours, so redrawing
    // them is skipped.
    if (!early)
        RefreshIcons();
    BuilderThemeChanged(dark);
}

void TfMain::iThemeClick(int index)
{
    ApplyTheme(index);
    // ThemeIndex is stored rather than the clicked index, because ApplyTheme may have replaced an
    // invalid index with 0.
    WriteSetting(QStringLiteral("AppTheme"), QString::number(ThemeIndex));
    if (AFrame())
        AFrame()->setFocus();
}

void TfMain::RefreshIcons()
{
    // Icons are redrawn from the glyph name kept in each widget's GlyphProperty; actions and tool
    // buttons without that property keep their icon.
    for (QAction *a : findChildren<QAction *>()) {
        const QString g = a->property(GlyphProperty).toString();
        if (!g.isEmpty())
            a->setIcon(MainIcon(g));
    }
    for (QToolButton *b : findChildren<QToolButton *>()) {
        const QString g = b->property(GlyphProperty).toString();
        if (!g.isEmpty())
            b->setIcon(MainIcon(g));
    }
    if (TBtnHide)
        TBtnHide->setIcon(ExtraIcon(13));
    // Only list items whose UserRole data is false get extra icon 12; the others keep the icon
    // they have.
    for (int i = 0; i < LVFile->count(); ++i)
        if (!LVFile->item(i)->data(Qt::UserRole).toBool())
            LVFile->item(i)->setIcon(Glyphs::ILExtra()->icon(12));
    // Each push button is matched by identity to its glyph name, and a button that is null is
    // skipped.
    for (QPushButton *b : {BtnFind, BtnClr, BtnList})
        if (b)
            b->setIcon(MainIcon(b == BtnFind ? QStringLiteral("fa-search")
                                : b == BtnClr ? QStringLiteral("fa-eraser")
                                              : QStringLiteral("fa-list")));
    if (FrameBar)
        for (int i = 0; i < FrameBar->count(); ++i)
            FrameBar->setItemIcon(i, MainIcon(QStringLiteral("fa-book")));
}

// ---- zoom and wrap ------------------------------------------------------------

void TfMain::iZoomClick(int index)
{
    // An index outside the zoom actions changes nothing, neither the checked action nor any
    // editor.
    if (index < 0 || index >= int(iZoom.size()))
        return;
    iZoom[index]->setChecked(true);
    // The menu index is used directly as the editor's zoom step, and every open tab gets the same
    // step.
    for (int i = 0; i < FrameCount(); ++i)
        Frames(i)->Memo1->setZoomStep(index);
    PopZoomTag = index;
}

void TfMain::iWrapClick(QAction *item)
{
    // The mode comes from which action was clicked; any action other than iWrapNo and iWrapRt
    // means wrapping to the window.
    const SyntaxMemo::Wrap wrap = item == iWrapNo   ? SyntaxMemo::Wrap::None
                                  : item == iWrapRt ? SyntaxMemo::Wrap::RightMargin
                                                    : SyntaxMemo::Wrap::Window;
    for (int i = 0; i < FrameCount(); ++i)
        Frames(i)->ApplyWrap(wrap);
    item->setChecked(true);
    IniFile ini(FIniPath);
    ini.writeBool(CP, QStringLiteral("WordWrapLines"), wrap != SyntaxMemo::Wrap::None);
    // WrapToWindow is written only while wrapping is on, so turning wrap off keeps the earlier
    // right-margin or window choice in the file.
    if (wrap != SyntaxMemo::Wrap::None)
        ini.writeBool(CP, QStringLiteral("WrapToWindow"), wrap == SyntaxMemo::Wrap::Window);
    WriteSettings(ini);
}

// ---- toolbar looks ------------------------------------------------------------

void TfMain::iHideClick()
{
    // Each of the four look handlers checks its own action first, because ApplyToolbarLooks reads
    // the checked states of iShow and iStd.
    iHide->setChecked(true);
    ApplyToolbarLooks();
    WriteSetting(QStringLiteral("TBCaptions"), QStringLiteral("0"));
}

void TfMain::iShowClick()
{
    iShow->setChecked(true);
    ApplyToolbarLooks();
    WriteSetting(QStringLiteral("TBCaptions"), QStringLiteral("1"));
}

void TfMain::iSmlClick()
{
    iSml->setChecked(true);
    ApplyToolbarLooks();
    WriteSetting(QStringLiteral("TBStdIcons"), QStringLiteral("0"));
}

void TfMain::iStdClick()
{
    iStd->setChecked(true);
    ApplyToolbarLooks();
    WriteSetting(QStringLiteral("TBStdIcons"), QStringLiteral("1"));
}

// Captions add 8 pixels and standard icons add 8 pixels; for example, captions with standard icons
// give 44, and small icons without captions give 28.
int TfMain::ToolbarHeight() const
{
    const bool captions = iShow->isChecked();
    const bool std = iStd->isChecked();
    if (!captions)
        return std ? 36 : 28;
    return std ? 44 : 36;
}

void TfMain::ApplyToolbarLooks()
{
    const bool captions = iShow->isChecked();
    // Standard icons are 24 pixels and small ones 16; the main glyph list is resized to match
    // before the buttons take their icons.
    FGlyphHeight = iStd->isChecked() ? 24 : 16;
    Glyphs::ILMain()->setHeight(FGlyphHeight);
    const QList<QToolBar *> bars = {TBMain, TBSub};
    // The bars' height, or more where the buttons need it: a caption in a taller font than the
    // one the height was made for keeps the tails of its letters.
    int h = ToolbarHeight();
    // Style and icon size are set before sizeHint is read, so the hint reflects the new look;
    // reading it first would size the bar for the old look.
    for (QToolBar *bar : bars)
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            b->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            b->setIconSize(QSize(FGlyphHeight, FGlyphHeight));
            h = std::max(h, b->sizeHint().height());
        }
    for (QToolBar *bar : bars) {
        bar->setIconSize(QSize(FGlyphHeight, FGlyphHeight));
        bar->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setFixedHeight(h);
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            b->setFixedHeight(h);
            if (captions)
                b->setMinimumWidth(ToolbarHeight() + 8);
            else
                b->setMinimumWidth(0);
        }
    }
}

// ---- left panel -----------------------------------------------------------------

void TfMain::BtnUpHideClick()
{
    PnlUp->hide();
    if (MemoUp)
        MemoUp->clear();
}

void TfMain::TBtnHideClick()
{
    HideErrorPane();
}

void TfMain::BtnListAllClick()
{
    // After every box and the "all" radio are set, nothing is left to restore, so the button is
    // disabled.
    for (QCheckBox *c : GpBoxList->findChildren<QCheckBox *>())
        c->setChecked(true);
    RadLblAll->setChecked(true);
    BtnListAll->setEnabled(false);
}

void TfMain::ChkListClick()
{
    bool allChecked = true;
    for (QCheckBox *c : GpBoxList->findChildren<QCheckBox *>())
        allChecked = allChecked && c->isChecked();
    // This only ever enables the button; disabling it happens solely in BtnListAllClick.
    if (!(allChecked && RadLblAll->isChecked()))
        BtnListAll->setEnabled(true);
}

// ---- moving lines, folding, the right panel ----------------------------------------------------

namespace {

// Calls a handler on a left double click that no tab takes.
class EmptyPanelDoubleClick : public QObject
{
public:
    // Parented to the tab widget, so the filter is deleted together with it.
    EmptyPanelDoubleClick(QTabWidget *tabs, std::function<void()> handler)
        : QObject(tabs)
        , m_tabs(tabs)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        // A double click on an actual tab passes through to the tab bar.
        if (watched == m_tabs->tabBar() && m_tabs->tabBar()->tabAt(me->position().toPoint()) >= 0)
            return false;
        // On the tab widget itself, a click inside the current page's geometry passes through;
        // only the strip beside the tabs counts as empty.
        if (watched == m_tabs) {
            // Only the strip beside the tabs is empty: the page below is the editor.
            QWidget *page = m_tabs->currentWidget();
            if (page && page->geometry().contains(me->position().toPoint()))
                return false;
        }
        // The event is consumed only when the handler runs; every other event continues to its
        // target.
        m_handler();
        return true;
    }

private:
    QTabWidget *m_tabs;
    std::function<void()> m_handler;
};

} // namespace

void TfMain::ConnectViewCommands()
{
    connect(TBtnUp, &QToolButton::clicked, this, &TfMain::TBtnUpClick);
    connect(TBtnDn, &QToolButton::clicked, this, &TfMain::TBtnDnClick);
    connect(TBtnFold, &QToolButton::clicked, this, &TfMain::TBtnFoldClick);
    iGutFold->setEnabled(true);
    iGutUnfold->setEnabled(true);
    connect(iGutFold, &QAction::triggered, this, &TfMain::iGutFoldClick);
    connect(iGutUnfold, &QAction::triggered, this, &TfMain::iGutUnfoldClick);

    // A double click on the empty right panel opens a new tab while a tab is open.
    auto *filter = new EmptyPanelDoubleClick(PgCtrlEdit, [this] {
        // With no tab open the double click is consumed but does nothing.
        if (FrameCount() > 0)
            actNewFileExecute();
    });
    // One filter object serves all three widgets; it tells them apart by comparing the watched
    // object.
    PgCtrlEdit->installEventFilter(filter);
    PgCtrlEdit->tabBar()->installEventFilter(filter);
    PnlRt->installEventFilter(filter);

    // The current editor takes the focus when the program becomes active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The editor gets focus only when this window is also the active one.
        if (state == Qt::ApplicationActive && FCurrentEditor && isActiveWindow())
            FCurrentEditor->setFocus();
    });
}

void TfMain::TBtnUpClick()
{
    // Read-only editors ignore the move; with no active tab nothing happens.
    if (TfEdit *f = AFrame())
        if (!f->Memo1->isReadOnly())
            f->Memo1->SendScintilla(QsciScintillaBase::SCI_MOVESELECTEDLINESUP);
}

void TfMain::TBtnDnClick()
{
    if (TfEdit *f = AFrame())
        if (!f->Memo1->isReadOnly())
            f->Memo1->SendScintilla(QsciScintillaBase::SCI_MOVESELECTEDLINESDOWN);
}

void TfMain::TBtnFoldClick()
{
    TfEdit *f = AFrame();
    if (!f)
        return;
    SyntaxMemo *m = f->Memo1;
    // The whole document is styled first, from 0 to the end (-1), so the fold levels read next are
    // up to date.
    m->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    long line = m->caretLine();
    const long level = m->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, (unsigned long)line);
    // If the caret line is not a fold header, the fold that contains it is toggled instead; a line
    // with no parent gives -1 and is skipped below.
    if (!(level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG))
        line = m->SendScintilla(QsciScintillaBase::SCI_GETFOLDPARENT, (unsigned long)line);
    if (line >= 0)
        m->SendScintilla(QsciScintillaBase::SCI_TOGGLEFOLD, (unsigned long)line);
}

void TfMain::iGutFoldClick()
{
    // The two gutter actions are kept mutually exclusive by hand: checking one unchecks the other.
    iGutFold->setChecked(true);
    iGutUnfold->setChecked(false);
    if (TfEdit *f = AFrame())
        f->Memo1->foldAllRanges();
}

void TfMain::iGutUnfoldClick()
{
    iGutUnfold->setChecked(true);
    iGutFold->setChecked(false);
    if (TfEdit *f = AFrame())
        f->Memo1->unfoldAllRanges();
}
