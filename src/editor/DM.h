// The data module of Matchsmith: the program's version information, the glyph
// image list of the dialogs and the two hyperlink highlighters of the memos.
#pragma once

#include "VersionInfo.h"

#include <QObject>
#include <QString>

class LinkHighlighter;
namespace Glyphs { class ImageList; }

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *owner = nullptr);
    ~TDM() override;

    // The version record of the running executable.
    const VersionInfo::Record &VerInfo() const;
    // The product version ("ProductVersion" of the record); empty without a record.
    QString ProductVersion() const;
    // The four-part file version as text ("2.1.0.0"); empty without a record.
    QString FileVersion() const;

    // The glyph images dialogs and the file list take their icons from.
    Glyphs::ImageList *ILExtra() const;

    // Hyperlink highlighters of dark and of light memos.
    LinkHighlighter *LnkHlDark = nullptr;
    LinkHighlighter *LnkHlLite = nullptr;
};

// The one data module of the program (nullptr before it is created).
extern TDM *DM;
