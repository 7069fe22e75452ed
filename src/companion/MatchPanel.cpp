// What the match panel holds and the match it makes: the save's rules, without widgets.
#include "MatchPanel.h"

#include "CommaText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace Orvane::YAML;

namespace {

QString trimmed(const QString &s)
{
    return s.trimmed();
}

std::string u8(const QString &s)
{
    return s.toUtf8().toStdString();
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

// How the one-a-line fields show an empty entry of a list.
QString EmptyEntry()
{
    return QStringLiteral("\"\"");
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

QString PanelProblem(const TMatchPanelValues &v)
{
    const QString kind = v.TriggerKey;
    if (kind == QLatin1String("triggers")) {
        if (commatext::Split(v.Trigger).isEmpty())
            return QStringLiteral("The match has no trigger");
    } else if (v.Trigger.trimmed().isEmpty()) {
        return QStringLiteral("The match has no trigger");
    }
    if (kind != QLatin1String("trigger") && kind != QLatin1String("regex") && kind != QLatin1String("triggers"))
        return QStringLiteral("The match has no trigger key");
    const bool script = !trimmed(v.ScriptLanguage).isEmpty() && !trimmed(v.ScriptPath).isEmpty();
    const bool shell = !trimmed(v.ShellCmd).isEmpty();
    const bool form = !v.Form.trimmed().isEmpty();
    if (v.ReplaceKey.isEmpty() && !script && !shell && !form)
        return QStringLiteral("The match has no replacement");
    if ((!v.ChoiceValues.trimmed().isEmpty() || (v.ChoiceOn && v.ChoiceKept)) && trimmed(v.ChoiceName).isEmpty())
        return QStringLiteral("The choice variable has values but no name");
    if ((!v.RandomChoices.trimmed().isEmpty() || (v.RandomOn && v.RandomKept)) && trimmed(v.RandomName).isEmpty())
        return QStringLiteral("The random variable has choices but no name");
    if (trimmed(v.DateName).isEmpty()
        && (!trimmed(v.DateFormat).isEmpty() || !trimmed(v.DateOffset).isEmpty() || !trimmed(v.DateLocale).isEmpty() || !trimmed(v.DateTz).isEmpty()))
        return QStringLiteral("The date variable has parameters but no name");
    if (trimmed(v.EchoName).isEmpty() && !trimmed(v.EchoValue).isEmpty())
        return QStringLiteral("The echo variable has a value but no name");
    return QString();
}

namespace {

QString scalarText(const IYAMLValuePtr &v)
{
    return (v && v->IsScalar()) ? QString::fromStdString(v->AsString()) : QString();
}

QString scalarTextOf(const IYAMLMappingPtr &m, const char *key)
{
    IYAMLValuePtr v;
    return (m->TryGetValue(key, v) && v && v->IsScalar()) ? QString::fromStdString(v->AsString()) : QString();
}

// An entry of several lines as a read-only list shows it: its lines, the later ones indented so
// that each entry of the list stays apart (empty lines at its end left out).
QString severalLines(const QString &text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("\n  "));
}

} // namespace

TShownList ShownList(const IYAMLValuePtr &list)
{
    TShownList out;
    if (!list || list->IsNull())
        return out;
    const QString edit = QStringLiteral("Edit %1 in Matchsmith.");
    if (list->IsScalar()) {
        for (const QString &line : nonEmptyLines(scalarText(list)))
            out.Lines += line + QLatin1Char('\n');
        out.Note = QStringLiteral("These values are written as one text: they cannot be edited here, and a save keeps "
                                  "them as they are written. ")
                   + edit.arg(QStringLiteral("them"));
        return out;
    }
    if (!list->IsSequence()) {
        out.Note = QStringLiteral("These values are not a list: they cannot be edited here, and a save keeps them as "
                                  "they are written. ")
                   + edit.arg(QStringLiteral("them"));
        return out;
    }
    const IYAMLSequencePtr seq = list->AsSequence();
    bool editable = true;
    for (int i = 0; i < seq->GetCount(); ++i) {
        const IYAMLValuePtr item = seq->GetItem(i);
        if (item && item->IsScalar()) {
            const QString text = scalarText(item);
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
                editable = false; // one entry on several lines
                out.Lines += severalLines(text) + QLatin1Char('\n');
                continue;
            }
            if (text.trimmed() == EmptyEntry())
                editable = false; // would read back as an empty entry
            out.Lines += (text.trimmed().isEmpty() ? EmptyEntry() : text) + QLatin1Char('\n');
        } else if (item && item->IsMapping()) {
            // a labelled choice: Espanso shows the label and inserts the id
            editable = false;
            const IYAMLMappingPtr m = item->AsMapping();
            const QString label = scalarTextOf(m, "label"), id = scalarTextOf(m, "id");
            QStringList parts;
            if (!label.isEmpty())
                parts << severalLines(label);
            if (!id.isEmpty())
                parts << QStringLiteral("(id: %1)").arg(id);
            out.Lines += (parts.isEmpty() ? QStringLiteral("[an entry of another form]") : parts.join(QLatin1Char(' ')))
                         + QLatin1Char('\n');
        } else {
            editable = false;
            out.Lines += QStringLiteral("[an entry of another form]\n");
        }
    }
    if (!editable)
        out.Note = QStringLiteral("This list holds entries the panel cannot show one to a line (labelled choices, texts "
                                  "of several lines): it cannot be edited here, and a save keeps it as it is "
                                  "written. ")
                   + edit.arg(QStringLiteral("it"));
    return out;
}

namespace {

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

// Writes key: the old node when it already holds this text (its type and style survive), else
// the text (an empty text as null).
void setText(const IYAMLMappingPtr &m, const std::string &key, const QString &text, const IYAMLValuePtr &old)
{
    if (old && old->IsScalar() && !old->IsNull() && scalarText(old).trimmed() == text.trimmed())
        m->AddOrSetValue(key, old);
    else
        m->AddOrSetValue(key, u8(text), std::string());
}

// The value a key had before the rebuild, null when it had none.
IYAMLValuePtr oldValue(const std::vector<std::pair<std::string, IYAMLValuePtr>> &pairs, const std::string &key)
{
    for (const auto &[k, value] : pairs) {
        if (k == key)
            return value;
    }
    return nullptr;
}

// A text's lines and the line break that ends each (CR LF, LF or a lone CR; none after the last).
struct TextLines
{
    QStringList lines;
    QStringList breaks;
};

TextLines splitLines(const QString &text)
{
    TextLines out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        const bool crlf = c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        out.lines << text.mid(start, i - start);
        out.breaks << (crlf ? QStringLiteral("\r\n") : QString(c));
        if (crlf)
            ++i;
        start = i + 1;
    }
    out.lines << text.mid(start);
    return out;
}

// The memo's text (lines broken by LF) with the line breaks of the text it was shown from: the
// lines before and after the edited ones keep their own break, an edited line keeps the break
// of the line it replaces, and a new break is of the kind the old text used first.
QString withOldBreaks(const QString &was, const QString &text)
{
    const TextLines old = splitLines(was);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString fresh = old.breaks.isEmpty() ? QStringLiteral("\n") : old.breaks.first();
    const qsizetype nOld = old.lines.size(), nNew = lines.size();
    qsizetype head = 0;
    while (head < nOld && head < nNew && old.lines.at(head) == lines.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < nOld - head && tail < nNew - head && old.lines.at(nOld - 1 - tail) == lines.at(nNew - 1 - tail))
        ++tail;
    // the break after old line j, when it had one
    auto breakAfter = [&](qsizetype j) { return j < old.breaks.size() ? old.breaks.at(j) : fresh; };
    QString out;
    for (qsizetype i = 0; i < nNew; ++i) {
        out += lines.at(i);
        if (i == nNew - 1)
            break;
        if (i < head)
            out += breakAfter(i);
        else if (i >= nNew - tail)
            out += breakAfter(i - nNew + nOld);
        else if (i - head < nOld - head - tail)
            out += breakAfter(i); // an edited line in the place of old line i
        else
            out += fresh;
    }
    return out;
}

// Writes the text of a memo. The memo shows every line break (CR LF, LF, a lone CR) as one: a
// text the user did not change keeps its old node (its breaks, its style); a changed one keeps
// the breaks of the lines the user did not touch.
void setMemoText(const IYAMLMappingPtr &m, const std::string &key, const QString &text, const IYAMLValuePtr &old)
{
    if (old && old->IsScalar() && !old->IsNull()) {
        auto oneBreak = [](QString t) {
            t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            return t;
        };
        const QString was = scalarText(old);
        const QString shown = oneBreak(was);
        // (a text too long for the memo comes back as it was read, with its own breaks)
        const QString typed = oneBreak(text);
        if (shown == typed) {
            m->AddOrSetValue(key, old);
            return;
        }
        if (shown != was) {
            m->AddOrSetValue(key, u8(withOldBreaks(was, typed)), std::string());
            return;
        }
    }
    m->AddOrSetValue(key, u8(text), std::string());
}

// How a field shows the entries of a list of texts, and the text an entry it shows stands for.
struct ListForm
{
    QString (*shown)(const QString &text);
    QString (*text)(const QString &shown);
};

QString asIs(const QString &text)
{
    return text;
}

// Triggers and search terms: the comma list holds each entry as it is.
const ListForm CommaForm{asIs, asIs};
// Choice values and random choices: one entry a line, trimmed; an empty entry shows as "".
const ListForm LineForm{[](const QString &text) { return text.trimmed().isEmpty() ? EmptyEntry() : text.trimmed(); },
                        [](const QString &shown) { return shown == EmptyEntry() ? QString() : shown; }};

// The entries of an old list as its field showed them (scalars only; a comma list drops empty ones).
QStringList shownTexts(const IYAMLValuePtr &old, const ListForm &form)
{
    QStringList out;
    const IYAMLSequencePtr s = old->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i) {
        const IYAMLValuePtr item = s->GetItem(i);
        if (!item || !item->IsScalar())
            continue;
        const QString shown = form.shown(scalarText(item));
        if (!shown.isEmpty())
            out << shown;
    }
    return out;
}

