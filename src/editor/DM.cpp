/*
 * Creates the data module, which holds the two link highlighters and answers version and glyph
 * requests by passing them on to VersionInfo and Glyphs. The first instance constructed stores
 * itself in the global DM and clears it when destroyed.
 */
#include "DM.h"

#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "Themes.h"

TDM *DM = nullptr;

TDM::TDM(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DM"));
    LnkHlDark = new LinkHighlighter(Themes::linkColor(true), this);
    LnkHlDark->setObjectName(QStringLiteral("LnkHlDark"));
    LnkHlLite = new LinkHighlighter(Themes::linkColor(false), this);
    LnkHlLite->setObjectName(QStringLiteral("LnkHlLite"));
    // The light highlighter starts active and the dark one inactive.
    LnkHlDark->setActive(false);
    LnkHlLite->setActive(true);
    // Only the first module sets DM; a later one leaves it pointing at the first.
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

const VersionInfo::Record &TDM::VerInfo() const
{
    return VersionInfo::self();
}

QString TDM::ProductVersion() const
{
    // Without a valid record, both version texts are empty.
    return VerInfo().ok() ? VerInfo().productVersion() : QString();
}

QString TDM::FileVersion() const
{
    return VerInfo().ok() ? VerInfo().fileVersion.toString() : QString();
}

Glyphs::ImageList *TDM::ILExtra() const
{
    return Glyphs::ILExtra();
}
