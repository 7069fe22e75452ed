// What the match panel holds and the match it makes; no widgets.
#pragma once

#include "YAML.h"

#include <QString>
#include <QStringList>

// The panel's fields as the form shows them; the form fills it, the save reads it.
struct TMatchPanelValues
{
    QString TriggerKey; // "trigger", "regex" or "triggers"
    QString Trigger;    // the text, or the comma list of triggers
    QString ReplaceKey; // "replace", "html", "image_path", "markdown" or empty
    QString Replace;
    QString Label;
    QString SearchTerms; // comma list
    QString Comment;
    bool WordOn = false;
    QString WordKey; // "word", "left_word", "right_word" or empty (none checked)
    bool ForceOn = false;
    QString ForceMode; // "clipboard", "keys" or empty
    bool CaseOn = false;
    bool CapitalizeWords = false;
    // Whether the user changed a group since the match was shown: a value the group cannot
    // show (`uppercase_style: uppercase`, `force_mode: auto`, `word: false`) stays until then.
    bool WordChanged = false;
    bool ForceChanged = false;
    bool CaseChanged = false;

    // The switches of the clipboard, date and echo tabs (the other tabs' switches follow).
    bool ClipOn = false, DateOn = false, EchoOn = false;
    QString ClipName;
    QString DateName, DateFormat, DateOffset, DateLocale, DateTz;
    bool ChoiceOn = false;
    QString ChoiceName, ChoiceValues; // one value a line
    bool RandomOn = false;
    QString RandomName, RandomChoices; // one choice a line
    // The list of values (choices) as it was read, when the panel cannot edit it (see
    // ShownList): a save writes it back as it is. Null for a list the panel edits.
    Orvane::YAML::IYAMLValuePtr ChoiceKept, RandomKept;
    QString EchoName, EchoValue;
    QString ScriptLanguage, ScriptPath;
    QString ShellCmd;
    QString Shell; // the shell var's `shell`, as named (empty: none named)
    QString Form;
};

// The `values` of a choice variable or the `choices` of a random one as the panel shows them:
// Lines holds the entries one a line, each ended by a line break (an empty entry as "", an entry
// of several lines on several lines, the later ones indented). Note is empty for a list of
// single-line texts, which the panel edits; for any other list (a labelled choice
// `{label: ..., id: ...}`, a text of several lines, values written as one text) it says why the
// panel shows the list without editing it, and a save keeps the list as it is written.
struct TShownList
{
    QString Lines;
    QString Note;
};
TShownList ShownList(const Orvane::YAML::IYAMLValuePtr &list);

// Why these values cannot be saved, empty when they can.
QString PanelProblem(const TMatchPanelValues &v);

// Rewrites m from v. Keys, values, variables and comments the panel does not show are kept; a
// shown key keeps its place, its comment lines and its node while its text is unchanged.
// shown: the values as the panel showed m (null for a new match, which is written whole). A
// field the user did not change then leaves what m holds for it as it was read, node for node
// (a variable's other parameters, a `params` it lacks, a `label: ~`); a changed field is written,
// and a field the user emptied goes (a variable whose name, command or switch the user cleared).
void RebuildMatch(const TMatchPanelValues &v, const Orvane::YAML::IYAMLMappingPtr &m,
                  const TMatchPanelValues *shown = nullptr);