// Writes a list of texts (items as its field shows them): the old node when its entries are
// these, else a new sequence. An entry that was there before is the old node (its style, its
// comments); comment lines above an entry that is gone stand above the new entry in its place,
// else above the next old entry that stays, else at the end of the list. The list's own comments
// stay with it.
void setTexts(const IYAMLMappingPtr &m, const std::string &key, const QStringList &items, const IYAMLValuePtr &old,
              const ListForm &form)
{
    if (old && old->IsSequence() && shownTexts(old, form) == items) {
        m->AddOrSetValue(key, old);
        return;
    }
    const IYAMLSequencePtr seq = m->AddOrSetSequence(key, std::string());
    if (!old || !old->IsSequence()) {
        for (const QString &item : items)
            seq->AddValue(u8(form.text(item)), std::string());
        return;
    }
    const IYAMLSequencePtr was = old->AsSequence();
    std::vector<IYAMLValuePtr> oldItems;
    for (int i = 0; i < was->GetCount(); ++i)
        oldItems.push_back(was->GetItem(i));
    std::vector<bool> used(oldItems.size(), false);
    std::vector<std::pair<IYAMLValuePtr, bool>> written; // the node, whether it is an old one
    for (const QString &item : items) {
        size_t j = 0;
        while (j < oldItems.size()
               && (used[j] || !oldItems[j] || !oldItems[j]->IsScalar() || form.shown(scalarText(oldItems[j])) != item))
            ++j;
        if (j < oldItems.size()) {
            used[j] = true;
            seq->AddValue(oldItems[j]);
            written.emplace_back(oldItems[j], true);
        } else {
            written.emplace_back(seq->AddValue(u8(form.text(item)), std::string()), false);
        }
    }
    // the list's own comments
    if (was->HasComments())
        seq->SetComments(&was->GetComments());
    seq->SetComment(was->GetComment());
    const TYAMLCommentPlacesPtr places = was->TakeCommentPlaces();
    TYAMLCommentPlacesPtr kept = std::make_unique<TYAMLCommentPlaces>();
    if (places) {
        kept->Before = places->Before;
        kept->BeforeApart = places->BeforeApart;
    }
    auto addBefore = [&](const IYAMLValue *item, const TYAMLStrings &lines) {
        for (auto &[i, l] : kept->BeforeItem) {
            if (i == item) {
                l.insert(l.end(), lines.begin(), lines.end());
                return;
            }
        }
        kept->BeforeItem.emplace_back(item, lines);
    };
    TYAMLStrings carry;
    for (size_t j = 0; j < oldItems.size(); ++j) {
        const TYAMLStrings *lines = places ? places->LinesBeforeItem(oldItems[j].get()) : nullptr;
        if (!used[j] && j < written.size() && !written[j].second && oldItems[j] && !oldItems[j]->GetComment().empty()) {
            // the comment after an entry that is gone stays on its line, after the entry in its place
            written[j].first->SetComment(oldItems[j]->GetComment());
            SetCommentSource(*written[j].first, CommentSourceOf(*oldItems[j]));
        }
        if (!places)
            continue;
        if (!used[j]) {
            if (!lines)
                continue;
            if (j < written.size() && !written[j].second)
                addBefore(written[j].first.get(), *lines);
            else
                carry.insert(carry.end(), lines->begin(), lines->end());
            continue;
        }
        if (lines)
            carry.insert(carry.end(), lines->begin(), lines->end());
        if (!carry.empty()) {
            addBefore(oldItems[j].get(), carry);
            carry.clear();
        }
    }
    if (!places)
        return;
    kept->After = std::move(carry);
    kept->After.insert(kept->After.end(), places->After.begin(), places->After.end());
    if (!kept->Empty())
        seq->SetCommentPlaces(std::move(kept));
}

