#include "Dialogs.h"

#include <algorithm>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QWindowStateChangeEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>

#include <utility>

namespace Dialogs {

namespace {

DialogScript *g_script = nullptr;

QWidget *activeParent()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

QString buttonsName(Buttons b)
{
    switch (b) {
    case Buttons::OK: return QStringLiteral("OK");
    case Buttons::YesNo: return QStringLiteral("Yes/No");
    case Buttons::YesNoCancel: return QStringLiteral("Yes/No/Cancel");
    case Buttons::OKCancel: return QStringLiteral("OK/Cancel");
    case Buttons::YesNoCancelAll: return QStringLiteral("Yes/No/Cancel/All");
    case Buttons::Cancel: return QStringLiteral("Cancel");
    }
    return QString();
}

bool buttonAllowed(Buttons b, Answer a)
{
    switch (b) {
    case Buttons::OK: return a == Answer::OK;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    case Buttons::OKCancel: return a == Answer::OK || a == Answer::Cancel;
    case Buttons::YesNoCancelAll:
        return a == Answer::Yes || a == Answer::No || a == Answer::Cancel || a == Answer::All;
    case Buttons::Cancel: return a == Answer::Cancel;
    }
    return false;
}

// What a box answers when it is closed without a button.
Answer escapeAnswer(Buttons b)
{
    switch (b) {
    case Buttons::OK: return Answer::OK;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

void warnUnexpected(const Question &q)
{
    qWarning("Dialogs: unexpected question (no scripted answer): caption \"%s\", text \"%s\"",
             qPrintable(q.caption), qPrintable(q.text));
}

QString programCaption()
{
    QString c = QGuiApplication::applicationDisplayName();
    if (c.isEmpty())
        c = QCoreApplication::applicationName();
    return c;
}

} // namespace

QString answerName(Answer a)
{
    switch (a) {
    case Answer::OK: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    case Answer::All: return QStringLiteral("All");
    }
    return QString();
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Which characters of a line belong to a path (see layoutMessagePaths).
QList<bool> pathMask(const QString &line)
{
    QList<bool> mask(line.size(), false);
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar before = i > 0 ? line.at(i - 1) : QChar();
        const bool starts = line.at(i) == QLatin1Char('/') && i + 1 < n && !isBlank(line.at(i + 1))
                            && (i == 0 || isBlank(before) || before == QLatin1Char('"') || before == QLatin1Char('\'')
                                || before == QLatin1Char('(') || before == QLatin1Char('['));
        if (!starts) {
            ++i;
            continue;
        }
        qsizetype end = n;
        if (before == QLatin1Char('"') || before == QLatin1Char('\'')) {
            const qsizetype close = line.indexOf(before, i);
            end = close < 0 ? n : close;
        } else {
            bool lineStart = true;
            for (qsizetype k = 0; k < i; ++k)
                lineStart = lineStart && isBlank(line.at(k));
            if (lineStart) {
                while (end > i && isBlank(line.at(end - 1)))
                    --end;
            } else {
                end = i;
                while (end < n && !isBlank(line.at(end)))
                    ++end;
            }
        }
        for (qsizetype k = i; k < end; ++k)
            mask[k] = true;
        i = end;
    }
    return mask;
}

} // namespace

namespace {

// The end of the longest piece of text from start that is no wider than width (one character
// at the least): after its last blank that fits, unless the piece runs to the text's end, else
// after the last character that fits.
qsizetype fittingEnd(const QString &text, qsizetype start, const QFontMetrics &fm, int width)
{
    // The characters' widths added up, then the piece measured whole (kerning may make it a
    // little wider) and shortened until it fits.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(start);
    QList<qsizetype> ends;
    qsizetype afterBlank = -1;
    int sum = 0;
    for (qsizetype prev = start, end = graphemes.toNextBoundary(); end > 0; prev = end, end = graphemes.toNextBoundary()) {
        sum += fm.horizontalAdvance(text.mid(prev, end - prev));
        if (!ends.isEmpty() && sum > width)
            break;
        ends << end;
        if (isBlank(text.at(end - 1)) && end < text.size() && !isBlank(text.at(end)))
            afterBlank = ends.size() - 1;
    }
    while (ends.size() > 1 && fm.horizontalAdvance(text.mid(start, ends.last() - start)) > width)
        ends.removeLast();
    return afterBlank >= 0 && afterBlank < ends.size() && ends.last() < text.size() ? ends.at(afterBlank) : ends.last();
}

// A text wider than width cut into pieces that are not (see fittingEnd). Nothing is dropped.
QStringList cutToWidth(const QString &text, const QFontMetrics &fm, int width)
{
    QStringList pieces;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = fittingEnd(text, start, fm, width);
        pieces << text.mid(start, end - start);
        start = end;
    }
    return pieces;
}

// One line that holds a path, broken into lines no wider than width (see layoutMessagePaths).
QStringList breakPathLine(const QString &line, const QList<bool> &mask, const QFontMetrics &fm, int width)
{
    // The words: the runs between the blanks outside a path (a path with what is written against
    // it is one word). sep holds the blanks before a word; they are dropped at a break.
    struct Word { QString sep, text; qsizetype from = 0; };
    QList<Word> words;
    bool leading = true; // (blanks at the start of the line stay with its first word)
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        leading = leading && isBlank(c);
        if (!mask.at(i) && isBlank(c) && !leading) {
            if (words.isEmpty() || !words.last().text.isEmpty())
                words << Word{QString(), QString(), i};
            words.last().sep += c;
            continue;
        }
        if (words.isEmpty())
            words << Word{QString(), QString(), i};
        if (words.last().text.isEmpty())
            words.last().from = i;
        words.last().text += c;
    }
    // A word wider than the line is broken after the "/" of its path (not the root's: a path does
    // not begin on a line of its own) and a piece still too wide inside itself; those pieces join
    // without a separator.
    struct Piece { QString sep, text; };
    QList<Piece> pieces;
    for (const Word &w : std::as_const(words)) {
        if (w.text.isEmpty())
            continue;
        if (fm.horizontalAdvance(w.text) <= width) {
            pieces << Piece{w.sep, w.text};
            continue;
        }
        QStringList parts{QString()};
        for (qsizetype k = 0; k < w.text.size(); ++k) {
            const qsizetype i = w.from + k;
            parts.last() += line.at(i);
            if (mask.at(i) && line.at(i) == QLatin1Char('/') && i > 0 && mask.at(i - 1) && i + 1 < line.size()
                && mask.at(i + 1) && k + 1 < w.text.size())
                parts << QString();
        }
        QString sep = w.sep;
        for (const QString &part : std::as_const(parts)) {
            pieces << Piece{sep, part};
            sep.clear();
        }
    }
    // A piece wider than a line (a name, a word) fills the rest of the line it starts on and as
    // many lines after it as it needs. (current is empty only before the first piece, whose
    // blanks at the start of the line stay.)
    QStringList broken;
    QString current;
    for (const Piece &p : std::as_const(pieces)) {
        if (fm.horizontalAdvance(current + p.sep + p.text) <= width) {
            current += p.sep + p.text;
            continue;
        }
        if (!current.isEmpty() && fm.horizontalAdvance(p.text) <= width) {
            broken << current;
            current = p.text;
            continue;
        }
        QString head = current + p.sep;
        for (qsizetype start = 0; start < p.text.size();) {
            const qsizetype end = fittingEnd(p.text, start, fm, width - fm.horizontalAdvance(head));
            if (!head.isEmpty() && fm.horizontalAdvance(head + p.text.mid(start, end - start)) > width) {
                // not a character of it fits beside what the line holds
                if (!current.isEmpty())
                    broken << current;
                current.clear();
                head.clear();
                continue;
            }
            current = head + p.text.mid(start, end - start);
            start = end;
            if (start < p.text.size()) {
                broken << current;
                current.clear();
                head.clear();
            }
        }
    }
    broken << current;
    return broken;
}

} // namespace

