// A locale for the span of a test: Qt's default locale and the C library's (LC_ALL) both, as
// the programs get them from LANG at start. The C library's comes only when the locale is
// generated on the machine (scripts/setup generates tr_TR.UTF-8); Qt's is there either way.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <clocale>
#include <string>

namespace testlocale {

class Scoped
{
public:
    // name as in LANG ("tr_TR.UTF-8"); empty: the locale stays as it is.
    explicit Scoped(const QString &name)
    {
        FQtBefore = QLocale();
        if (const char *c = std::setlocale(LC_ALL, nullptr))
            FCBefore = c;
        if (name.isEmpty())
            return;
        QLocale::setDefault(QLocale(name.section(QLatin1Char('.'), 0, 0)));
        FCLocale = std::setlocale(LC_ALL, name.toLatin1().constData()) != nullptr;
    }
    ~Scoped()
    {
        QLocale::setDefault(FQtBefore);
        std::setlocale(LC_ALL, FCBefore.c_str());
    }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;
    // Whether the C library took the locale (it is generated on this machine).
    bool hasCLocale() const { return FCLocale; }

private:
    QLocale FQtBefore;
    std::string FCBefore;
    bool FCLocale = false;
};

// The dotless lower case that tr_TR gives "I": what a locale's lower-casing makes of "INFO".
inline bool turkishLowerCaseIsDotless()
{
    return QLocale(QStringLiteral("tr_TR")).toLower(QStringLiteral("I")) == QString(QChar(0x0131));
}

} // namespace testlocale