// A copy of a node that has no comments: a clone's list the panel keeps as it was read.
void copyScalarInto(const IYAMLSequencePtr &s, const IYAMLValuePtr &v)
{
    switch (v->GetValueType()) {
    case vtBoolean: s->AddValue(v->AsBoolean(), std::string()); break;
    case vtInteger: s->AddValue(v->AsInteger(), std::string()); break;
    case vtFloat: s->AddValue(v->AsFloat(), std::string()); break;
    default: s->AddValue(v->AsString(), std::string()); break;
    }
}

void copyScalarInto(const IYAMLMappingPtr &m, const std::string &key, const IYAMLValuePtr &v)
{
    switch (v->GetValueType()) {
    case vtBoolean: m->AddOrSetValue(key, v->AsBoolean(), std::string()); break;
    case vtInteger: m->AddOrSetValue(key, v->AsInteger(), std::string()); break;
    case vtFloat: m->AddOrSetValue(key, v->AsFloat(), std::string()); break;
    default: m->AddOrSetValue(key, v->AsString(), std::string()); break;
    }
}

void copyInto(const IYAMLSequencePtr &target, const IYAMLValuePtr &v, int depth);

void copyInto(const IYAMLMappingPtr &target, const std::string &key, const IYAMLValuePtr &v, int depth)
{
    if (!v || depth > 64)
        return;
    if (v->IsSequence()) {
        const IYAMLSequencePtr from = v->AsSequence();
        const IYAMLSequencePtr to = target->AddOrSetSequence(key, std::string());
        for (int i = 0; i < from->GetCount(); ++i)
            copyInto(to, from->GetItem(i), depth + 1);
    } else if (v->IsMapping()) {
        const IYAMLMappingPtr from = v->AsMapping();
        const IYAMLMappingPtr to = target->AddOrSetMapping(key, std::string());
        for (int k = 0; k < from->GetCount(); ++k)
            copyInto(to, from->GetKey(k), from->GetValue(from->GetKey(k)), depth + 1);
    } else {
        copyScalarInto(target, key, v);
    }
}