QString layoutMessagePaths(const QString &text, const QFontMetrics &fm, int usualWidth, int maxWidth, int *widest)
{
    // Lines end with CR LF or LF; each keeps its own ending.
    struct Line { QString text, ending; QList<bool> mask; };
    QList<Line> lines;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype stop = lf < 0 ? text.size() : lf;
        const bool cr = stop > from && text.at(stop - 1) == QLatin1Char('\r');
        Line l;
        l.text = text.mid(from, stop - from - (cr ? 1 : 0));
        l.ending = lf < 0 ? QString() : (cr ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        l.mask = pathMask(l.text);
        lines << l;
        if (lf < 0)
            break;
        from = stop + 1;
    }
    // The width the lines are broken to: the usual one, or as wide as the widest path with what
    // is written against it (up to maxWidth), so that it stays on one line.
    int width = std::max(1, std::min(usualWidth, maxWidth));
    // In a text without a path, a word wider than the usual width (a long file name) is laid out
    // as a path is: the box would cut it.
    if (std::none_of(lines.cbegin(), lines.cend(), [](const Line &l) { return l.mask.contains(true); }))
        for (Line &l : lines)
            for (qsizetype i = 0; i < l.text.size();) {
                qsizetype end = i;
                while (end < l.text.size() && !isBlank(l.text.at(end)))
                    ++end;
                if (end > i && fm.horizontalAdvance(l.text.mid(i, end - i)) > width)
                    for (qsizetype k = i; k < end; ++k)
                        l.mask[k] = true;
                i = end + 1;
            }
    bool anyPath = false;
    for (const Line &l : std::as_const(lines)) {
        for (qsizetype i = 0; i < l.text.size(); ++i) {
            if (!l.mask.at(i))
                continue;
            anyPath = true;
            qsizetype a = i, b = i;
            while (a > 0 && (l.mask.at(a - 1) || !isBlank(l.text.at(a - 1))))
                --a;
            while (b < l.text.size() && (l.mask.at(b) || !isBlank(l.text.at(b))))
                ++b;
            width = std::max(width, std::min(maxWidth, fm.horizontalAdvance(l.text.mid(a, b - a))));
            i = b;
        }
    }
    if (widest)
        *widest = 0;
    if (!anyPath)
        return text;
    int wide = 0;
    QString out;
    for (const Line &l : std::as_const(lines)) {
        if (!l.mask.contains(true)) {
            // The box wraps such a line at its blanks; only a word wider than the box is broken
            // here, as the box would cut it.
            QStringList words = l.text.split(QLatin1Char(' '));
            for (QString &w : words)
                if (fm.horizontalAdvance(w) > width)
                    w = cutToWidth(w, fm, width).join(QLatin1Char('\n'));
            out += words.join(QLatin1Char(' ')) + l.ending;
            continue;
        }
        const QStringList broken = fm.horizontalAdvance(l.text) <= width ? QStringList{l.text}
                                                                           : breakPathLine(l.text, l.mask, fm, width);
        for (const QString &b : broken)
            wide = std::max(wide, fm.horizontalAdvance(b));
        out += broken.join(QLatin1Char('\n')) + l.ending;
    }
    if (widest)
        *widest = wide;
    return out;
}

