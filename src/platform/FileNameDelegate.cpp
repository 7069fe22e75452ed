#include "FileNameDelegate.h"

#include "FilePaths.h"

QString FileNameDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() == QMetaType::QString)
        return FilePaths::displayName(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}
