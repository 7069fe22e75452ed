// A framed label of plain text that shows every character of its text: lines wrap at blanks and,
// where one word (an address, a path) is wider than the label, inside that word; the label asks
// its layout for the height its wrapped text needs.
#pragma once

#include <QLabel>

class QTextLayout;

class WrapLabel : public QLabel
{
    Q_OBJECT
public:
    // leastHeight: the height the label keeps however short its text.
    explicit WrapLabel(QWidget *parent = nullptr, int leastHeight = 0);

    // The text, and the label's least height made the height the text takes at its width.
    void setText(const QString &text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Lays the text out for a width of the text area; returns the height of its lines.
    int layOut(QTextLayout &layout, int textWidth) const;
    // The room the frame and margins take around the text, horizontally and vertically.
    QSize chrome() const;
    // The layouts of tab pages and dialogs ask no height for a width: the least height carries it.
    void fitHeight();

    int FLeastHeight;
};
