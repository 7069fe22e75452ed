#include "mnuHdrItm.h"

#include <QLabel>

THeaderMenuItem::THeaderMenuItem(const QString &caption, QObject *owner)
    : QWidgetAction(owner)
{
    setText(caption);
    QAction::setEnabled(false);
    // QAction::setEnabled is not virtual: whoever enables the item through a
    // QAction pointer is undone at once.
    connect(this, &QAction::changed, this, [this] {
        if (isEnabled())
            QAction::setEnabled(false);
    });
}

void THeaderMenuItem::setEnabled(bool)
{
    QAction::setEnabled(false);
}

QWidget *THeaderMenuItem::createWidget(QWidget *parent)
{
    // The caption without its hot-key marker, 3 pixels in from the top-left corner.
    QString caption = text();
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("HeaderMenuItemLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #%1; color: #FFFFFF; font-weight: bold;"
        " padding: 3px 3px 3px 3px; }").arg(HeaderColor, 6, 16, QLatin1Char('0')));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