namespace {

// A message box keeps its paths whole and shows all its text: the lines that hold a path are
// laid out by layoutMessagePaths for the box's usual text width, or for the widest label the box
// can have on its screen where a path needs it, and the label is made as wide as the widest of
// them. (QMessageBox wraps its text at half the screen's width, at most 500 pixels, breaking a
// path at a blank or a hyphen; it grows at most to the screen's width less 480 pixels, 1000 at
// most, or the whole width of a small screen, and cuts what is wider.)
void keepPathsWhole(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    // (A text in HTML lays itself out.)
    if (!label || box.textFormat() == Qt::RichText
        || (box.textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return;
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int hardLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const int softLimit = std::min(screenWidth / 2, 500);
    int chrome = 0;
    if (QLayout *l = box.layout())
        chrome += l->contentsMargins().left() + l->contentsMargins().right();
    if (auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")); icon && !icon->pixmap().isNull())
        chrome += icon->sizeHint().width() + box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) + 12;
    // Room for the text layout's rounding beside the widths the metrics give.
    constexpr int slack = 6;
    int widest = 0;
    const QString text = layoutMessagePaths(label->text(), label->fontMetrics(), softLimit - chrome - 2 * slack,
                                            hardLimit - chrome - 2 * slack, &widest);
    if (widest == 0)
        return;
    box.setText(text);
    // Only a path line wider than the box's usual text width widens the label; a narrower one
    // fits as the box lays itself out, and a minimum width there would keep the box from
    // wrapping its other lines (it wraps only a text wider than its usual width).
    if (widest + slack > softLimit - chrome)
        label->setMinimumWidth(widest + slack);
}

Answer messageBoxImpl(const QString &caption, const QString &text, Kind kind, Buttons buttons, const Answer *defaultButton)
{
    if (DialogScript *s = DialogScript::current()) {
        Question q;
        q.type = QuestionType::Message;
        q.caption = caption;
        q.text = text;
        q.kind = kind;
        q.buttons = buttons;
        if (defaultButton) {
            q.hasDefaultButton = true;
            q.defaultButton = *defaultButton;
        }
        DialogScript::Scripted a;
        const bool taken = s->take(DialogScript::Scripted::Message, a);
        if (!taken || !buttonAllowed(buttons, a.answer)) {
            q.unexpected = true;
            s->record(q);
            if (taken)
                qWarning("Dialogs: scripted answer %s does not fit the buttons %s", qPrintable(answerName(a.answer)),
                         qPrintable(buttonsName(buttons)));
            warnUnexpected(q);
            // Cancel where the box has it, else its escape answer.
            return buttonAllowed(buttons, Answer::Cancel) ? Answer::Cancel : escapeAnswer(buttons);
        }
        s->record(q);
        return a.answer;
    }

    QMessageBox box(activeParent());
    box.setWindowTitle(caption);
    box.setText(text);
    // A path or an address in a message can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (kind) {
    case Kind::None: box.setIcon(QMessageBox::NoIcon); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    keepPathsWhole(box);
    QPushButton *allButton = nullptr;
    switch (buttons) {
    case Buttons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNoCancelAll:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        allButton = box.addButton(QObject::tr("All"), QMessageBox::YesRole);
        break;
    case Buttons::Cancel: box.setStandardButtons(QMessageBox::Cancel); break;
    }
    if (defaultButton && buttonAllowed(buttons, *defaultButton)) {
        switch (*defaultButton) {
        case Answer::OK: box.setDefaultButton(QMessageBox::Ok); break;
        case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
        case Answer::No: box.setDefaultButton(QMessageBox::No); break;
        case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
        case Answer::All: box.setDefaultButton(allButton); break;
        }
    }
    // A message box sizes itself to its text; a caption longer than that would be cut in the
    // title bar, so a spacer below the text widens the box.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int need = captionWidth(&box, caption);
        if (box.sizeHint().width() < need)
            grid->addItem(new QSpacerItem(need - grid->contentsMargins().left() - grid->contentsMargins().right(), 0,
                                          QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (allButton && clicked == allButton)
        return Answer::All;
    switch (box.standardButton(clicked)) {
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return escapeAnswer(buttons);
    }
}

} // namespace

Answer messageBox(const QString &caption, const QString &text, Kind kind, Buttons buttons)
{
    return messageBoxImpl(caption, text, kind, buttons, nullptr);
}

Answer messageBox(const QString &caption, const QString &text, Kind kind, Buttons buttons, Answer defaultButton)
{
    return messageBoxImpl(caption, text, kind, buttons, &defaultButton);
}

void showMessage(const QString &text)
{
    messageBox(programCaption(), text, Kind::None, Buttons::OK);
}

bool inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    if (DialogScript *s = DialogScript::current()) {
        Question q;
        q.type = QuestionType::Input;
        q.caption = caption;
        q.text = prompt;
        q.value = value;
        DialogScript::Scripted a;
        if (!s->take(DialogScript::Scripted::Input, a)) {
            q.unexpected = true;
            s->record(q);
            warnUnexpected(q);
            return false;
        }
        s->record(q);
        if (a.ok)
            value = a.value;
        return a.ok;
    }
    // The prompt over the line, OK and Cancel below, at a size that shows the caption whole.
    QDialog dlg(activeParent());
    dlg.setObjectName(QStringLiteral("InputQuery"));
    dlg.setWindowTitle(caption);
    auto *label = new QLabel(prompt, &dlg);
    auto *edit = new QLineEdit(value, &dlg);
    edit->setObjectName(QStringLiteral("EditValue"));
    edit->selectAll();
    label->setBuddy(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('n'))));
    fixDialogSize(&dlg);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

namespace {
QString scriptedPath(QuestionType type, const QString &caption, const QString &folder,
                     const QString &proposed, const QString &filter, const QString &ext, bool &handled)
{
    handled = false;
    DialogScript *s = DialogScript::current();
    if (!s)
        return QString();
    handled = true;
    Question q;
    q.type = type;
    q.caption = caption;
    q.folder = folder;
    q.value = proposed;
    q.filter = filter;
    q.defaultExtension = ext;
    DialogScript::Scripted a;
    if (!s->take(DialogScript::Scripted::Path, a)) {
        q.unexpected = true;
        s->record(q);
        warnUnexpected(q);
        return QString();
    }
    s->record(q);
    return a.ok ? a.value : QString();
}

QString withDefaultExtension(const QString &path, const QString &ext)
{
    if (path.isEmpty() || ext.isEmpty())
        return path;
    if (QFileInfo(path).suffix().isEmpty())
        return path + QLatin1Char('.') + ext;
    return path;
}
} // namespace

QString openFile(const QString &caption, const QString &folder, const QString &filter)
{
    bool handled = false;
    const QString p = scriptedPath(QuestionType::OpenFile, caption, folder, QString(), filter, QString(), handled);
    if (handled)
        return p;
    QFileDialog dlg(activeParent(), caption, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    fitFileDialogColumns(&dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString saveFile(const QString &caption, const QString &folder, const QString &proposed,
                 const QString &filter, const QString &defaultExtension)
{
    bool handled = false;
    const QString p = scriptedPath(QuestionType::SaveFile, caption, folder, proposed, filter,
                                   defaultExtension, handled);
    if (handled)
        return withDefaultExtension(p, defaultExtension);

    QFileDialog dlg(activeParent(), caption, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The overwrite questions are the callers' own.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!defaultExtension.isEmpty())
        dlg.setDefaultSuffix(defaultExtension);
    if (!proposed.isEmpty())
        dlg.selectFile(proposed);
    fitFileDialogColumns(&dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return withDefaultExtension(dlg.selectedFiles().constFirst(), defaultExtension);
}

QString selectFolder(const QString &caption, const QString &folder)
{
    // A chooser opened on a folder that does not exist shows nothing to choose.
    const QString start = startFolder(folder);
    bool handled = false;
    const QString p = scriptedPath(QuestionType::SelectFolder, caption, start, QString(), QString(), QString(), handled);
    if (handled)
        return p;
    QFileDialog dlg(activeParent(), caption, start);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    fitFileDialogColumns(&dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString startFolder(const QString &folder)
{
    // The folder itself, else the nearest folder above it that exists (never
    // the root), else home.
    if (folder.isEmpty())
        return QDir::homePath();
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!f.isEmpty() && f != QLatin1String("/")) {
        if (QFileInfo(f).isDir())
            return f;
        const QString up = QFileInfo(f).absolutePath();
        if (up == f)
            break;
        f = up;
    }
    return QDir::homePath();
}

// ---- the look of the fixed dialogs --------------------------------------------

Qt::WindowFlags fixedDialogFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
           | Qt::MSWindowsFixedSizeDialogHint;
}

int captionWidth(const QWidget *window, const QString &caption)
{
    // Title bars draw their caption bold; the icon, the close button and the bar's margins take
    // about as much again as a short word.
    QFont f = window ? window->font() : QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(caption) + 120;
}

void fixDialogSize(QDialog *dialog)
{
    if (!dialog)
        return;
    const Qt::WindowFlags type = dialog->windowFlags() & Qt::WindowType_Mask;
    dialog->setWindowFlags((fixedDialogFlags() & ~Qt::WindowType_Mask) | type);
    if (QLayout *l = dialog->layout()) {
        // A layout that sets the window's minimum and maximum itself would undo the fixed size
        // when the dialog shows.
        l->setSizeConstraint(QLayout::SetDefaultConstraint);
        l->activate();
    }
    const QSize hint = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    dialog->setFixedSize(std::max(hint.width(), captionWidth(dialog, dialog->windowTitle())), hint.height());
}

namespace {

bool fitColumnsNow(QFileDialog *dialog);

// Fits the columns when the dialog shows, for a dialog that makes its widgets only then.
class FitOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *d = qobject_cast<QFileDialog *>(watched); d && fitColumnsNow(d))
                deleteLater();
        }
        return false;
    }
};

bool fitColumnsNow(QFileDialog *dialog)
{
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree)
        return false; // the platform's own dialog lays out its columns itself
    QHeaderView *header = tree->header();
    const QFontMetrics body(tree->font());
    const QFontMetrics head(header->font());
    // Room for the section's padding and the sort arrow, beside the text.
    const int room = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
                     + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 24;
    const QString date = QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(22, 58)), QLocale::ShortFormat);
    // The kinds are the MIME types' comments of the files the programs open.
    QStringList kinds{QStringLiteral("Folder")};
    const QMimeDatabase mime;
    for (const char *name : {"application/yaml", "text/plain", "text/csv", "application/json", "application/zip"})
        kinds << mime.mimeTypeForName(QLatin1String(name)).comment();
    const QStringList samples[] = {{QStringLiteral("1023.99 KiB"), QStringLiteral("999.99 MiB")}, kinds, {date}};
    const auto *model = header->model();
    int columns = 0;
    for (int c = 1; c <= 3 && model && c < model->columnCount(); ++c) {
        int w = head.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
        for (const QString &t : samples[c - 1])
            w = std::max(w, body.horizontalAdvance(t));
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        header->resizeSection(c, w + room);
        columns += w + room;
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Wide enough for the columns beside a name of some length, within the screen.
    QSize size = dialog->size().expandedTo(QSize(columns + body.horizontalAdvance(QString(32, QLatin1Char('n'))) + 220, 460));
    if (const QScreen *screen = dialog->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    dialog->resize(size);
    return true;
}

} // namespace

void fitFileDialogColumns(QFileDialog *dialog)
{
    if (dialog && !fitColumnsNow(dialog))
        dialog->installEventFilter(new FitOnShow(dialog));
}

// ---- DialogScript -----------------------------------------------------------

// ---- modal dialogs the window manager minimises ---------------------------

namespace {

bool isModalDialog(const QWidget *w)
{
    return w && w->isWindow() && w->isModal() && w->isVisible();
}

// The windows a minimised modal dialog takes with it: every other visible window of the
// program that is not minimised already (popups and tool tips aside).
QList<QWidget *> windowsBlockedBy(const QWidget *dialog)
{
    QList<QWidget *> out;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *t : tops) {
        if (t == dialog || !t->isVisible() || t->isMinimized())
            continue;
        const Qt::WindowType type = t->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        out << t;
    }
    return out;
}

class ModalKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (m_busy || (event->type() != QEvent::WindowStateChange && event->type() != QEvent::WindowActivate))
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || !w->isWindow())
            return false;
        m_busy = true;
        if (event->type() == QEvent::WindowStateChange) {
            const bool was = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
            if (!was && w->isMinimized() && isModalDialog(w))
                minimiseWith(w);
            else if (was && !w->isMinimized())
                restoreFrom(w);
        } else if (!isModalDialog(w)) {
            // Activated while a modal dialog is minimised: the dialog comes back.
            restoreFrom(w);
        }
        m_busy = false;
        return false;
    }

