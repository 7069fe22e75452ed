// FileNameDelegate: shows the file names of a list as the user reads them (U+FFFD for each byte of
// a name that is not UTF-8), while the items keep the names by which the files are reached.
#pragma once

#include <QStyledItemDelegate>

class FileNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};
