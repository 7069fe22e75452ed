// The match panel's editing, the field dialogs, saving a match and the match commands.
#include "fmMain.h"

#include "Clock.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "Metadata.h"
#include "VersionInfo.h"
#include "fDate.h"
#include "fmChgOpts.h"
#include "fmFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace Orvane::YAML;

namespace {

std::string u8(const QString &s)
{
    return s.toUtf8().toStdString();
}

// A memo's text as typed: toPlainText() would turn no-break spaces into blanks. A text too long
// for the memo (see SetMemoText) is the one kept aside.
QString memoText(const QPlainTextEdit *memo)
{
    const QVariant kept = memo->property(TfMain::KeptTextProperty);
    if (kept.isValid())
        return kept.toString();
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString trimmed(const QLineEdit *e)
{
    return e->text().trimmed();
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

void addTexts(const IYAMLSequencePtr &seq, const QStringList &items)
{
    for (const QString &item : items)
        seq->AddValue(u8(item), std::string());
}

// The keys the panel shows; a save rebuilds exactly these.
const std::set<std::string> &panelKeys()
{
    static const std::set<std::string> keys = {
        "trigger", "regex", "triggers", "replace", "html", "image_path", "markdown", "label",
        "search_terms", "comment", "word", "left_word", "right_word", "force_mode",
        "propagate_case", "uppercase_style", "vars", "form"};
    return keys;
}

const std::set<std::string> &panelVarTypes()
{
    static const std::set<std::string> types = {"clipboard", "date", "choice", "random", "echo", "script", "shell"};
    return types;
}

std::string typeOf(const IYAMLValuePtr &var)
{
    if (!var || !var->IsMapping())
        return std::string();
    IYAMLValuePtr t;
    if (!var->TryGetValue("type", t) || !t || !t->IsScalar())
        return std::string();
    return t->AsString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// editing

void TfMain::AttachPanelHandlers()
{
    for (QLineEdit *e : {EditClip, EditCmt, EditDate, EditFmt, EditLbl, EditLoc, EditOff, EditST, EditTgr,
                         EditTz, EditChoice, EditRnd, EditNameEcho, EditParamsEcho, EditCmd, EditLang, EditPath})
        connect(e, &QLineEdit::textChanged, this, &TfMain::EditMtchChange);
    for (QPlainTextEdit *m : {MemoChoice, MemoForm, MemoRnd, MemoRepl})
        connect(m, &QPlainTextEdit::textChanged, this, &TfMain::EditMtchChange);
    connect(ChkCaps, &QCheckBox::clicked, this, &TfMain::EditMtchChange);
    connect(ChkCaps, &QCheckBox::toggled, this, &TfMain::EditMtchChange);
    for (QRadioButton *r : {RadClip, RadKeys, RadWdAll, RadWdLt, RadWdRt})
        connect(r, &QRadioButton::toggled, this, &TfMain::EditMtchChange);
    connect(PgCtrlVar, &QTabWidget::currentChanged, this, &TfMain::PgCtrlVarChange);
    connect(PgCtrlMtch, &QTabWidget::currentChanged, this, [this](int index) {
        if (PgCtrlMtch->widget(index) == TabEdit)
            TabEditShow();
    });
    connect(BtnTgrs, &QPushButton::clicked, this, &TfMain::BtnTgrsClick);
    connect(BtnST, &QPushButton::clicked, this, &TfMain::BtnSTClick);
    connect(BtnChoice, &QPushButton::clicked, this, &TfMain::BtnChoiceClick);
    connect(BtnRnd, &QPushButton::clicked, this, &TfMain::BtnRndClick);
    connect(BtnForm, &QPushButton::clicked, this, &TfMain::BtnFormClick);
    connect(BtnFmt, &QPushButton::clicked, this, &TfMain::BtnFmtClick);
    connect(BBMtch3Save, &QAction::triggered, this, &TfMain::BBMtch3SaveClick);
    connect(BBMtch2Clone, &QAction::triggered, this, &TfMain::BBMtch2CloneClick);
    connect(BBMtch1Del, &QAction::triggered, this, &TfMain::BBMtch1DelClick);
    for (QWidget *w : {static_cast<QWidget *>(EditTgr), static_cast<QWidget *>(EditST), static_cast<QWidget *>(EditFmt),
                       static_cast<QWidget *>(MemoChoice), static_cast<QWidget *>(MemoRnd), static_cast<QWidget *>(MemoForm)})
        w->installEventFilter(this);
}

bool TfMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        QPushButton *to = nullptr;
        if (watched == EditTgr)
            to = BtnTgrs->isVisible() ? BtnTgrs : nullptr; // EditTgrEnter
        else if (watched == EditST)
            to = BtnST;
        else if (watched == EditFmt)
            to = BtnFmt;
        else if (watched == MemoChoice)
            to = BtnChoice;
        else if (watched == MemoRnd)
            to = BtnRnd;
        else if (watched == MemoForm)
            to = BtnForm;
        if (to && to->isEnabled())
            to->setFocus();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::SetEditMark(bool on)
{
    const int idx = PgCtrlMtch->indexOf(TabEdit);
    QString caption = PgCtrlMtch->tabText(idx);
    const bool marked = caption.endsWith(QLatin1Char('*'));
    if (on && !marked)
        caption += QLatin1Char('*');
    else if (!on && marked)
        caption.chop(1);
    PgCtrlMtch->setTabText(idx, caption);
}

void TfMain::EditMtchChange()
{
    if (FPanelFilling)
        return;
    if (FMtchNewMode) {
        BBMtch1Del->setEnabled(false);
        BBMtch2Clone->setEnabled(false);
    }
    QWidget *page = PgCtrlVar->currentWidget();
    const bool tgr = !EditTgr->text().trimmed().isEmpty();
    bool filled;
    if (page == TabForm)
        filled = tgr && !MemoForm->toPlainText().trimmed().isEmpty();
    else if (page == TabScript)
        filled = tgr && !trimmed(EditLang).isEmpty() && !trimmed(EditPath).isEmpty();
    else if (page == TabShl)
        filled = tgr && !trimmed(EditCmd).isEmpty();
    else
        filled = tgr && !MemoRepl->toPlainText().trimmed().isEmpty();
    if (!filled) {
        BBMtch3Save->setEnabled(false);
        return;
    }
    if (!FMtchChg)
        SetEditMark(true);
    FMtchChg = true;
    BBMtch3Save->setEnabled(true);
    FMtchNotSaved = true;
}

void TfMain::PgCtrlVarChange()
{
    SldrClipSliderChange();
    SldrDateSliderChange();
    SldrChoiceSliderChange();
    SldrRndSliderChange();
    SldrEchoSliderChange();
}

void TfMain::TabEditShow()
{
    ScrollBox->verticalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------------------------------------
// field dialogs

void TfMain::BtnTgrsClick()
{
    auto *dlg = new TfTgrs(this);
    dlg->SetTgrs(EditTgr->text());
    if (dlg->exec() == TfTgrs::ResultOK)
        EditTgr->setText(dlg->GetTgrs());
    delete dlg;
}

void TfMain::BtnSTClick()
{
    auto *dlg = new TfST(this);
    dlg->SetST(EditST->text());
    if (dlg->exec() == TfST::ResultOK)
        EditST->setText(dlg->GetST());
    delete dlg;
}

void TfMain::BtnChoiceClick()
{
    auto *dlg = new TfChoice(this);
    dlg->SetValues(MemoChoice->toPlainText());
    if (dlg->exec() == TfChoice::ResultOK)
        MemoChoice->setPlainText(dlg->GetValues());
    delete dlg;
}

void TfMain::BtnRndClick()
{
    auto *dlg = new TfRnd(this);
    dlg->SetChoices(MemoRnd->toPlainText());
    if (dlg->exec() == TfRnd::ResultOK)
        MemoRnd->setPlainText(dlg->GetChoices());
    delete dlg;
}

void TfMain::BtnFormClick()
{
    auto *dlg = new TfForm(this);
    dlg->MemoForm->setPlainText(MemoForm->toPlainText());
    if (dlg->exec() == TfForm::ResultOK)
        MemoForm->setPlainText(dlg->MemoForm->toPlainText());
    delete dlg;
}

void TfMain::BtnFmtClick()
{
    // The builder's result, when it is closed with its Close button, becomes the format.
    const std::optional<QString> format = TfDate::Execute(this, TDateProgram::Matchdash);
    if (format && !format->trimmed().isEmpty() && EditFmt->isEnabled())
        EditFmt->setText(format->trimmed());
}

// ---------------------------------------------------------------------------------------------
// the unsaved-changes step

int TfMain::ShownMatchIndex() const
{
    if (FShownNode < 0 || FShownNode >= TVTgr->topLevelItemCount())
        return -1;
    return TVTgr->topLevelItem(FShownNode)->data(0, Qt::UserRole).toInt();
}

bool TfMain::ConfirmLeaveMatch(int saveTarget)
{
    if (!FMtchNotSaved)
        return true;
    auto *dlg = new TfChgOpts(nullptr);
    const int result = ShowModalCentred(dlg, this);
    if (result == TfChgOpts::ResultNo) {
        FMtchNotSaved = false;
        FMtchChg = false;
        TVTgrClick(nullptr);
        SetEditMark(false);
        return true;
    }
    if (result != TfChgOpts::ResultYes)
        return false;
    // Yes: save the shown match; a refused panel or failed write keeps the user on the match.
    if (!BBMtch3SaveClickToNode(nullptr, 0, true))
        return false;
    Q_UNUSED(saveTarget)
    return true;
}

void TfMain::ReloadAndSelectMatch(int matchIndex)
{
    LVFileDblClickToNode(nullptr, matchIndex == -1 ? -1 : 0, false);
    if (matchIndex < 0)
        return;
    for (int i = 0; i < TVTgr->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = TVTgr->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == matchIndex) {
            {
                const QSignalBlocker block(TVTgr);
                TVTgr->setCurrentItem(item);
            }
            TVTgr->scrollToItem(item);
            TVTgrClick(nullptr);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// saving

QString TfMain::PanelProblem() const
{
    const QString kind = LblTgr->text();
    if (kind == QLatin1String("triggers")) {
        if (commatext::Split(EditTgr->text()).isEmpty())
            return QStringLiteral("The match has no trigger");
    } else if (EditTgr->text().trimmed().isEmpty()) {
        return QStringLiteral("The match has no trigger");
    }
    if (kind != QLatin1String("trigger") && kind != QLatin1String("regex") && kind != QLatin1String("triggers"))
        return QStringLiteral("The match has no trigger key");
    const bool script = !trimmed(EditLang).isEmpty() && !trimmed(EditPath).isEmpty();
    const bool shell = !trimmed(EditCmd).isEmpty();
    const bool form = !MemoForm->toPlainText().trimmed().isEmpty();
    if (LblRepl->text().isEmpty() && !script && !shell && !form)
        return QStringLiteral("The match has no replacement");
    if (!MemoChoice->toPlainText().trimmed().isEmpty() && trimmed(EditChoice).isEmpty())
        return QStringLiteral("The choice variable has values but no name");
    if (!MemoRnd->toPlainText().trimmed().isEmpty() && trimmed(EditRnd).isEmpty())
        return QStringLiteral("The random variable has choices but no name");
    if (trimmed(EditDate).isEmpty()
        && (!trimmed(EditFmt).isEmpty() || !trimmed(EditOff).isEmpty() || !trimmed(EditLoc).isEmpty() || !trimmed(EditTz).isEmpty()))
        return QStringLiteral("The date variable has parameters but no name");
    if (trimmed(EditNameEcho).isEmpty() && !trimmed(EditParamsEcho).isEmpty())
        return QStringLiteral("The echo variable has a value but no name");
    return QString();
}

namespace {

QString scalarText(const IYAMLValuePtr &v)
{
    return (v && v->IsScalar()) ? QString::fromStdString(v->AsString()) : QString();
}

QStringList itemTextsOf(const IYAMLValuePtr &v)
{
    QStringList out;
    if (!v || !v->IsSequence())
        return out;
    const IYAMLSequencePtr s = v->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i)
        out << scalarText(s->GetItem(i));
    return out;
}

QStringList nonEmpty(const QStringList &items)
{
    QStringList out;
    for (const QString &i : items) {
        if (!i.trimmed().isEmpty())
            out << i.trimmed();
    }
    return out;
}

// Writes key: the old node when it already holds this text (its type and style survive), else
// the text (an empty text as null).
void setText(const IYAMLMappingPtr &m, const std::string &key, const QString &text, const IYAMLValuePtr &old)
{
    if (old && old->IsScalar() && !old->IsNull() && scalarText(old).trimmed() == text.trimmed())
        m->AddOrSetValue(key, old);
    else
        m->AddOrSetValue(key, u8(text), std::string());
}

// Writes a sequence of texts: the old node when its texts are these, else a new sequence.
void setTexts(const IYAMLMappingPtr &m, const std::string &key, const QStringList &items, const IYAMLValuePtr &old)
{
    if (old && old->IsSequence() && nonEmpty(itemTextsOf(old)) == items)
        m->AddOrSetValue(key, old);
    else
        addTexts(m->AddOrSetSequence(key, std::string()), items);
}

using KeyWriter = std::function<void(const IYAMLMappingPtr &, const IYAMLValuePtr &old)>;

// Rewrites a mapping in place: each key of `shown` is written by its writer at its old position
// (new keys at the end, in the given order); a writer may write nothing; other keys stay.
void rewrite(const IYAMLMappingPtr &m, const std::vector<std::pair<std::string, KeyWriter>> &shown)
{
    std::vector<std::pair<std::string, IYAMLValuePtr>> pairs;
    for (int k = 0; k < m->GetCount(); ++k)
        pairs.emplace_back(m->GetKey(k), m->GetValue(m->GetKey(k)));
    m->Clear();
    std::set<std::string> done;
    for (const auto &[key, value] : pairs) {
        auto it = std::find_if(shown.begin(), shown.end(), [&](const auto &s) { return s.first == key; });
        if (it == shown.end()) {
            m->AddOrSetValue(key, value);
        } else if (!done.count(key)) {
            it->second(m, value);
            done.insert(key);
        }
    }
    for (const auto &[key, writer] : shown) {
        if (!done.count(key))
            writer(m, nullptr);
    }
}

IYAMLMappingPtr paramsOf(const IYAMLMappingPtr &var)
{
    IYAMLValuePtr p;
    if (var->TryGetValue("params", p) && p && p->IsMapping())
        return p->AsMapping();
    return var->AddOrSetMapping("params", std::string());
}

} // namespace

void TfMain::RebuildMatch(const IYAMLMappingPtr &m)
{
    // What the panel does not show survives: other keys, and the variables it cannot hold
    // (other types, and all but the last variable of a type, which is the one it shows). A
    // shown variable is updated in place, so its position, its other keys and its other
    // parameters stay.
    std::vector<std::pair<std::string, IYAMLValuePtr>> keptKeys;
    std::vector<IYAMLValuePtr> oldVars;
    for (int k = 0; k < m->GetCount(); ++k) {
        const std::string &key = m->GetKey(k);
        const IYAMLValuePtr value = m->GetValue(key);
        if (!panelKeys().count(key)) {
            keptKeys.emplace_back(key, value);
        } else if (key == "vars" && value && value->IsSequence()) {
            const IYAMLSequencePtr seq = value->AsSequence();
            for (int v = 0; v < seq->GetCount(); ++v)
                oldVars.push_back(seq->GetItem(v));
        }
    }
    m->Clear();

    const QString kind = LblTgr->text();
    if (kind == QLatin1String("triggers"))
        addTexts(m->AddOrSetSequence("triggers", std::string()), commatext::Split(EditTgr->text()));
    else
        m->AddOrSetValue(u8(kind), u8(EditTgr->text()), std::string());
    const QString repl = LblRepl->text();
    if (!repl.isEmpty())
        m->AddOrSetValue(u8(repl), u8(memoText(MemoRepl)), std::string());
    if (!EditLbl->text().isEmpty())
        m->AddOrSetValue("label", u8(EditLbl->text()), std::string());
    if (!EditST->text().isEmpty())
        addTexts(m->AddOrSetSequence("search_terms", std::string()), commatext::Split(EditST->text()));
    if (!EditCmt->text().isEmpty())
        m->AddOrSetValue("comment", u8(EditCmt->text()), std::string());
    if (SldrWord->isChecked()) {
        if (RadWdAll->isChecked())
            m->AddOrSetValue("word", true, std::string());
        else if (RadWdLt->isChecked())
            m->AddOrSetValue("left_word", true, std::string());
        else if (RadWdRt->isChecked())
            m->AddOrSetValue("right_word", true, std::string());
    }
    if (SldrForce->isChecked()) {
        if (RadClip->isChecked())
            m->AddOrSetValue("force_mode", std::string("clipboard"), std::string());
        else if (RadKeys->isChecked())
            m->AddOrSetValue("force_mode", std::string("keys"), std::string());
    }
    if (SldrCase->isChecked()) {
        m->AddOrSetValue("propagate_case", true, std::string());
        if (ChkCaps->isChecked())
            m->AddOrSetValue("uppercase_style", std::string("capitalize_words"), std::string());
    }

    // The variables the panel holds, by type: whether it holds one, and how to write it.
    const bool script = !trimmed(EditLang).isEmpty() && !trimmed(EditPath).isEmpty();
    const bool shell = !trimmed(EditCmd).isEmpty();
    struct PanelVar
    {
        const char *type;
        bool on;
        QString name;     // empty: keep the old name ("output" for a new one)
        std::vector<std::pair<std::string, KeyWriter>> params;
    };
    std::vector<PanelVar> panelVars;
    // A choice or random variable whose items the panel cannot show (mappings) stays while
    // its switch is on.
    auto hasOld = [&](const char *type) {
        return std::any_of(oldVars.begin(), oldVars.end(), [&](const IYAMLValuePtr &v) { return typeOf(v) == type; });
    };
    panelVars.push_back({"clipboard", !trimmed(EditClip).isEmpty(), EditClip->text(), {}});
    {
        PanelVar date{"date", !trimmed(EditDate).isEmpty(), EditDate->text(), {}};
        const std::pair<const char *, QLineEdit *> keys[] = {
            {"format", EditFmt}, {"offset", EditOff}, {"locale", EditLoc}, {"tz", EditTz}};
        for (const auto &[key, edit] : keys) {
            const QString value = trimmed(edit);
            const bool isOffset = edit == EditOff;
            date.params.emplace_back(key, [key = std::string(key), value, isOffset](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                if (value.isEmpty())
                    return;
                bool whole = false;
                const qint64 seconds = value.toLongLong(&whole);
                // Espanso reads the offset as a number of seconds: a whole number stays one.
                if (isOffset && whole && !(old && old->IsScalar() && scalarText(old) == value))
                    p->AddOrSetValue(key, static_cast<std::int64_t>(seconds), std::string());
                else
                    setText(p, key, value, old);
            });
        }
        panelVars.push_back(std::move(date));
    }
    {
        const QStringList values = nonEmptyLines(MemoChoice->toPlainText());
        panelVars.push_back({"choice", !values.isEmpty() || (SldrChoice->isChecked() && hasOld("choice")), EditChoice->text(),
                             {{"values", [values](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) { setTexts(p, "values", values, old); }}}});
        const QStringList choices = nonEmptyLines(MemoRnd->toPlainText());
        panelVars.push_back({"random", !choices.isEmpty() || (SldrRnd->isChecked() && hasOld("random")), EditRnd->text(),
                             {{"choices", [choices](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) { setTexts(p, "choices", choices, old); }}}});
        const QString echo = trimmed(EditParamsEcho);
        panelVars.push_back({"echo", !trimmed(EditNameEcho).isEmpty(), EditNameEcho->text(),
                             {{"echo", [echo](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                   if (!echo.isEmpty())
                                       setText(p, "echo", echo, old);
                               }}}});
        const QStringList args{trimmed(EditLang), trimmed(EditPath)};
        panelVars.push_back({"script", script, QString(),
                             {{"args", [args](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                   // the panel shows the first two arguments; further ones stay
                                   const QStringList oldArgs = itemTextsOf(old);
                                   if (old && old->IsSequence() && oldArgs.mid(0, 2) == args) {
                                       p->AddOrSetValue("args", old);
                                       return;
                                   }
                                   const IYAMLSequencePtr seq = p->AddOrSetSequence("args", std::string());
                                   addTexts(seq, args);
                                   if (old && old->IsSequence()) {
                                       const IYAMLSequencePtr o = old->AsSequence();
                                       for (int i = 2; i < o->GetCount(); ++i)
                                           seq->AddValue(o->GetItem(i));
                                   }
                               }}}});
        const QString cmd = trimmed(EditCmd);
        panelVars.push_back({"shell", shell, QString(),
                             {{"cmd", [cmd](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) { setText(p, "cmd", cmd, old); }}}});
    }
    auto writeVar = [](const IYAMLMappingPtr &var, const PanelVar &pv) {
        const QString name = pv.name;
        const std::string type = pv.type;
        rewrite(var, {{"name", [name](const IYAMLMappingPtr &v, const IYAMLValuePtr &old) {
                           if (!name.isNull())
                               setText(v, "name", name, old);
                           else if (old)
                               v->AddOrSetValue("name", old);
                           else
                               v->AddOrSetValue("name", std::string("output"), std::string());
                       }},
                      {"type", [type](const IYAMLMappingPtr &v, const IYAMLValuePtr &) {
                           v->AddOrSetValue("type", type, std::string());
                       }}});
        if (!pv.params.empty())
            rewrite(paramsOf(var), pv.params);
    };

    IYAMLSequencePtr vars;
    auto varsSeq = [&] {
        if (!vars)
            vars = m->AddOrSetSequence("vars", std::string());
        return vars;
    };
    std::set<std::string> written;
    for (size_t v = 0; v < oldVars.size(); ++v) {
        const IYAMLValuePtr var = oldVars[v];
        const std::string type = typeOf(var);
        bool shown = panelVarTypes().count(type) > 0;
        for (size_t later = v + 1; shown && later < oldVars.size(); ++later) {
            if (typeOf(oldVars[later]) == type)
                shown = false;
        }
        if (!shown) {
            varsSeq()->AddValue(var);
            continue;
        }
        const auto pv = std::find_if(panelVars.begin(), panelVars.end(), [&](const PanelVar &p) { return type == p.type; });
        if (!pv->on)
            continue; // turned off in the panel
        writeVar(var->AsMapping(), *pv);
        varsSeq()->AddValue(var);
        written.insert(type);
    }
    for (const PanelVar &pv : panelVars) {
        if (!pv.on || written.count(pv.type))
            continue;
        writeVar(varsSeq()->AddMapping(std::string()), pv);
    }
    if (!MemoForm->toPlainText().trimmed().isEmpty())
        m->AddOrSetValue("form", u8(memoText(MemoForm)), std::string());
    if ((script || shell) && repl.isEmpty())
        m->AddOrSetValue("replace", std::string("{{output}}"), std::string());
    for (const auto &[key, value] : keptKeys)
        m->AddOrSetValue(key, value);
}

void TfMain::SaveYamlDocument(const QString &path)
{
    // The watch is stopped during the write and drops everything that happened meanwhile, so no
    // report of this write will come: the path is not recorded in FModifiedFiles, where it would
    // swallow the next change another program makes to the file.
    const IYAMLEmitOptionsPtr options = CurrentDoc->GetOptions();
    options->SetEncoding(TYAMLEncoding::UTF8);
    options->SetIndentSize(2);
    options->SetBlockScalarStyle(bssLiteral);
    options->SetBlockChompingIndicator(bciKeep);
    StopWatch();
    try {
        const QString emitted = QString::fromStdString(CurrentDoc->ToYAMLString());
        const QByteArray bytes = matchfile::ToFileBytes(
            matchfile::HeaderedDocument(emitted, VersionInfo::self().productVersion(), Clock::now()));
        matchfile::RunInAttempts([&] { WriteBytes(path, bytes); }, WriteSleep);
    } catch (...) {
        StartWatch();
        throw;
    }
    StartWatch();
    try {
        metadata::AddName(QFileInfo(path).fileName(), metadata::PathInFolder(ActiveFlr));
    } catch (const metadata::WriteError &e) {
        ShowMetadataWriteError(e);
    } catch (...) {
    }
}

void TfMain::SetMemoText(QPlainTextEdit *memo, const QString &text)
{
    // A line of a million characters takes the memo a minute to lay out: such a text is kept
    // aside whole (the value a save writes), and the memo shows its start, read-only.
    if (text.size() <= LongMemoText) {
        memo->setProperty(KeptTextProperty, QVariant());
        memo->setReadOnly(false);
        memo->setToolTip(QString());
        memo->setPlainText(text);
        return;
    }
    memo->setProperty(KeptTextProperty, text);
    memo->setReadOnly(true);
    const QString note = QStringLiteral("This text holds %1 characters, too many to edit here; it is kept as it "
                                        "is when the match is saved. Edit it in Matchsmith.")
                             .arg(QLocale().toString(text.size()));
    memo->setToolTip(note);
    memo->setPlainText(text.left(LongMemoShown) + QStringLiteral("\n[...]\n") + note);
}

void TfMain::ShowMetadataWriteError(const std::exception &e)
{
    Dialogs::messageBox(QStringLiteral("File access error"), QString::fromUtf8(e.what()), Dialogs::Kind::Error,
                        Dialogs::Buttons::OK);
}

void TfMain::BBMtch3SaveClick()
{
    BBMtch3SaveClickToNode(BBMtch3Save, 0, false);
}

bool TfMain::BBMtch3SaveClickToNode(QObject *Sender, int TgtNode, bool SkipReload)
{
    Q_UNUSED(Sender)
    Q_UNUSED(TgtNode)
    const QString problem = PanelProblem();
    if (!problem.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("Match not saved"), problem + QStringLiteral(" - the match is not saved"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return false;
    }
    const QString caption = FLoadedFile;
    if (caption.isEmpty() || !CurrentDoc) {
        Dialogs::messageBox(QStringLiteral("Match not saved"), QStringLiteral("No match file is loaded"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return false;
    }
    const QString path = QDir(ActiveFlr).filePath(caption);
    const bool newMode = FMtchNewMode;
    int matchIndex = -1;
    try {
        IYAMLMappingPtr target;
        if (newMode) {
            // A new match is appended to `matches` in the model, wherever that key stands.
            if (!CurrentMatches) {
                const IYAMLValuePtr root = CurrentDoc->GetRoot();
                if (!root || !root->IsMapping())
                    throw std::runtime_error("The file holds no matches section");
                CurrentMatches = root->AsMapping()->AddOrSetSequence("matches", std::string());
            }
            target = CurrentMatches->AddMapping(std::string());
            matchIndex = CurrentMatches->GetCount() - 1;
        } else {
            matchIndex = ShownMatchIndex();
            if (matchIndex < 0 || !CurrentMatches || matchIndex >= CurrentMatches->GetCount())
                throw std::runtime_error("No match is selected");
            target = CurrentMatches->GetItem(matchIndex)->AsMapping();
        }
        CurrentMatch = target;
        RebuildMatch(target);
        SaveYamlDocument(path);
    } catch (const std::exception &e) {
        // The model must not hold what the disk does not: read the file again, keep the panel.
        try {
            CurrentDoc = LoadYAMLFile(QFile::encodeName(path).toStdString());
            const IYAMLValuePtr root = CurrentDoc ? CurrentDoc->GetRoot() : nullptr;
            const IYAMLValuePtr matches = (root && root->IsMapping() && root->AsMapping()->ContainsKey("matches"))
                                              ? root->GetValue("matches")
                                              : nullptr;
            CurrentMatches = (matches && matches->IsSequence()) ? matches->AsSequence() : nullptr;
            CurrentMatch.reset();
        } catch (...) {
        }
        Dialogs::messageBox(QStringLiteral("Error saving"), QStringLiteral("Error saving: ") + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return false;
    }
    FMtchNotSaved = false;
    FMtchNewMode = false;
    FMtchChg = false;
    SetEditMark(false);
    if (!SkipReload) {
        {
            const QSignalBlocker block(CboBoxFltr);
            CboBoxFltr->setCurrentIndex(0);
            FFltrIndex = 0;
        }
        ReloadAndSelectMatch(newMode ? -1 : matchIndex);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// new, clone, delete

void TfMain::ResetPanel(bool all)
{
    EditTgr->clear();
    SetMemoText(MemoRepl, QString());
    EditLbl->clear();
    EditST->clear();
    EditCmt->clear();
    SetSwitch(SldrWord, false);
    SetSwitch(SldrForce, false);
    SetSwitch(SldrCase, false);
    for (QRadioButton *r : {RadWdAll, RadWdLt, RadWdRt, RadClip, RadKeys})
        r->setChecked(false);
    ChkCaps->setChecked(false);
    for (QCheckBox *sw : {SldrClip, SldrDate, SldrChoice, SldrRnd, SldrEcho})
        SetSwitch(sw, false);
    for (QLineEdit *e : {EditClip, EditDate, EditFmt, EditOff, EditLoc, EditChoice, EditRnd, EditNameEcho,
                         EditParamsEcho, EditLang, EditPath, EditCmd})
        e->clear();
    MemoChoice->clear();
    MemoRnd->clear();
    if (all) {
        MemoForm->clear();
        EditTz->clear();
    }
    LblTgr->clear();
    LblRepl->clear();
}

void TfMain::BBMtch0NewClick(QObject *Sender)
{
    if (FMtchNotSaved && !ConfirmLeaveMatch())
        return;
    const auto *action = qobject_cast<QAction *>(Sender);
    CreateNewMatch(action ? action->data().toInt() : 0);
}

void TfMain::CreateNewMatch(int tag)
{
    if (FLoadedFile.isEmpty())
        return;
    ShowPageAlone(TabEdit, FLoadedFile);
    ResetPanel(true);
    if (tag >= 1 && tag <= 15) {
        if (tag <= 12 && FTabOnlyMode)
            EnableAllExceptTabs(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
        static const char *repl[4] = {"replace", "html", "image_path", "markdown"};
        if (tag <= 12) {
            LblTgr->setText(tag <= 4 ? QStringLiteral("trigger") : tag <= 8 ? QStringLiteral("regex") : QStringLiteral("triggers"));
            LblRepl->setText(QLatin1String(repl[(tag - 1) % 4]));
            const bool multi = tag >= 9;
            EditTgr->setFixedWidth(multi ? 310 : 390);
            EditTgr->setReadOnly(multi);
            BtnTgrs->setVisible(multi);
        } else {
            LblTgr->setText(QStringLiteral("trigger"));
            EditTgr->setFixedWidth(390);
            EditTgr->setReadOnly(false);
            BtnTgrs->hide();
            if (tag == 13)
                DisableAllExceptTab(PnlMain, PgCtrlVar, TabShl, TabForm, TabScript);
            else if (tag == 14)
                DisableAllExceptTab(PnlMain, PgCtrlVar, TabScript, TabForm, TabShl);
            else
                DisableAllExceptTab(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
        }
    }
    if (!FTabOnlyMode)
        EditTgr->setFocus();
    BBMtch1Del->setEnabled(false);
    BBMtch2Clone->setEnabled(false);
    BBMtch3Save->setEnabled(false);
    {
        const QSignalBlocker block(TVTgr);
        TVTgr->setCurrentItem(nullptr);
        TVTgr->clearSelection();
    }
    FShownNode = -1;
    FMtchNotSaved = false;
    FMtchChg = false;
    FMtchNewMode = true;
}

void TfMain::BBMtch2CloneClick()
{
    if (FMtchNotSaved && !ConfirmLeaveMatch())
        return;
    CloneMatch();
}

void TfMain::CloneMatch()
{
    FSkipChgOpts = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FSkipChgOpts};
    FMtchNewMode = true;
    EditTgr->setText(QStringLiteral("CLONE_") + EditTgr->text());
    if (!FTabOnlyMode)
        EditTgr->setFocus();
    BBMtch1Del->setEnabled(false);
    BBMtch2Clone->setEnabled(false);
    {
        const QSignalBlocker block(TVTgr);
        TVTgr->setCurrentItem(nullptr);
        TVTgr->clearSelection();
    }
    FShownNode = -1;
    BBMtch3Save->setEnabled(true);
    FMtchNotSaved = false;
}

void TfMain::BBMtch1DelClick()
{
    QTreeWidgetItem *item = TVTgr->currentItem();
    if (!item || FMtchNewMode || !CurrentMatches || !CurrentDoc)
        return;
    const QString text = item->text(0);
    const qsizetype close = text.indexOf(QLatin1String("] "));
    const QString trigger = close >= 0 ? text.mid(close + 2) : text;
    if (Dialogs::messageBox(QStringLiteral("Confirm match deletion"),
                            QStringLiteral("The current match has the trigger:\r\n") + trigger
                                + QStringLiteral("\r\nDo you want to delete the match?"),
                            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;
    FIntMod = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FIntMod};
    const int position = TVTgr->indexOfTopLevelItem(item);
    const int matchIndex = item->data(0, Qt::UserRole).toInt();
    const QString path = QDir(ActiveFlr).filePath(FLoadedFile);
    try {
        // The item leaves the sequence in the model: `matches` is rebuilt in its place with
        // the other items, and the file is written as a save writes it.
        const IYAMLMappingPtr root = CurrentDoc->GetRoot()->AsMapping();
        std::vector<IYAMLValuePtr> items;
        for (int i = 0; i < CurrentMatches->GetCount(); ++i) {
            if (i != matchIndex)
                items.push_back(CurrentMatches->GetItem(i));
        }
        CurrentMatches = root->AddOrSetSequence("matches", std::string());
        for (const IYAMLValuePtr &m : items)
            CurrentMatches->AddValue(m);
        CurrentMatch.reset();
        SaveYamlDocument(path);
    } catch (const std::exception &e) {
        Dialogs::messageBox(QStringLiteral("Error deleting"), QStringLiteral("Error deleting: ") + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        // the model goes back to what the disk holds
        ReloadAndSelectMatch(matchIndex);
        return;
    }
    FMtchNotSaved = false;
    FMtchChg = false;
    ShowPageAlone(TabEdit, FLoadedFile);
    ResetPanel(false);
    {
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->setCurrentIndex(0);
        FFltrIndex = 0;
    }
    LVFileDblClickToNode(nullptr, 0, false);
    const int count = TVTgr->topLevelItemCount();
    if (count > 0) {
        QTreeWidgetItem *target = TVTgr->topLevelItem(qMin(position, count - 1));
        {
            const QSignalBlocker block(TVTgr);
            TVTgr->setCurrentItem(target);
        }
        TVTgr->scrollToItem(target);
        TVTgrClick(nullptr);
    } else if (CurrentDoc) {
        PgCtrlFile->setCurrentWidget(TabTV);
        ShowPageAlone(TabNil, QStringLiteral("Empty match file"));
        SetStatusText(2, QStringLiteral("Matches in filter: 0"));
    }
}