void copyInto(const IYAMLSequencePtr &target, const IYAMLValuePtr &v, int depth)
{
    if (!v || depth > 64)
        return;
    if (v->IsSequence()) {
        const IYAMLSequencePtr from = v->AsSequence();
        const IYAMLSequencePtr to = target->AddSequence(std::string());
        for (int i = 0; i < from->GetCount(); ++i)
            copyInto(to, from->GetItem(i), depth + 1);
    } else if (v->IsMapping()) {
        const IYAMLMappingPtr from = v->AsMapping();
        const IYAMLMappingPtr to = target->AddMapping(std::string());
        for (int k = 0; k < from->GetCount(); ++k)
            copyInto(to, from->GetKey(k), from->GetValue(from->GetKey(k)), depth + 1);
    } else {
        copyScalarInto(target, v);
    }
}

// Writes a list the panel shows without editing it: the old node as it is, or (for a match that
// had no such list, a clone) a copy of the list the panel read.
void setKeptList(const IYAMLMappingPtr &p, const std::string &key, const IYAMLValuePtr &kept, const IYAMLValuePtr &old)
{
    if (old)
        p->AddOrSetValue(key, old);
    else
        copyInto(p, key, kept, 0);
}

// The comments of a mapping across a rebuild: its comment lines, its same-line comment and the
// lines before its keys. Lines of a key that is gone move to the next key still there, or to
// the end, so that no comment the user wrote is lost.
class SavedComments
{
public:
    explicit SavedComments(const IYAMLMappingPtr &m)
        : FHas(m->HasComments()), FOwn(m->GetComment()), FPlaces(m->TakeCommentPlaces()), FMerges(m->TakeMergeKeys())
    {
        if (FHas)
            FComments = m->GetComments();
        for (int k = 0; k < m->GetCount(); ++k) {
            FKeys.push_back(m->GetKey(k));
            const IYAMLValuePtr value = m->GetValue(m->GetKey(k));
            if (value && !value->GetComment().empty())
                FValueComments.push_back({m->GetKey(k), value->GetComment(), CommentSourceOf(*value)});
        }
    }
    void RestoreTo(const IYAMLMappingPtr &m)
    {
        RestoreMerges(m);
        if (FHas)
            m->SetComments(&FComments);
        if (!FOwn.empty())
            m->SetComment(FOwn);
        // a value written anew keeps the comment that stood on its line
        for (const auto &[key, comment, source] : FValueComments) {
            if (!m->ContainsKey(key))
                continue;
            const IYAMLValuePtr value = m->GetValue(key);
            if (value && value->GetComment().empty()) {
                value->SetComment(comment);
                SetCommentSource(*value, source); // as the user wrote it
            }
        }
        if (!FPlaces)
            return;
        TYAMLCommentPlacesPtr places = std::make_unique<TYAMLCommentPlaces>();
        places->Before = std::move(FPlaces->Before);
        places->BeforeApart = FPlaces->BeforeApart;
        TYAMLStrings carry;
        for (const std::string &key : FKeys) {
            if (const TYAMLStrings *lines = FPlaces->LinesBeforeKey(key))
                carry.insert(carry.end(), lines->begin(), lines->end());
            if (!carry.empty() && m->ContainsKey(key)) {
                places->BeforeKey.emplace_back(key, std::move(carry));
                carry.clear();
            }
        }
        carry.insert(carry.end(), FPlaces->After.begin(), FPlaces->After.end());
        places->After = std::move(carry);
        places->BeforeItem = std::move(FPlaces->BeforeItem);
        places->OnDash = std::move(FPlaces->OnDash);
        // the comment on a key's line stays on it while the key does
        for (auto &[key, source] : FPlaces->AfterAlias) {
            if (m->ContainsKey(key) || key == "<<")
                places->AfterAlias.emplace_back(key, std::move(source));
        }
        if (!places->Empty())
            m->SetCommentPlaces(std::move(places));
    }

private:
    // The merge keys stay where they were written. A key they give that the panel no longer
    // writes (a switch turned off, a text emptied) is written as turned off, else the merge
    // would bring the old value back.
    void RestoreMerges(const IYAMLMappingPtr &m)
    {
        if (!FMerges)
            return;
        for (const std::string &key : FKeys) {
            if (m->ContainsKey(key))
                continue;
            const IYAMLValuePtr merged = FMerges->Merged(key);
            if (!merged)
                continue;
            if (merged->GetValueType() == vtBoolean)
                m->AddOrSetValue(key, false, std::string());
            else if (merged->IsSequence())
                m->AddOrSetSequence(key, std::string());
            else
                m->AddOrSetValue(key, std::string(), std::string());
        }
        m->SetMergeKeys(std::move(FMerges));
    }

