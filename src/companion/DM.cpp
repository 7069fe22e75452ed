/*
 * Owns the global DM pointer. Only the first TDM built sets it, and a destructor clears it only
 * while it still points at that instance.
 */
#include "DM.h"

#include "Glyphs.h"
#include "VersionInfo.h"

TDM *DM = nullptr;

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

QString TDM::VerInfo() const
{
    return VersionInfo::self().productVersion();
}

Glyphs::ImageList *TDM::ILExtra() const
{
    return Glyphs::ILExtraDash();
}
