// Helpers the YAML suites share: byte/string conversion, the message of a thrown exception and
// the first difference between two value trees.
#pragma once

#include "YAML.h"
#include "YAMLClasses.h"

#include <QByteArray>

#include <exception>
#include <memory>
#include <string>

namespace YamlTest {

using namespace Orvane::YAML;

inline std::string S(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }
inline QByteArray B(const std::string& s) { return QByteArray::fromStdString(s); }

// Reader options: JSON mode or not; a duplicate key an error or overwriting the earlier value.
inline IYAMLParserOptionsPtr ParserOptions(bool json, bool dupError = false)
{
    auto o = std::make_shared<TYAMLParserOptions>();
    o->SetJSONMode(json);
    o->SetDuplicateKeyBehavior(dupError ? dkError : dkOverwrite);
    return o;
}

// The message of the exception f raises, or "<none>".
template <typename F>
QByteArray MessageOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QByteArray(e.what());
    }
    return "<none>";
}

// Kinds and texts of two trees; the first difference, or empty.
inline QByteArray Difference(const IYAMLValuePtr& a, const IYAMLValuePtr& b, const QByteArray& path = "$")
{
    if (a->GetValueType() != b->GetValueType())
        return path + ": kind " + ValueTypeName(a->GetValueType()) + " / " + ValueTypeName(b->GetValueType()) + " [" +
               B(a->AsString()) + "] / [" + B(b->AsString()) + "]";
    if (a->AsString() != b->AsString())
        return path + ": text [" + B(a->AsString()) + "] / [" + B(b->AsString()) + "]";
    if (a->IsMapping()) {
        const auto ma = a->AsMapping();
        const auto mb = b->AsMapping();
        if (ma->GetCount() != mb->GetCount())
            return path + ": pair count " + QByteArray::number(ma->GetCount()) + " / " + QByteArray::number(mb->GetCount());
        for (int i = 0; i < ma->GetCount(); ++i) {
            if (ma->GetKey(i) != mb->GetKey(i))
                return path + ": key [" + B(ma->GetKey(i)) + "] / [" + B(mb->GetKey(i)) + "]";
            const QByteArray d = Difference(ma->GetValue(ma->GetKey(i)), mb->GetValue(ma->GetKey(i)), path + "." + B(ma->GetKey(i)));
            if (!d.isEmpty())
                return d;
        }
    } else if (a->IsSequence() || a->IsSet()) {
        const IYAMLSequencePtr sa = a->IsSet() ? IYAMLSequencePtr(a->AsSet()) : a->AsSequence();
        const IYAMLSequencePtr sb = b->IsSet() ? IYAMLSequencePtr(b->AsSet()) : b->AsSequence();
        if (sa->GetCount() != sb->GetCount())
            return path + ": item count " + QByteArray::number(sa->GetCount()) + " / " + QByteArray::number(sb->GetCount());
        for (int i = 0; i < sa->GetCount(); ++i) {
            const QByteArray d = Difference(sa->GetItem(i), sb->GetItem(i), path + "[" + QByteArray::number(i) + "]");
            if (!d.isEmpty())
                return d;
        }
    }
    return QByteArray();
}

// Writes doc, reads the text back and compares the trees: the first difference, "refused: ..."
// when the reader refuses the text, or empty. text receives what was written.
inline QByteArray ReadBackDifference(const IYAMLDocumentPtr& doc, std::string& text)
{
    text = doc->ToYAMLString();
    try {
        return Difference(doc->GetRoot(), LoadYAMLString(text)->GetRoot());
    } catch (const std::exception& e) {
        return QByteArray("refused: ") + e.what();
    }
}

} // namespace YamlTest
