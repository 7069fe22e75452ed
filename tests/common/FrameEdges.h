// Whether a widget's frame shows: for the looks tests of both programs.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

namespace testcommon {

// The edge of the picture of a framed widget, at the middle of each side, that does not stand
// out from the paper (a lightness at least 40 apart); an empty text when all four do.
inline QString EdgeLikePaper(const QImage &shot, const QColor &paper)
{
    for (const QPoint &edge : {QPoint(0, shot.height() / 2), QPoint(shot.width() - 1, shot.height() / 2),
                               QPoint(shot.width() / 2, 0), QPoint(shot.width() / 2, shot.height() - 1)}) {
        const QColor border = shot.pixelColor(edge);
        if (qAbs(border.lightness() - paper.lightness()) < 40)
            return border.name() + QLatin1Char(' ') + paper.name();
    }
    return QString();
}

} // namespace testcommon
