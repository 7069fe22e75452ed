// The match records of a loaded document.
#include "MatchRecords.h"

#include "YamlNode.h"

#include <QStringList>

namespace {

TMatchField FieldOf(const TYamlNode *item, const char *key)
{
  const TYamlNode *v = item->Value(key);
  if (!v)
    return {};
  return TMatchField::Of(v->IsScalar() ? v->Text() : QString());
}

}  // namespace

TMatchRecords ReadMatchRecords(const TYamlDocument &doc)
{
  TMatchRecords records;
  const TYamlNode *root = doc.Root();
  if (!root || !root->IsMapping())
    return records;
  const TYamlNode *matches = root->Value("matches");
  if (!matches || !matches->IsSequence())
    return records;
  for (int i = 0; i < matches->Count(); ++i) {
    const TYamlNode *item = matches->Item(i);
    TMatchRecord r;
    if (!item->IsMapping()) {
      r.IsMapping = false;
      records << r;
      continue;
    }
    r.Trigger = FieldOf(item, "trigger");
    r.Replace = FieldOf(item, "replace");
    r.Label = FieldOf(item, "label");
    r.Word = FieldOf(item, "word");
    r.PropagateCase = FieldOf(item, "propagate_case");
    r.HasTriggers = item->Contains("triggers");
    r.HasRegex = item->Contains("regex");
    if (const TYamlNode *regex = item->Value("regex"); regex && regex->IsScalar()) {
      r.Name = QStringLiteral("regex: ") + regex->Text();
    } else if (const TYamlNode *triggers = item->Value("triggers"); triggers && triggers->IsSequence()) {
      QStringList names;
      for (int j = 0; j < triggers->Count(); ++j)
        names << (triggers->Item(j)->IsScalar() ? triggers->Item(j)->Text() : QString());
      r.Name = QStringLiteral("triggers: ") + names.join(QStringLiteral(", "));
    }
    r.HasForm = item->Contains("form");
    if (const TYamlNode *vars = item->Value("vars"); vars && vars->IsSequence()) {
      for (int j = 0; j < vars->Count(); ++j) {
        const TYamlNode *var = vars->Item(j);
        if (!var->IsMapping())
          continue;
        const TYamlNode *type = var->Value("type");
        if (!type || !type->IsScalar())
          continue;
        r.FormVars += type->Text() == QLatin1String("form") ? 1 : 0;
        r.ScriptVars += type->Text() == QLatin1String("script") ? 1 : 0;
        r.ShellVars += type->Text() == QLatin1String("shell") ? 1 : 0;
      }
    }
    records << r;
  }
  return records;
}