    bool FHas;
    TYAMLStrings FComments;
    std::string FOwn;
    TYAMLCommentPlacesPtr FPlaces;
    TYAMLMergeKeysPtr FMerges;
    std::vector<std::string> FKeys;
    struct TValueComment
    {
        std::string key, comment, source;
    };
    std::vector<TValueComment> FValueComments;
};

using KeyWriter = std::function<void(const IYAMLMappingPtr &, const IYAMLValuePtr &old)>;

// Rewrites a mapping in place: each key of `shown` is written by its writer at its old position
// (new keys at the end, in the given order); a writer may write nothing; other keys stay.
void rewrite(const IYAMLMappingPtr &m, const std::vector<std::pair<std::string, KeyWriter>> &shown)
{
    std::vector<std::pair<std::string, IYAMLValuePtr>> pairs;
    SavedComments comments(m);
    for (int k = 0; k < m->GetCount(); ++k)
        pairs.emplace_back(m->GetKey(k), m->GetValue(m->GetKey(k)));
    m->Clear();
    std::set<std::string> done;
    for (const auto &[key, value] : pairs) {
        auto it = std::find_if(shown.begin(), shown.end(), [&, &key = key](const auto &s) { return s.first == key; });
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
    comments.RestoreTo(m);
}

IYAMLMappingPtr paramsOf(const IYAMLMappingPtr &var)
{
    IYAMLValuePtr p;
    if (var->TryGetValue("params", p) && p && p->IsMapping())
        return p->AsMapping();
    return var->AddOrSetMapping("params", std::string());
}

} // namespace

