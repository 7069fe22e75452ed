#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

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
    bool ok = false;
    const QString v = QInputDialog::getText(activeParent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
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
    return QFileDialog::getOpenFileName(activeParent(), caption, folder, filter);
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
    return QFileDialog::getExistingDirectory(activeParent(), caption, start);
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

// ---- DialogScript -----------------------------------------------------------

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
