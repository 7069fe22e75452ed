#include "MatchSort.h"

#include "IniFile.h"

#include <algorithm>
#include <vector>

using namespace Orvane::YAML;

namespace matchsort {

namespace {

const QString SecSort = QStringLiteral("Sort");

QString qs(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

IYAMLValuePtr valueOf(const IYAMLMappingPtr &m, const char *key)
{
    IYAMLValuePtr v;
    if (!m->TryGetValue(key, v))
        return nullptr;
    return v;
}

QString scalarText(const IYAMLValuePtr &v)
{
    return (v && v->IsScalar()) ? qs(v->AsString()) : QString();
}

QString typeOf(const IYAMLValuePtr &var)
{
    if (!var || !var->IsMapping())
        return QString();
    IYAMLValuePtr t;
    if (!var->TryGetValue("type", t))
        return QString();
    return scalarText(t);
}

} // namespace

const std::array<QString, KindCount> &PositionKeys()
{
    static const std::array<QString, KindCount> keys = {
        QStringLiteral("SortPlain"), QStringLiteral("SortRegex"),  QStringLiteral("SortMulti"),
        QStringLiteral("SortForm"),  QStringLiteral("SortScript"), QStringLiteral("SortShell")};
    return keys;
}

const std::array<QString, KindCount> &KindTexts()
{
    static const std::array<QString, KindCount> texts = {
        QStringLiteral("Matches with plain triggers"), QStringLiteral("Matches with Regex triggers"),
        QStringLiteral("Matches with multi triggers"), QStringLiteral("Matches with form output"),
        QStringLiteral("Matches with script output"),  QStringLiteral("Matches with shell output")};
    return texts;
}

std::array<int, KindCount> ValidPositions(const std::array<int, KindCount> &positions)
{
    std::array<bool, KindCount> seen{};
    for (int p : positions) {
        if (p < 0 || p >= KindCount || seen[size_t(p)])
            return {0, 1, 2, 3, 4, 5};
        seen[size_t(p)] = true;
    }
    return positions;
}

TSortSettings ReadSortSettings(const QString &iniPath)
{
    const IniFile ini(iniPath);
    TSortSettings s;
    s.SortTypes = ini.readBool(SecSort, QStringLiteral("SortTypes"), false);
    std::array<int, KindCount> positions{};
    for (int k = 0; k < KindCount; ++k)
        positions[size_t(k)] = ini.readInteger(SecSort, PositionKeys()[size_t(k)], k);
    s.Priority = ValidPositions(positions);
    return s;
}

QString MatchSortKey(const IYAMLMappingPtr &match)
{
    QString text;
    if (const IYAMLValuePtr trigger = valueOf(match, "trigger")) {
        text = scalarText(trigger);
    } else if (const IYAMLValuePtr triggers = valueOf(match, "triggers")) {
        if (triggers->IsSequence()) {
            const IYAMLSequencePtr seq = triggers->AsSequence();
            text = seq->GetCount() > 0 ? scalarText(seq->GetItem(0)) : QString();
        } else {
            text = scalarText(triggers);
        }
    } else if (const IYAMLValuePtr regex = valueOf(match, "regex")) {
        text = scalarText(regex);
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text = text.left(comma).trimmed();
    for (QChar &c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

TMatchKind MatchKind(const IYAMLMappingPtr &match)
{
    if (match->ContainsKey("form"))
        return mkForm;
    if (match->ContainsKey("vars")) {
        // A match with variables but no script or shell output sorts with the plain ones,
        // whatever its trigger kind.
        const IYAMLValuePtr vars = valueOf(match, "vars");
        if (vars && vars->IsSequence()) {
            const IYAMLSequencePtr seq = vars->AsSequence();
            for (int i = 0; i < seq->GetCount(); ++i) {
                const QString type = typeOf(seq->GetItem(i));
                if (type == QLatin1String("script"))
                    return mkScript;
                if (type == QLatin1String("shell"))
                    return mkShell;
            }
        }
        return mkPlain;
    }
    if (match->ContainsKey("trigger"))
        return mkPlain;
    if (match->ContainsKey("regex"))
        return mkRegex;
    if (match->ContainsKey("triggers"))
        return mkMulti;
    return mkPlain;
}

int CompareMatchItems(const TMatchItem &a, const TMatchItem &b)
{
    if (a.Priority != b.Priority)
        return a.Priority < b.Priority ? -1 : 1;
    return QString::compare(a.SortKey, b.SortKey, Qt::CaseSensitive);
}

namespace {

// The comment texts of source lines (bare "#" lines have none).
TYAMLStrings TextsOf(const TYAMLStrings &lines)
{
    TYAMLStrings texts;
    for (const std::string &line : lines)
        if (std::string text = CommentTextOf(line); !text.empty())
            texts.push_back(std::move(text));
    return texts;
}

// The reader gives the comment lines above the first match to the list itself. Those right
// above that match are its own and go with it; lines a blank line parts from it (the file's
// own header lines) stay at the top.
void GiveFirstMatchItsLines(const IYAMLSequencePtr &matches)
{
    if (matches->GetCount() == 0)
        return;
    const IYAMLCollectionPtr list = matches->AsCollection();
    const TYAMLCommentPlaces *places = list->GetCommentPlaces();
    if (!places || places->BeforeApart >= places->Before.size())
        return;
    const IYAMLValuePtr first = matches->GetItem(0);
    if (!first || !first->IsMapping())
        return;
    const IYAMLCollectionPtr match = first->AsCollection();
    if (match->HasComments() || (match->GetCommentPlaces() && !match->GetCommentPlaces()->Before.empty()))
        return;
    const auto split = places->Before.begin() + std::ptrdiff_t(places->BeforeApart);
    TYAMLStrings own(split, places->Before.end());
    TYAMLStrings header(places->Before.begin(), split);
    const TYAMLStrings ownTexts = TextsOf(own), headerTexts = TextsOf(header);
    match->SetComments(ownTexts.empty() ? nullptr : &ownTexts);
    match->CommentPlaces().Before = std::move(own);
    list->SetComments(headerTexts.empty() ? nullptr : &headerTexts);
    TYAMLCommentPlaces &rest = list->CommentPlaces();
    rest.BeforeApart = header.size();
    rest.Before = std::move(header);
}

} // namespace

void SortMatches(const IYAMLSequencePtr &matches, const TSortSettings &settings)
{
    GiveFirstMatchItsLines(matches);
    const int count = matches->GetCount();
    std::vector<TMatchItem> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TMatchItem item;
        item.Index = i;
        item.Mapping = matches->GetItem(i)->AsMapping(); // raises for an item that is no mapping
        item.SortKey = MatchSortKey(item.Mapping);
        item.Priority = settings.SortTypes ? settings.Priority[size_t(MatchKind(item.Mapping))] : 0;
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TMatchItem &a, const TMatchItem &b) { return CompareMatchItems(a, b) < 0; });
    for (int i = 0; i < count; ++i) {
        if (items[size_t(i)].Index != i)
            matches->SetValue(i, items[size_t(i)].Mapping);
    }
}

} // namespace matchsort
