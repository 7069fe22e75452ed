#include "WrapLabel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QtMath>

namespace {

// A label's text as one paragraph whose breaks QTextLayout keeps: CR LF, CR and LF all break.
QString Paragraph(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

WrapLabel::WrapLabel(QWidget *parent, int leastHeight) : QLabel(parent), FLeastHeight(leastHeight)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(FLeastHeight);
}

void WrapLabel::setText(const QString &text)
{
    QLabel::setText(text);
    fitHeight();
}

void WrapLabel::fitHeight()
{
    if (width() > chrome().width())
        setMinimumHeight(qMax(FLeastHeight, heightForWidth(width())));
}

QSize WrapLabel::chrome() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 2 * margin(), m.top() + m.bottom() + 2 * margin()};
}

int WrapLabel::layOut(QTextLayout &layout, int textWidth) const
{
    layout.setText(Paragraph(text()));
    layout.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const int leading = fontMetrics().leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, textWidth));
        if (y > 0)
            y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return qCeil(y);
}

int WrapLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    return layOut(layout, width - chrome().width()) + chrome().height();
}

QSize WrapLabel::sizeHint() const
{
    // As wide as the text wants up to about sixty characters, then as high as that takes.
    const int longest = QLabel::sizeHint().width();
    const int width = qMin(longest, fontMetrics().averageCharWidth() * 60 + chrome().width());
    return {width, qMax(minimumHeight(), heightForWidth(width))};
}

QSize WrapLabel::minimumSizeHint() const
{
    // Any width will do, since a word breaks where it must.
    return {fontMetrics().averageCharWidth() * 4 + chrome().width(), minimumHeight()};
}

void WrapLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fitHeight(); // another width, another least height
}

void WrapLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    QTextLayout layout;
    const int height = layOut(layout, area.width());
    int top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += qMax(0, (area.height() - height) / 2);
    else if (alignment() & Qt::AlignBottom)
        top += qMax(0, area.height() - height);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}
