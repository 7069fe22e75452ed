// Sorting the matches of a loaded file by trigger, optionally grouped by kind; no widgets.
#pragma once

#include "YAML.h"

#include <QString>
#include <QStringList>

#include <array>

namespace matchsort {

// The kinds a sort groups by, in the order of their priority keys.
enum TMatchKind { mkPlain = 0, mkRegex = 1, mkMulti = 2, mkForm = 3, mkScript = 4, mkShell = 5 };
inline constexpr int KindCount = 6;

// The keys of section "Sort" that store each kind's position: "SortPlain" .. "SortShell".
const std::array<QString, KindCount> &PositionKeys();
// The texts of the kinds in the settings dialog's list, in kind order.
const std::array<QString, KindCount> &KindTexts();

// The positions 0..5 when they are a permutation of 0..5, else the default order 0, 1, .. 5.
std::array<int, KindCount> ValidPositions(const std::array<int, KindCount> &positions);

struct TSortSettings
{
    bool SortTypes = false; // group by kind; false sorts by trigger alone
    std::array<int, KindCount> Priority{0, 1, 2, 3, 4, 5}; // by kind, lower first
};

// Reads section "Sort" of the settings file; missing keys give their defaults, positions that
// are not a permutation give the default order.
TSortSettings ReadSortSettings(const QString &iniPath);

// One match of the sort.
struct TMatchItem
{
    int Index = 0; // position before the sort
    Orvane::YAML::IYAMLMappingPtr Mapping;
    QString SortKey;
    int Priority = 0;
};

// The key a match sorts by: its trigger; else the first of its triggers; else its regex; the part
// before a comma, trimmed; ASCII letters lower-cased.
QString MatchSortKey(const Orvane::YAML::IYAMLMappingPtr &match);

// The kind of a match: a form; else the first script or shell variable; else by its trigger key
// (trigger: plain, regex, triggers: multi; none: plain).
TMatchKind MatchKind(const Orvane::YAML::IYAMLMappingPtr &match);

// Negative, zero or positive: lower priority first, then the sort keys by code unit.
int CompareMatchItems(const TMatchItem &a, const TMatchItem &b);

// Reorders the items of matches in place (the nodes themselves move, so every value keeps its
// type, tag, style and comments). Equal items keep their order. Raises the library's exception,
// before anything is changed, when an item is not a mapping.
void SortMatches(const Orvane::YAML::IYAMLSequencePtr &matches, const TSortSettings &settings);

} // namespace matchsort
