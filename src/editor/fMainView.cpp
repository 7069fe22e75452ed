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

namespace {
const QString CP = QStringLiteral("ComponentProps");
}

// ---- theme ------------------------------------------------------------------

void TfMain::ApplyTheme(int index)
{
    if (!Themes::isValidIndex(index))
        index = 0;
    iTheme[index]->setChecked(true);
    const bool dark = Themes::apply(index);
    ThemeIndex = index;
    SADYTag = dark ? 1 : 0;
    for (int i = FrameCount() - 1; i >= 0; --i) {
        TfEdit *f = Frames(i);
        const LexerKind kind = f->FileName().isEmpty()
                                   ? LexerKind::Yaml
                                   : lexerKindForFileName(f->FileName()) == LexerKind::None
                                         ? LexerKind::Yaml
                                         : lexerKindForFileName(f->FileName());
        f->Memo1->setColorScheme(Themes::memoColors(index));
        if (f->Memo1->analyzer() != LexerKind::None)
            f->Memo1->setAnalyzer(kind, dark);
        if (DM)
            f->Memo1->setLinkHighlighter(dark ? DM->LnkHlDark : DM->LnkHlLite);
    }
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
        MemoUp->setColorScheme(Themes::memoColors(index));
    RefreshIcons();
    BuilderThemeChanged(dark);
}

void TfMain::iThemeClick(int index)
{
    ApplyTheme(index);
    Ini::writeInteger(FIniPath, CP, QStringLiteral("AppTheme"), ThemeIndex);
    if (AFrame())
        AFrame()->setFocus();
}

void TfMain::RefreshIcons()
{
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
    for (int i = 0; i < LVFile->count(); ++i)
        if (!LVFile->item(i)->data(Qt::UserRole).toBool())
            LVFile->item(i)->setIcon(Glyphs::ILExtra()->icon(12));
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
    if (index < 0 || index >= int(iZoom.size()))
        return;
    iZoom[index]->setChecked(true);
    for (int i = 0; i < FrameCount(); ++i)
        Frames(i)->Memo1->setZoomStep(index);
    PopZoomTag = index;
}

void TfMain::iWrapClick(QAction *item)
{
    const SyntaxMemo::Wrap wrap = item == iWrapNo   ? SyntaxMemo::Wrap::None
                                  : item == iWrapRt ? SyntaxMemo::Wrap::RightMargin
                                                    : SyntaxMemo::Wrap::Window;
    for (int i = 0; i < FrameCount(); ++i)
        Frames(i)->Memo1->setWrap(wrap);
    item->setChecked(true);
    IniFile ini(FIniPath);
    ini.writeBool(CP, QStringLiteral("WordWrapLines"), wrap != SyntaxMemo::Wrap::None);
    if (wrap != SyntaxMemo::Wrap::None)
        ini.writeBool(CP, QStringLiteral("WrapToWindow"), wrap == SyntaxMemo::Wrap::Window);
    ini.updateFile();
}

// ---- toolbar looks ------------------------------------------------------------

void TfMain::iHideClick()
{
    iHide->setChecked(true);
    ApplyToolbarLooks();
    Ini::writeBool(FIniPath, CP, QStringLiteral("TBCaptions"), false);
}

void TfMain::iShowClick()
{
    iShow->setChecked(true);
    ApplyToolbarLooks();
    Ini::writeBool(FIniPath, CP, QStringLiteral("TBCaptions"), true);
}

void TfMain::iSmlClick()
{
    iSml->setChecked(true);
    ApplyToolbarLooks();
    Ini::writeBool(FIniPath, CP, QStringLiteral("TBStdIcons"), false);
}

void TfMain::iStdClick()
{
    iStd->setChecked(true);
    ApplyToolbarLooks();
    Ini::writeBool(FIniPath, CP, QStringLiteral("TBStdIcons"), true);
}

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
    FGlyphHeight = iStd->isChecked() ? 24 : 16;
    const int h = ToolbarHeight();
    Glyphs::ILMain()->setHeight(FGlyphHeight);
    for (QToolBar *bar : {TBMain, TBSub}) {
        bar->setIconSize(QSize(FGlyphHeight, FGlyphHeight));
        bar->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setFixedHeight(h);
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            b->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            b->setIconSize(QSize(FGlyphHeight, FGlyphHeight));
            b->setFixedHeight(h);
            if (captions)
                b->setMinimumWidth(h + 8);
            else
                b->setMinimumWidth(0);
        }
    }
}

// ---- left panel -----------------------------------------------------------------

void TfMain::BtnUpHideClick()
{
    PnlUp->hide();
    MemoUp->clear();
}

void TfMain::TBtnHideClick()
{
    HideErrorPane();
}

void TfMain::BtnListAllClick()
{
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
    if (!(allChecked && RadLblAll->isChecked()))
        BtnListAll->setEnabled(true);
}
