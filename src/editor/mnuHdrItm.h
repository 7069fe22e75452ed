// A heading inside a pop-up menu: a grey bar with a white bold caption that
// can never be enabled or clicked.
#pragma once

#include <QWidgetAction>

class THeaderMenuItem : public QWidgetAction
{
    Q_OBJECT
public:
    explicit THeaderMenuItem(const QString &caption, QObject *owner = nullptr);

    // Whatever the caller asks, the item stays disabled.
    void setEnabled(bool);

    // Background and font of the heading.
    static constexpr unsigned HeaderColor = 0xA4A0A0; // clMedGray

protected:
    QWidget *createWidget(QWidget *parent) override;
};
