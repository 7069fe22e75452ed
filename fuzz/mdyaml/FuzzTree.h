// Helpers shared by the fuzz targets.
#pragma once

#include "YAMLClasses.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzhelp {

using namespace Orvane::YAML;

// Aborts with a message: libFuzzer reports the input that led here.
[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "oracle failed: %s\n", what.c_str());
    std::abort();
}

// Walks a tree (aliases make it a graph; the walk is bounded) and reads every
// node through the interfaces the programs use.
inline void Touch(const IYAMLValuePtr& v, long& budget, int depth = 0)
{
    if (!v || --budget < 0 || depth > 1000)
        return;
    (void)v->ToString();
    (void)v->AsString();
    if (v->IsMapping()) {
        auto m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            Touch(m->GetValue(m->GetKey(i)), budget, depth + 1);
    } else if (v->IsSequence()) {
        auto s = v->AsSequence();
        for (int i = 0; i < s->GetCount(); ++i)
            Touch(s->GetItem(i), budget, depth + 1);
    }
}

// Empty when both trees hold the same kinds and texts, else where they differ.
inline std::string Diff(const IYAMLValuePtr& a, const IYAMLValuePtr& b, const std::string& path, long& budget)
{
    if (--budget < 0)
        return std::string();
    if (a->GetValueType() != b->GetValueType())
        return path + ": kind " + ValueTypeName(a->GetValueType()) + " vs " + ValueTypeName(b->GetValueType());
    if (a->IsMapping()) {
        auto x = a->AsMapping(), y = b->AsMapping();
        if (x->GetCount() != y->GetCount())
            return path + ": key count";
        for (int i = 0; i < x->GetCount(); ++i) {
            if (x->GetKey(i) != y->GetKey(i))
                return path + ": key '" + x->GetKey(i) + "' vs '" + y->GetKey(i) + "'";
            auto d = Diff(x->GetValue(x->GetKey(i)), y->GetValue(y->GetKey(i)), path + "." + x->GetKey(i), budget);
            if (!d.empty())
                return d;
        }
        return std::string();
    }
    if (a->IsSequence() || a->IsSet()) {
        auto x = std::dynamic_pointer_cast<TYAMLSequence>(a), y = std::dynamic_pointer_cast<TYAMLSequence>(b);
        if (!x || !y || x->GetCount() != y->GetCount())
            return path + ": item count";
        for (int i = 0; i < x->GetCount(); ++i) {
            auto d = Diff(x->GetItem(i), y->GetItem(i), path + "[" + std::to_string(i) + "]", budget);
            if (!d.empty())
                return d;
        }
        return std::string();
    }
    // a null's text is not its value ("", "~" and "null" all read as null)
    if (!a->IsNull() && a->GetRawValue() != b->GetRawValue())
        return path + ": text '" + a->GetRawValue() + "' vs '" + b->GetRawValue() + "'";
    return std::string();
}

} // namespace fuzzhelp
