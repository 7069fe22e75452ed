// Matchdash's data module: its version information and the window icons of its dialogs.
#pragma once

#include <QObject>
#include <QString>

namespace Glyphs {
class ImageList;
}

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // The product version string of Matchdash's own version record.
    QString VerInfo() const;
    // Window icons by index: 7 version check, 8 start-up advice, 9 unsaved changes, ...
    Glyphs::ImageList *ILExtra() const;
};

// The data module while it exists (created after the main window).
extern TDM *DM;
