// Dialogs: every question the programs ask the user goes through here.
//
// One function per kind: message box, input query, open file, save file,
// select folder. The real dialogs are modal and centred on the active window.
//
// Tests install a DialogScript: while one lives, no dialog is shown; each
// question is recorded (kind of dialog, caption, text, icon kind, buttons, the
// preset value) and answered by the next scripted answer, in order. A question
// for which no answer (or an answer of the wrong sort, or a button the box does
// not have) is scripted never blocks: it is recorded as unexpected, a warning
// is printed and it is answered Cancel / false / empty.
#pragma once

#include <QList>
#include <Qt>
#include <QString>
#include <QStringList>

class QDialog;
class QFileDialog;
class QFontMetrics;
class QWidget;

namespace Dialogs {

// The icon of a message box. None is a plain box without icon.
enum class Kind { None, Warning, Error, Information, Confirmation };
// The button sets. YesNoCancelAll is Yes, No, Cancel and "All".
enum class Buttons { OK, YesNo, YesNoCancel, OKCancel, YesNoCancelAll, Cancel };
// The answer of a message box. Cancel is also the answer of a box closed
// without a button (Escape, title bar) when it has a Cancel button; a box
// without Cancel closed that way answers No (Yes/No) or OK (OK).
enum class Answer { OK, Cancel, Yes, No, All };

Answer messageBox(const QString &caption, const QString &text, Kind kind, Buttons buttons);
// The same with the button that Enter presses (a question whose safe answer is No).
Answer messageBox(const QString &caption, const QString &text, Kind kind, Buttons buttons, Answer defaultButton);
// A plain message box with the program's caption, no icon and OK.
void showMessage(const QString &text);

// Asks for a line of text; value is the preset in and the answer out (only
// changed on OK). Returns false on Cancel.
bool inputQuery(const QString &caption, const QString &prompt, QString &value);

// filter uses Qt's form: "YML files (*.yml);;All files (*)". Each returns the
// chosen path, or an empty string on Cancel.
QString openFile(const QString &caption, const QString &folder, const QString &filter);
// proposed: a proposed file name (or path); defaultExtension ("yml", without
// dot) is appended when the chosen name has no extension.
QString saveFile(const QString &caption, const QString &folder, const QString &proposed,
                 const QString &filter, const QString &defaultExtension);
// Starts in folder when it exists (see startFolder).
QString selectFolder(const QString &caption, const QString &folder);
// The folder a chooser opens on for folder: folder itself when it exists,
// else the nearest folder above it that exists (not the root), else home.
QString startFolder(const QString &folder);

QString answerName(Answer a);

// The text of a message box laid out for the paths it holds, by the widths fm measures. The lines
// that hold a path are broken into lines no wider than usualWidth, or than the widest path with
// what is written against it (up to maxWidth), so that a path stays whole on one line where it
// fits maxWidth: they break at the blanks outside a path (dropped there), inside a path only after
// a "/" and only where the path is wider than maxWidth, and inside a name (or a word) only where
// it alone is that wide, after a blank where it has one. A word wider than that width in another
// line is broken inside too (the box wraps such lines itself, at their blanks). Nothing else is
// dropped, nothing added but line breaks. A path is a text that begins with "/" at the start of a
// line (it runs to the line's end), after a quote (to the closing quote) or after a blank or
// bracket (to the next blank). In a text without a path, a word wider than usualWidth (a long file
// name) counts as one; a text without either is returned as it is. *widest is set to the
// width of the widest line that holds a path (0 when there is none).
QString layoutMessagePaths(const QString &text, const QFontMetrics &fm, int usualWidth, int maxWidth, int *widest);

// ---- the look of the programs' fixed dialogs ------------------------------

// The window flags of a dialog that is neither minimised, maximised nor resized: a title with the
// system menu and a close button.
Qt::WindowFlags fixedDialogFlags();
// The width a window needs for its caption to show whole in the window manager's title bar (its
// icon and buttons included).
int captionWidth(const QWidget *window, const QString &caption);
// Fixes a dialog at its size hint, made as wide as its caption needs, with fixedDialogFlags():
// the window manager then offers neither a resize handle along its bottom nor minimise and
// maximise buttons. Call it once its layout is complete.
void fixDialogSize(QDialog *dialog);
// The columns of a file dialog's detail view as wide as their texts (size, kind, date), the name
// taking the rest; the dialog sized to show them.
void fitFileDialogColumns(QFileDialog *dialog);

// ---- modal dialogs the window manager minimises ---------------------------

// Keeps the program usable when the window manager minimises a modal dialog (some offer Minimise
// on every dialog): the program's other windows, which the dialog blocks, are minimised with it,
// and restoring or activating one of them brings the dialog back (and restoring the dialog brings
// them back). Without it the main window would stay on screen, ignoring every click, with no
// dialog to be seen. Installs itself once for the application; later calls do nothing.
void keepModalDialogsReachable();

// ---- scripted answers for tests ------------------------------------------

enum class QuestionType { Message, Input, OpenFile, SaveFile, SelectFolder };

struct Question
{
    QuestionType type = QuestionType::Message;
    QString caption;
    QString text;    // message text, input prompt
    Kind kind = Kind::None;
    Buttons buttons = Buttons::OK;
    QString value;   // input preset, proposed file name
    QString folder;  // start folder of file dialogs
    QString filter;
    QString defaultExtension;
    bool hasDefaultButton = false; // a message box that names its default button
    Answer defaultButton = Answer::OK;
    bool unexpected = false; // no fitting scripted answer was there
};

class DialogScript
{
public:
    DialogScript();   // installs itself (a nested script hides the outer one)
    ~DialogScript();  // uninstalls; warns about unused answers
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // Scripted answers, taken in order.
    DialogScript &answer(Answer a);                  // next message box
    DialogScript &input(const QString &value);       // next input query: OK with value
    DialogScript &inputCancel();                     // next input query: Cancel
    DialogScript &path(const QString &path);         // next open / save / folder dialog
    DialogScript &pathCancel();                      // next file dialog: Cancel

    const QList<Question> &questions() const { return m_questions; }
    // The questions that got no fitting answer.
    QList<Question> unexpected() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear(); // forget questions and remaining answers

    // Internal: used by the dialog functions.
    struct Scripted
    {
        enum Sort { Message, Input, Path } sort;
        Answer answer = Answer::Cancel;
        QString value;
        bool ok = true;
    };
    static DialogScript *current();
    bool take(Scripted::Sort sort, Scripted &out);
    void record(const Question &q) { m_questions.append(q); }

private:
    QList<Scripted> m_answers;
    QList<Question> m_questions;
    DialogScript *m_outer = nullptr;
};

} // namespace Dialogs