private:
    void minimiseWith(QWidget *dialog)
    {
        for (QWidget *t : windowsBlockedBy(dialog)) {
            m_minimised << QPointer<QWidget>(t);
            t->showMinimized();
        }
    }

    // One of the program's windows shows again: so do the windows minimised with a dialog, and
    // every modal dialog that is minimised, the top one in front.
    void restoreFrom(QWidget *w)
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!isModalDialog(modal)) {
            m_minimised.clear();
            return;
        }
        if (!modal->isMinimized() && m_minimised.isEmpty())
            return;
        const QList<QPointer<QWidget>> windows = std::exchange(m_minimised, {});
        for (const QPointer<QWidget> &t : windows)
            if (t && t != w && t->isVisible() && t->isMinimized())
                t->showNormal();
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *t : tops)
            if (t != modal && isModalDialog(t) && t->isMinimized())
                t->showNormal();
        if (modal->isMinimized())
            modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }

    QList<QPointer<QWidget>> m_minimised;
    bool m_busy = false;
};

} // namespace

void keepModalDialogsReachable()
{
    static QPointer<ModalKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new ModalKeeper(qApp);
    qApp->installEventFilter(keeper);
}

DialogScript::DialogScript() : m_outer(g_script)
{
    g_script = this;
}

DialogScript::~DialogScript()
{
    if (!m_answers.isEmpty())
        qWarning("Dialogs: %d scripted answer(s) were not used", int(m_answers.size()));
    // Scripts nest like scopes.
    if (g_script == this)
        g_script = m_outer;
}