void RebuildMatch(const TMatchPanelValues &v, const IYAMLMappingPtr &m, const TMatchPanelValues *shown)
{
    // What the panel does not show survives: other keys, and the variables it cannot hold
    // (other types, and all but the last variable of a type, which is the one it shows). A
    // shown variable is updated in place, so its position, its other keys and its other
    // parameters stay.
    std::vector<std::pair<std::string, IYAMLValuePtr>> keptKeys, oldPairs;
    std::vector<IYAMLValuePtr> oldVars;
    SavedComments comments(m);
    for (int k = 0; k < m->GetCount(); ++k) {
        const std::string &key = m->GetKey(k);
        const IYAMLValuePtr value = m->GetValue(key);
        oldPairs.emplace_back(key, value);
        if (!panelKeys().count(key)) {
            keptKeys.emplace_back(key, value);
        } else if (key == "vars" && value && value->IsSequence()) {
            const IYAMLSequencePtr seq = value->AsSequence();
            for (int i = 0; i < seq->GetCount(); ++i)
                oldVars.push_back(seq->GetItem(i));
        }
    }
    m->Clear();

    // Whether the user changed a field since the match was shown (always, for a new match).
    const auto changed = [shown, &v](auto... fields) {
        return !shown || ((v.*fields != shown->*fields) || ...);
    };
    // The old keys as they were read, node for node.
    auto keepOld = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            for (const auto &[k, value] : oldPairs) {
                if (k == key) {
                    m->AddOrSetValue(k, value);
                    break;
                }
            }
        }
    };

    const QString kind = v.TriggerKey;
    if (!changed(&TMatchPanelValues::TriggerKey, &TMatchPanelValues::Trigger))
        keepOld({"trigger", "regex", "triggers"});
    else if (kind == QLatin1String("triggers"))
        setTexts(m, "triggers", commatext::Split(v.Trigger), oldValue(oldPairs, "triggers"), CommaForm);
    else
        m->AddOrSetValue(u8(kind), u8(v.Trigger), std::string());
    const bool script = !trimmed(v.ScriptLanguage).isEmpty() && !trimmed(v.ScriptPath).isEmpty();
    const bool shell = !trimmed(v.ShellCmd).isEmpty();
    const bool scriptChanged = changed(&TMatchPanelValues::ScriptLanguage, &TMatchPanelValues::ScriptPath);
    const bool shellChanged = changed(&TMatchPanelValues::ShellCmd, &TMatchPanelValues::Shell);
    const QString repl = v.ReplaceKey;
    if (!changed(&TMatchPanelValues::ReplaceKey, &TMatchPanelValues::Replace))
        keepOld({"replace", "html", "image_path", "markdown"});
    else if (!repl.isEmpty())
        setMemoText(m, u8(repl), v.Replace, oldValue(oldPairs, u8(repl)));
    // A script or shell match without a replacement takes the variable's output, in the
    // replacement's place.
    if (((script && scriptChanged) || (shell && shellChanged)) && repl.isEmpty() && !m->ContainsKey("replace"))
        m->AddOrSetValue("replace", std::string("{{output}}"), std::string());
    if (!changed(&TMatchPanelValues::Label))
        keepOld({"label"});
    else if (!v.Label.isEmpty())
        m->AddOrSetValue("label", u8(v.Label), std::string());
    if (!changed(&TMatchPanelValues::SearchTerms))
        keepOld({"search_terms"});
    else if (!v.SearchTerms.isEmpty())
        setTexts(m, "search_terms", commatext::Split(v.SearchTerms), oldValue(oldPairs, "search_terms"), CommaForm);
    if (!changed(&TMatchPanelValues::Comment))
        keepOld({"comment"});
    else if (!v.Comment.isEmpty())
        m->AddOrSetValue("comment", u8(v.Comment), std::string());
    // A group the user did not change keeps the old keys as they were, a value the panel
    // cannot show (`uppercase_style: uppercase`) included.
    if (!v.WordChanged)
        keepOld({"word", "left_word", "right_word"});
    else if (v.WordOn && !v.WordKey.isEmpty())
        m->AddOrSetValue(u8(v.WordKey), true, std::string());
    if (!v.ForceChanged)
        keepOld({"force_mode"});
    else if (v.ForceOn && !v.ForceMode.isEmpty())
        m->AddOrSetValue("force_mode", u8(v.ForceMode), std::string());
    if (!v.CaseChanged) {
        keepOld({"propagate_case", "uppercase_style"});
    } else if (v.CaseOn) {
        m->AddOrSetValue("propagate_case", true, std::string());
        if (v.CapitalizeWords)
            m->AddOrSetValue("uppercase_style", std::string("capitalize_words"), std::string());
    }

    // The variables the panel holds, by type: whether it holds one, whether the user changed
    // it, and how to write it.
    struct PanelParam
    {
        std::string key;
        bool changed;
        KeyWriter write;
    };
    struct PanelVar
    {
        const char *type;
        bool on;          // the panel holds such a variable
        bool changed;     // the user changed one of its fields
        bool cleared;     // the user emptied it (its name, its command, its switch)
        QString name;     // null: keep the old name ("output" for a new one)
        bool nameChanged;
        std::vector<PanelParam> params;
    };
    std::vector<PanelVar> panelVars;
    auto hasOld = [&](const char *type) {
        return std::any_of(oldVars.begin(), oldVars.end(), [&](const IYAMLValuePtr &var) { return typeOf(var) == type; });
    };
    // A variable the panel showed goes when the user emptied what makes it one (its switch
    // turned off, its name or command cleared); a variable that had none of it when shown
    // stays while the user fills its other fields.
    auto clearedBy = [shown](bool wasOn, bool isOn) { return shown && wasOn && !isOn; };
    {
        const bool on = !trimmed(v.ClipName).isEmpty();
        const bool wasOn = shown && !trimmed(shown->ClipName).isEmpty();
        panelVars.push_back({"clipboard", on, changed(&TMatchPanelValues::ClipOn, &TMatchPanelValues::ClipName),
                             clearedBy(wasOn, on) || clearedBy(shown && shown->ClipOn, v.ClipOn), v.ClipName,
                             changed(&TMatchPanelValues::ClipName), {}});
    }
    {
        const bool on = !trimmed(v.DateName).isEmpty();
        const bool wasOn = shown && !trimmed(shown->DateName).isEmpty();
        PanelVar date{"date", on,
                      changed(&TMatchPanelValues::DateOn, &TMatchPanelValues::DateName, &TMatchPanelValues::DateFormat,
                              &TMatchPanelValues::DateOffset, &TMatchPanelValues::DateLocale, &TMatchPanelValues::DateTz),
                      clearedBy(wasOn, on) || clearedBy(shown && shown->DateOn, v.DateOn), v.DateName,
                      changed(&TMatchPanelValues::DateName), {}};
        const std::pair<const char *, QString TMatchPanelValues::*> keys[] = {{"format", &TMatchPanelValues::DateFormat},
                                                                              {"offset", &TMatchPanelValues::DateOffset},
                                                                              {"locale", &TMatchPanelValues::DateLocale},
                                                                              {"tz", &TMatchPanelValues::DateTz}};
        for (const auto &[key, field] : keys) {
            const QString value = trimmed(v.*field);
            const bool isOffset = field == &TMatchPanelValues::DateOffset;
            date.params.push_back({key, changed(field), [key = std::string(key), value, isOffset](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                       if (value.isEmpty())
                                           return;
                                       bool whole = false;
                                       const qint64 seconds = value.toLongLong(&whole);
                                       // Espanso reads the offset as a number of seconds: a whole number stays one.
                                       if (isOffset && whole && !(old && old->IsScalar() && scalarText(old) == value))
                                           p->AddOrSetValue(key, static_cast<std::int64_t>(seconds), std::string());
                                       else
                                           setText(p, key, value, old);
                                   }});
        }
        panelVars.push_back(std::move(date));
    }
    {
        // A list the panel cannot edit is written back as it was read.
        const auto listVar = [&](const char *type, const char *key, bool TMatchPanelValues::*onField,
                                 QString TMatchPanelValues::*nameField, QString TMatchPanelValues::*linesField,
                                 IYAMLValuePtr TMatchPanelValues::*keptField) {
            const auto onOf = [&](const TMatchPanelValues &x) {
                const QStringList texts = x.*keptField ? QStringList() : nonEmptyLines(x.*linesField);
                return !texts.isEmpty() || (x.*onField && (hasOld(type) || x.*keptField));
            };
            const IYAMLValuePtr kept = v.*keptField;
            const QStringList texts = kept ? QStringList() : nonEmptyLines(v.*linesField);
            const bool on = onOf(v);
            panelVars.push_back({type, on, changed(onField, nameField, linesField, keptField),
                                 clearedBy(shown && onOf(*shown), on), v.*nameField, changed(nameField),
                                 {{key, changed(linesField, keptField), [texts, kept, key](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                       if (kept)
                                           setKeptList(p, key, kept, old);
                                       else
                                           setTexts(p, key, texts, old, LineForm);
                                   }}}});
        };
        listVar("choice", "values", &TMatchPanelValues::ChoiceOn, &TMatchPanelValues::ChoiceName,
                &TMatchPanelValues::ChoiceValues, &TMatchPanelValues::ChoiceKept);
        listVar("random", "choices", &TMatchPanelValues::RandomOn, &TMatchPanelValues::RandomName,
                &TMatchPanelValues::RandomChoices, &TMatchPanelValues::RandomKept);
        const QString echo = trimmed(v.EchoValue);
        const bool echoOn = !trimmed(v.EchoName).isEmpty();
        const bool echoWasOn = shown && !trimmed(shown->EchoName).isEmpty();
        panelVars.push_back({"echo", echoOn,
                             changed(&TMatchPanelValues::EchoOn, &TMatchPanelValues::EchoName, &TMatchPanelValues::EchoValue),
                             clearedBy(echoWasOn, echoOn) || clearedBy(shown && shown->EchoOn, v.EchoOn), v.EchoName,
                             changed(&TMatchPanelValues::EchoName),
                             {{"echo", changed(&TMatchPanelValues::EchoValue), [echo](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                   if (!echo.isEmpty())
                                       setText(p, "echo", echo, old);
                               }}}});
        // The panel shows the first two arguments; further ones stay. An argument the user did
        // not change keeps its node; a missing one is written only where a later one needs it.
        const std::array<QString, 2> args{trimmed(v.ScriptLanguage), trimmed(v.ScriptPath)};
        const std::array<bool, 2> argChanged{changed(&TMatchPanelValues::ScriptLanguage), changed(&TMatchPanelValues::ScriptPath)};
        const bool scriptWasOn = shown && !trimmed(shown->ScriptLanguage).isEmpty() && !trimmed(shown->ScriptPath).isEmpty();
        panelVars.push_back({"script", script, scriptChanged, clearedBy(scriptWasOn, script), QString(), false,
                             {{"args", scriptChanged, [args, argChanged](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                   const IYAMLSequencePtr was = old && old->IsSequence() ? old->AsSequence() : nullptr;
                                   const int oldCount = was ? was->GetCount() : 0;
                                   if (was && itemTextsOf(old).mid(0, 2) == QStringList{args[0], args[1]}) {
                                       p->AddOrSetValue("args", old);
                                       return;
                                   }
                                   // the arguments 0 and 1 as they go in: an old node, a text, or none
                                   std::array<IYAMLValuePtr, 2> keptArg{};
                                   std::array<bool, 2> present{};
                                   for (int i = 0; i < 2; ++i) {
                                       if (!argChanged[i] && i < oldCount) {
                                           keptArg[i] = was->GetItem(i);
                                           present[i] = true;
                                       } else {
                                           present[i] = !args[i].isEmpty() || i < oldCount;
                                       }
                                   }
                                   if (present[1] || oldCount > 2)
                                       present[0] = true;
                                   const IYAMLSequencePtr seq = p->AddOrSetSequence("args", std::string());
                                   for (int i = 0; i < 2 && present[i]; ++i) {
                                       if (keptArg[i])
                                           seq->AddValue(keptArg[i]);
                                       else
                                           seq->AddValue(u8(args[i]), std::string());
                                   }
                                   for (int i = 2; i < oldCount; ++i)
                                       seq->AddValue(was->GetItem(i));
                               }}}});
        const QString cmd = trimmed(v.ShellCmd);
        const QString shellName = v.Shell;
        const bool shellWasOn = shown && !trimmed(shown->ShellCmd).isEmpty();
        panelVars.push_back({"shell", shell, shellChanged, clearedBy(shellWasOn, shell), QString(), false,
                             {{"cmd", changed(&TMatchPanelValues::ShellCmd),
                               [cmd](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) { setText(p, "cmd", cmd, old); }},
                              // a shell named as the file names it keeps its node; none named writes none
                              {"shell", changed(&TMatchPanelValues::Shell), [shellName](const IYAMLMappingPtr &p, const IYAMLValuePtr &old) {
                                   if (shellName.isEmpty()) {
                                       if (old)
                                           p->AddOrSetValue("shell", old);
                                   } else {
                                       setText(p, "shell", shellName, old);
                                   }
                               }}}});
    }
    // Writes a variable: a new one whole; one that was read, only in the fields the user changed.
    auto writeVar = [](const IYAMLMappingPtr &var, const PanelVar &pv, bool isNew) {
        const QString name = pv.name;
        const std::string type = pv.type;
        if (isNew || pv.nameChanged) {
            rewrite(var, {{"name", [name](const IYAMLMappingPtr &v, const IYAMLValuePtr &old) {
                               if (!name.isNull())
                                   setText(v, "name", name, old);
                               else if (old)
                                   v->AddOrSetValue("name", old);
                               else
                                   v->AddOrSetValue("name", std::string("output"), std::string());
                           }},
                          {"type", [type](const IYAMLMappingPtr &v, const IYAMLValuePtr &old) {
                               if (old)
                                   v->AddOrSetValue("type", old);
                               else
                                   v->AddOrSetValue("type", type, std::string());
                           }}});
        }
        std::vector<std::pair<std::string, KeyWriter>> params;
        for (const PanelParam &param : pv.params) {
            if (isNew || param.changed)
                params.emplace_back(param.key, param.write);
        }
        if (!params.empty() || (isNew && !pv.params.empty()))
            rewrite(paramsOf(var), params);
    };

    IYAMLSequencePtr vars;
    auto varsSeq = [&] {
        if (!vars) {
            vars = m->AddOrSetSequence("vars", std::string());
            // the old list's comment lines (above its first variable) stay with the new one
            for (const auto &[key, value] : oldPairs) {
                if (key != "vars" || !value || !value->IsSequence())
                    continue;
                const IYAMLSequencePtr old = value->AsSequence();
                if (old->HasComments())
                    vars->SetComments(&old->GetComments());
                vars->SetCommentPlaces(old->TakeCommentPlaces());
                vars->SetComment(old->GetComment());
            }
        }
        return vars;
    };
    const IYAMLValuePtr oldVarsValue = oldValue(oldPairs, "vars");
    const bool varsChanged = std::any_of(panelVars.begin(), panelVars.end(), [](const PanelVar &p) { return p.changed; });
    std::set<std::string> written;
    if (!varsChanged && oldVarsValue) {
        // nothing of the variables changed: `vars` stays as it was read, whatever it holds
        m->AddOrSetValue("vars", oldVarsValue);
    } else {
        for (size_t idx = 0; idx < oldVars.size(); ++idx) {
            const IYAMLValuePtr var = oldVars[idx];
            const std::string type = typeOf(var);
            bool isShown = panelVarTypes().count(type) > 0;
            for (size_t later = idx + 1; isShown && later < oldVars.size(); ++later) {
                if (typeOf(oldVars[later]) == type)
                    isShown = false;
            }
            if (!isShown) {
                varsSeq()->AddValue(var);
                continue;
            }
            const auto pv = std::find_if(panelVars.begin(), panelVars.end(), [&](const PanelVar &p) { return type == p.type; });
            written.insert(type);
            if (shown ? pv->cleared : !pv->on)
                continue; // turned off or emptied in the panel
            if (pv->changed)
                writeVar(var->AsMapping(), *pv, false);
            varsSeq()->AddValue(var);
        }
        for (const PanelVar &pv : panelVars) {
            if (!pv.on || !pv.changed || written.count(pv.type))
                continue;
            writeVar(varsSeq()->AddMapping(std::string()), pv, true);
        }
        // a `vars` that held something else than a list stays while nothing goes into it
        if (!vars && oldVarsValue && !oldVarsValue->IsSequence())
            m->AddOrSetValue("vars", oldVarsValue);
    }
    if (!changed(&TMatchPanelValues::Form))
        keepOld({"form"});
    else if (!v.Form.trimmed().isEmpty())
        setMemoText(m, "form", v.Form, oldValue(oldPairs, "form"));
    for (const auto &[key, value] : keptKeys)
        m->AddOrSetValue(key, value);
    // The keys the match had keep their order (so do the comment lines before them); keys the
    // panel adds follow in the panel's order.
    std::vector<std::pair<std::string, IYAMLValuePtr>> afterRebuild;
    for (int k = 0; k < m->GetCount(); ++k)
        afterRebuild.emplace_back(m->GetKey(k), m->GetValue(m->GetKey(k)));
    std::vector<std::pair<std::string, IYAMLValuePtr>> ordered;
    for (const auto &[key, value] : oldPairs) {
        Q_UNUSED(value)
        const auto it = std::find_if(afterRebuild.begin(), afterRebuild.end(), [&, &key = key](const auto &w) { return w.first == key; });
        if (it != afterRebuild.end() && std::none_of(ordered.begin(), ordered.end(), [&, &key = key](const auto &o) { return o.first == key; }))
            ordered.push_back(*it);
    }
    for (const auto &w : afterRebuild) {
        if (std::none_of(ordered.begin(), ordered.end(), [&](const auto &o) { return o.first == w.first; }))
            ordered.push_back(w);
    }
    if (ordered != afterRebuild) {
        m->Clear();
        for (const auto &[key, value] : ordered)
            m->AddOrSetValue(key, value);
    }
    comments.RestoreTo(m);
}
