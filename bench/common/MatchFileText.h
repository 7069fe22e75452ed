// A match file of about a given size as Matchdash writes it (header lines, comment lines over
// groups, matches of every kind the panel edits), for the benches of its YAML library.
#pragma once

#include <cstddef>
#include <string>

namespace Bench {

inline std::string MatchFileText(std::size_t target)
{
    std::string s = "# yaml-language-server: $schema=https://example.org/espanso/match.schema.json\n"
                    "# Saved with Matchdash version 2.1.0.0\n# Saved at 2026-01-01 00:00:00\n"
                    "matches:\n";
    for (int i = 0; s.size() < target; ++i) {
        const std::string n = std::to_string(i);
        if (i % 10 == 0)
            s += "  # group " + n + "\n";
        switch (i % 6) {
        case 0:
            s += "  - trigger: ':sig" + n + "'\n    replace: |-\n      Kind regards,\n      Jane Doe " + n
                 + "\n      Example Ltd.\n    label: Signature " + n + "\n";
            break;
        case 1:
            s += "  - trigger: ':d" + n + "'\n    replace: '{{mydate}}'\n    vars:\n      - name: mydate\n"
                 "        type: date\n        params:\n          format: '%d.%m.%Y'\n";
            break;
        case 2:
            s += "  - trigger: ':addr" + n + "'\n    replace: '12 Example Street, Springfield " + n
                 + "'\n    word: true\n    propagate_case: true\n";
            break;
        case 3:
            s += "  - triggers:\n      - ':hello" + n + "'\n      - ':hi" + n + "'\n    replace: Hello there\n";
            break;
        case 4:
            s += "  - regex: ':r(?P<num>\\\\d+)x" + n + "'\n    replace: 'Number {{num}}'\n";
            break;
        default:
            s += "  - trigger: ':f" + n + "'\n    form: 'Hi [[name]], see you at [[time]]'\n"
                 "    search_terms:\n      - greeting\n      - form\n";
            break;
        }
    }
    return s;
}

} // namespace Bench