DialogScript *DialogScript::current()
{
    return g_script;
}

DialogScript &DialogScript::answer(Answer a)
{
    m_answers.append({Scripted::Message, a, QString(), true});
    return *this;
}

DialogScript &DialogScript::input(const QString &value)
{
    m_answers.append({Scripted::Input, Answer::OK, value, true});
    return *this;
}

DialogScript &DialogScript::inputCancel()
{
    m_answers.append({Scripted::Input, Answer::Cancel, QString(), false});
    return *this;
}

DialogScript &DialogScript::path(const QString &p)
{
    m_answers.append({Scripted::Path, Answer::OK, p, true});
    return *this;
}

DialogScript &DialogScript::pathCancel()
{
    m_answers.append({Scripted::Path, Answer::Cancel, QString(), false});
    return *this;
}

QList<Question> DialogScript::unexpected() const
{
    QList<Question> out;
    for (const Question &q : m_questions)
        if (q.unexpected)
            out.append(q);
    return out;
}

void DialogScript::clear()
{
    m_answers.clear();
    m_questions.clear();
}

bool DialogScript::take(Scripted::Sort sort, Scripted &out)
{
    // An answer of another sort stays where it is: the question is unexpected.
    if (m_answers.isEmpty() || m_answers.constFirst().sort != sort)
        return false;
    out = m_answers.takeFirst();
    return true;
}

} // namespace Dialogs
