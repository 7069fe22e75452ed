// Whether a real message box shows all its text: for the looks tests of the dialogs and of both
// programs' message boxes. The box is measured while it is open, then checked line by line the
// way its label lays the text out.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace testcommon {

// Runs ask; the modal dialog it shows is handed to look, then closed.
inline void onModal(const std::function<void(QDialog *)> &look, const std::function<void()> &ask)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    int tries = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) {
            if (++tries > 500)
                timer.stop();
            return;
        }
        timer.stop();
        seen = true;
        look(d);
        if (d->isVisible())
            d->reject();
    });
    timer.start();
    ask();
    QVERIFY2(seen, "no dialog was shown");
}

// A message box as it is on the screen.
struct MessageBoxView
{
    bool found = false;
    QString text;      // the label's text
    QFont font;
    bool wrap = false; // the label wraps its lines
    QRect label;       // the label's text area, in the box
    QSize box;
    QRect screen;      // the screen's available area
    int heightForWidth = 0;
    int hintWidth = 0;
};

inline MessageBoxView viewMessageBox(QDialog *d)
{
    MessageBoxView v;
    auto *label = d ? d->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")) : nullptr;
    if (!label || !qobject_cast<QMessageBox *>(d))
        return v;
    v.found = true;
    v.text = label->text();
    v.font = label->font();
    v.wrap = label->wordWrap();
    v.label = QRect(label->mapTo(d, label->contentsRect().topLeft()), label->contentsRect().size());
    v.box = d->size();
    v.screen = d->screen()->availableGeometry();
    v.heightForWidth = label->heightForWidth(label->width());
    v.hintWidth = label->sizeHint().width();
    return v;
}

// The text the message box of caption and text shows, measured while it is open.
inline MessageBoxView viewMessageBoxOf(const std::function<void()> &ask)
{
    MessageBoxView v;
    onModal([&](QDialog *d) { v = viewMessageBox(d); }, ask);
    return v;
}

// The widest line a message box can give its text on the screen it shows on: the widest box the
// screen allows (QMessageBox's own limit) less what beside the text this box takes.
inline int widestTextLine(const MessageBoxView &v)
{
    const int screen = v.screen.width();
    const int hardLimit = screen <= 1024 ? screen : std::min(screen - 480, 1000);
    return hardLimit - (v.box.width() - v.label.width());
}

// What of the text the box does not show, "" when it shows all of it: every line of its label
// inside the label and the label inside the box, the box on the screen, every character of text
// there (only line breaks and the blanks at them may differ), and path, when not empty, whole:
// on one line where it fits the widest line the box can have, else broken only after a "/" or
// inside a name that alone is wider than that, and never broken again by the label.
inline QString messageBoxHides(const MessageBoxView &v, const QString &text, const QString &path = QString())
{
    if (!v.found)
        return QStringLiteral("no message box with a label");
    if (v.box.width() > v.screen.width() || v.box.height() > v.screen.height())
        return QStringLiteral("the box (%1 x %2) is larger than the screen (%3 x %4)")
            .arg(v.box.width()).arg(v.box.height()).arg(v.screen.width()).arg(v.screen.height());
    if (!QRect(QPoint(0, 0), v.box).contains(v.label))
        return QStringLiteral("the label (%1, %2, %3 x %4) reaches out of the box (%5 x %6)")
            .arg(v.label.x()).arg(v.label.y()).arg(v.label.width()).arg(v.label.height())
            .arg(v.box.width()).arg(v.box.height());
    if (v.wrap ? v.label.height() < v.heightForWidth : v.label.width() < v.hintWidth)
        return QStringLiteral("the label is smaller than its text needs");
    auto visible = [](QString s) {
        s.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char(' '));
        return s;
    };
    if (visible(v.text) != visible(text))
        return QStringLiteral("the box shows \"%1\" for \"%2\"").arg(v.text, text);

    // Each line as the label lays it out at its width.
    const QStringList lines = QString(v.text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    QList<int> rowsOf;
    for (const QString &line : lines) {
        QTextLayout layout(line, v.font);
        QTextOption option;
        option.setWrapMode(v.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int rows = 0;
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(v.wrap ? v.label.width() : 1e6);
            ++rows;
            if (row.naturalTextWidth() > v.label.width())
                return QStringLiteral("\"%1\" is %2 pixels wide in a label of %3")
                    .arg(line.mid(row.textStart(), row.textLength()))
                    .arg(row.naturalTextWidth())
                    .arg(v.label.width());
        }
        layout.endLayout();
        rowsOf << rows;
    }
    if (path.isEmpty())
        return QString();

    // Where the path is in the text, and where it is broken.
    QString joined;
    QList<qsizetype> lineStart;
    for (const QString &line : lines) {
        lineStart << joined.size();
        joined += line;
    }
    const qsizetype at = joined.indexOf(path);
    if (at < 0)
        return QStringLiteral("the path is not whole in \"%1\"").arg(v.text);
    const QFontMetrics fm(v.font);
    const int widest = widestTextLine(v);
    const bool fits = fm.horizontalAdvance(path) <= widest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype from = lineStart.at(i), to = from + lines.at(i).size();
        if (to <= at || from >= at + path.size())
            continue;
        if (rowsOf.at(i) > 1)
            return QStringLiteral("the label breaks \"%1\" again").arg(lines.at(i));
        if (from > at && from < at + path.size()) {
            // A break inside the path: after a "/", or inside a name too wide for any line.
            const qsizetype k = from - at;
            if (fits)
                return QStringLiteral("the path (%1 pixels) is broken although it fits %2: \"%3\"")
                    .arg(fm.horizontalAdvance(path)).arg(widest).arg(v.text);
            if (path.at(k - 1) != QLatin1Char('/')) {
                const qsizetype a = path.lastIndexOf(QLatin1Char('/'), k - 1) + 1;
                qsizetype b = path.indexOf(QLatin1Char('/'), k);
                if (b < 0)
                    b = path.size();
                if (fm.horizontalAdvance(path.mid(a, b - a)) <= widest)
                    return QStringLiteral("the path is broken inside \"%1\", which fits a line").arg(path.mid(a, b - a));
            }
        }
    }
    return QString();
}

} // namespace testcommon
