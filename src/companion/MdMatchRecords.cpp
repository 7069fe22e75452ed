#include "MdMatchRecords.h"

#include <QStringList>

using namespace Orvane::YAML;

namespace mdrecords {

namespace {

TMatchField field(const IYAMLMappingPtr &m, const char *key)
{
    IYAMLValuePtr v;
    if (!m->TryGetValue(key, v) || !v)
        return {};
    return TMatchField::Of(v->IsScalar() ? QString::fromStdString(v->AsString()) : QString());
}

QString typeOf(const IYAMLValuePtr &var)
{
    IYAMLValuePtr t;
    if (!var || !var->IsMapping() || !var->TryGetValue("type", t) || !t || !t->IsScalar())
        return QString();
    return QString::fromStdString(t->AsString());
}

} // namespace

TMatchRecords ReadMatchRecords(const IYAMLDocumentPtr &doc)
{
    TMatchRecords records;
    const IYAMLValuePtr root = doc ? doc->GetRoot() : nullptr;
    IYAMLValuePtr matches;
    if (!root || !root->IsMapping() || !root->TryGetValue("matches", matches) || !matches || !matches->IsSequence())
        return records;
    const IYAMLSequencePtr seq = matches->AsSequence();
    for (int i = 0; i < seq->GetCount(); ++i) {
        const IYAMLValuePtr item = seq->GetItem(i);
        TMatchRecord r;
        if (!item || !item->IsMapping()) {
            r.IsMapping = false;
            if (item && item->IsScalar())
                r.ItemText = QString::fromStdString(item->AsString());
            records << r;
            continue;
        }
        const IYAMLMappingPtr m = item->AsMapping();
        r.Trigger = field(m, "trigger");
        r.Replace = field(m, "replace");
        r.Label = field(m, "label");
        r.Word = field(m, "word");
        r.PropagateCase = field(m, "propagate_case");
        r.HasTriggers = m->ContainsKey("triggers");
        r.HasRegex = m->ContainsKey("regex");
        IYAMLValuePtr named;
        if (m->TryGetValue("regex", named) && named && named->IsScalar()) {
            r.Name = QStringLiteral("regex: ") + QString::fromStdString(named->AsString());
        } else if (m->TryGetValue("triggers", named) && named && named->IsSequence()) {
            const IYAMLSequencePtr t = named->AsSequence();
            QStringList names;
            for (int k = 0; k < t->GetCount(); ++k) {
                const IYAMLValuePtr v = t->GetItem(k);
                names << (v && v->IsScalar() ? QString::fromStdString(v->AsString()) : QString());
            }
            r.Name = QStringLiteral("triggers: ") + names.join(QStringLiteral(", "));
        }
        r.HasForm = m->ContainsKey("form");
        IYAMLValuePtr vars;
        if (m->TryGetValue("vars", vars) && vars && vars->IsSequence()) {
            const IYAMLSequencePtr v = vars->AsSequence();
            for (int k = 0; k < v->GetCount(); ++k) {
                const QString type = typeOf(v->GetItem(k));
                r.FormVars += type == QLatin1String("form");
                r.ScriptVars += type == QLatin1String("script");
                r.ShellVars += type == QLatin1String("shell");
            }
        }
        records << r;
    }
    return records;
}

} // namespace mdrecords
