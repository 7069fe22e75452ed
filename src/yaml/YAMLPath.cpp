/*
 * Compiles a path expression such as "$.store.book[?(@.price < 10)].title" into a flat list of
 * operators, then runs that list over a node tree. The compiler reads the text through a string
 * input reader and builds filter expressions by recursive descent: || first, then &&, then ! and
 * parentheses, then one comparison. Evaluation pushes nodes forward: Apply runs one operator on a
 * node and passes every result to Emit, which feeds it to the next operator or records it as a
 * match. Collect resets the shared match list, counters, root and depth before each run, so one
 * processor can be queried repeatedly, and the early-stop test Done() is checked throughout the
 * walk.
 */
#include "YAMLPath.h"

#include "YAMLClasses.h"
#include "YAMLIO.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Orvane::YAML {

using TP = TYAMLPathProcessor;

namespace {

[[noreturn]] void PathError(const char* text) { throw EYAMLPathError(text); }

// Blank means any byte from 0x00 to 0x20; the unsigned cast keeps UTF-8 bytes of 0x80 and above
// from counting as blank.
constexpr bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 0x20; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Each message is the text of the EYAMLPathError that PathError throws for one kind of malformed
// path.
const char* const kRoot = "A YAML path must start with a root ($) operator.";
const char* const kMultipleRoots = "Multiple root operators ($) in YAML path.";
const char* const kOperator = "Operator in YAML path must start with dot (.) or bracket ([).";
const char* const kDescent = "Recursive descent operator (..) in YAML path must be followed by another operator.";
const char* const kMemberName = "Child operator in YAML path is missing a member name.";
const char* const kEndQuote = "Missing end quote in YAML path.";
const char* const kQuoteMismatch = "Quote mismatch in YAML path.";
const char* const kCloseBracket = "Missing close bracket (]) in YAML path.";
const char* const kNegativeIndex = "Negative array index in YAML path not allowed.";
const char* const kInvalidIndex = "Invalid index in YAML path.";
const char* const kBetweenBrackets = "Invalid text between brackets in YAML path.";
const char* const kSliceEnd = "Invalid slice end value in YAML path.";
const char* const kSliceStep = "Invalid slice step value in YAML path.";
const char* const kSliceArgs = "Too many slice arguments in YAML path.";
const char* const kFilter = "Invalid filter expression in YAML path.";
const char* const kParenthesis = "Missing closing parenthesis in filter expression.";
const char* const kFilterOperator = "Invalid filter operator in YAML path.";
const char* const kOperand = "Invalid operand in filter expression.";

// kMaxFilterDepth caps nested filter parsing while compiling (through TDepth); kMaxEvalDepth caps
// Apply recursion during a query.
constexpr int kMaxFilterDepth = 100;
constexpr int kMaxEvalDepth = 1000;

// Counts the UTF-16 code units of UTF-8 text. Continuation bytes (10xxxxxx) add nothing, and a
// lead byte of 0xF0 or above starts a four-byte character outside the BMP and adds 2. Any other
// byte adds 1. For example "a", "é" (2 bytes) and an emoji (4 bytes) give 1 + 1 + 2 = 4.
std::size_t Utf16Length(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80)
            n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// Compiler

struct TYAMLPathProcessor::TCompiler {
    // ReaderRef owns the reader and must be declared before R, which the constructor's initializer
    // list binds to it.
    IInputReaderPtr ReaderRef;
    IInputReader& R;
    // Current nesting of active ParseOr and ParseUnary calls, kept by TDepth.
    int FilterDepth = 0;

    explicit TCompiler(const std::string& text)
        : ReaderRef(CreateStringInputReader(text))
        , R(*ReaderRef)
    {
    }

    bool End() const { return R.AtEnd(); }
    char Cur() const { return R.Cur(); }
    char At(std::size_t n) { return R.At(n); }
    void Adv() { R.Advance(); }
    void SkipBlanks()
    {
        while (!End() && IsBlankChar(Cur()))
            Adv();
    }
    // Looks ahead without consuming; false as soon as the input ends before the whole of s.
    bool StartsWith(const char* s)
    {
        for (std::size_t i = 0; s[i]; ++i)
            if (!R.HasAt(i) || At(i) != s[i])
                return false;
        return true;
    }

    // An optional "-" and digits; false (nothing consumed) when no digit follows.
    bool ReadInteger(int& value)
    {
        std::size_t i = 0;
        bool negative = false;
        if (R.HasAt(0) && At(0) == '-') {
            negative = true;
            i = 1;
        }
        if (!R.HasAt(i) || !IsDigit(At(i)))
            return false;
        // Digits are clamped at INT_MAX instead of overflowing, so "99999999999" reads as INT_MAX
        // and "-99999999999" as -INT_MAX.
        long long v = 0;
        while (R.HasAt(i) && IsDigit(At(i))) {
            v = v * 10 + (At(i) - '0');
            if (v > INT_MAX)
                v = INT_MAX;
            ++i;
        }
        // The reader moves only after a digit has been seen, which keeps the "nothing consumed"
        // promise when the function returns false.
        R.Skip(static_cast<int>(i));
        value = static_cast<int>(negative ? -v : v);
        return true;
    }

    // Blanks may come before the "]".
    void ExpectCloseBracket()
    {
        SkipBlanks();
        if (End() || Cur() != ']')
            PathError(kCloseBracket);
        Adv();
    }

    // A path is "$" followed by operators, each starting with "." or "["; blanks may precede the
    // root and each operator. Blanks at the very end after "$" or "]" are refused, because the
    // loop skips them and then finds no operator.
    std::vector<TOperator> Compile()
    {
        std::vector<TOperator> ops;
        ops.reserve(4);
        SkipBlanks();
        if (End() || Cur() != '$')
            PathError(kRoot);
        Adv();
        while (!End()) {
            SkipBlanks();
            if (End())
                PathError(kOperator);
            const char c = Cur();
            if (c == '$')
                PathError(kMultipleRoots);
            if (c == '.')
                ReadDot(ops);
            else if (c == '[')
                ReadBracket(ops);
            else
                PathError(kOperator);
        }
        // A trailing ".." as in "$.a.." has nothing to descend to, so it is refused once every
        // operator is read.
        if (!ops.empty() && ops.back().OperatorType == TOperatorType::RecursiveDescent)
            PathError(kDescent);
        return ops;
    }

    // Reads ".*" (wildcard), ".." (recursive descent) or ".name".
    void ReadDot(std::vector<TOperator>& ops)
    {
        Adv(); // "."
        TOperator op;
        if (!End() && Cur() == '*') {
            Adv();
            op.OperatorType = TOperatorType::Wildcard;
        } else if (!End() && Cur() == '.') {
            op.OperatorType = TOperatorType::RecursiveDescent;
            // the second "." is the dot of the next operator, unless a bracket
            // operator follows it directly ("$..[0]")
            if (!R.HasAt(1) || At(1) == '[')
                Adv();
        } else {
            op.OperatorType = TOperatorType::ChildName;
            // A dotted name runs to the next "$", "." or "[", so it may hold blanks, quotes or
            // "]": "$.a b" names the member "a b", and "$.a " keeps its trailing blank.
            while (!End() && Cur() != '$' && Cur() != '.' && Cur() != '[') {
                op.Name += Cur();
                Adv();
            }
            if (op.Name.empty())
                PathError(kMemberName);
        }
        ops.push_back(std::move(op));
    }

    // Dispatches on the first non-blank character after "[". "?" starts a filter, a quote starts a
    // quoted name or quoted wildcard, and "*" or "]" gives a wildcard. Anything else is an index,
    // an index list or a slice.
    void ReadBracket(std::vector<TOperator>& ops)
    {
        Adv(); // "["
        SkipBlanks();
        TOperator op;
        if (End())
            PathError(kBetweenBrackets);
        const char c = Cur();
        if (c == '?') {
            Adv();
            SkipBlanks();
            if (End() || Cur() != '(')
                PathError(kFilter);
            Adv();
            op.OperatorType = TOperatorType::Filter;
            // ParseOr stops at the first ")" it does not consume itself, which must be the one
            // closing "?(".
            op.FilterExpression = ParseOr();
            SkipBlanks();
            if (End() || Cur() != ')')
                PathError(kParenthesis);
            Adv();
            ExpectCloseBracket();
        } else if (c == '\'' || c == '"') {
            Adv();
            // ['*'] is the wildcard, not a member named "*".
            if (!End() && Cur() == '*') {
                Adv();
                if (End() || (Cur() != '\'' && Cur() != '"'))
                    PathError(kEndQuote);
                if (Cur() != c)
                    PathError(kQuoteMismatch);
                Adv();
                ExpectCloseBracket();
                op.OperatorType = TOperatorType::Wildcard;
            } else {
                std::string name;
                while (!End() && Cur() != '\'' && Cur() != '"') {
                    name += Cur();
                    Adv();
                }
                if (End())
                    PathError(kEndQuote);
                if (name.empty())
                    PathError(kMemberName);
                if (Cur() != c)
                    PathError(kQuoteMismatch);
                Adv();
                ExpectCloseBracket();
                op.OperatorType = TOperatorType::ChildName;
                op.Name = std::move(name);
            }
        } else if (c == '*' || c == ']') {
            if (c == '*')
                Adv();
            ExpectCloseBracket();
            op.OperatorType = TOperatorType::Wildcard;
        } else {
            // Without a leading integer only a slice can follow, as in "[:2]", whose start then
            // defaults to 0. A negative number is refused as an index or a list entry but kept as
            // a slice start, so "[-1]" fails while "[-1:]" is accepted.
            int value = 0;
            const bool haveInt = ReadInteger(value);
            SkipBlanks();
            if (End())
                PathError(haveInt ? kCloseBracket : kBetweenBrackets);
            if (haveInt && Cur() == ']') {
                if (value < 0)
                    PathError(kNegativeIndex);
                Adv();
                op.OperatorType = TOperatorType::ChildIndex;
                op.Index = value;
            } else if (haveInt && Cur() == ',') {
                if (value < 0)
                    PathError(kNegativeIndex);
                op.OperatorType = TOperatorType::IndexList;
                op.Indices.push_back(value);
                while (!End() && Cur() == ',') {
                    Adv();
                    SkipBlanks();
                    int v = 0;
                    if (!ReadInteger(v))
                        PathError(kInvalidIndex);
                    if (v < 0)
                        PathError(kNegativeIndex);
                    op.Indices.push_back(v);
                    SkipBlanks();
                }
                if (End() || Cur() != ']')
                    PathError(kInvalidIndex);
                Adv();
            } else if (Cur() == ':') {
                op.OperatorType = TOperatorType::Slice;
                op.Index = haveInt ? value : 0;
                ReadSlice(op);
            } else {
                PathError(kBetweenBrackets);
            }
        }
        ops.push_back(std::move(op));
    }

    // Reads the rest of "[start:stop:step]" after the start. Stop and step may each be left out,
    // but a third colon is refused. Apply reads a Stop of -1 as no end and a Step of 0 or less as
    // 1.
    void ReadSlice(TOperator& op)
    {
        Adv(); // ":"
        SkipBlanks();
        int v = 0;
        if (ReadInteger(v))
            op.Stop = v;
        else if (End() || (Cur() != ':' && Cur() != ']'))
            PathError(kSliceEnd);
        SkipBlanks();
        if (!End() && Cur() == ':') {
            Adv();
            SkipBlanks();
            if (ReadInteger(v))
                op.Step = v;
            else if (End() || Cur() != ']')
                PathError(kSliceStep);
            SkipBlanks();
            if (!End() && Cur() == ':')
                PathError(kSliceArgs);
        }
        ExpectCloseBracket();
    }

    // --- filters ---

    struct TDepth {
        TCompiler& C;
        explicit TDepth(TCompiler& c) : C(c)
        {
            if (++C.FilterDepth > kMaxFilterDepth)
                PathError(kFilter);
        }
        ~TDepth() { --C.FilterDepth; }
    };

    // || is right-associative here: "a || b || c" becomes Or(a, Or(b, c)). Each extra || adds one
    // ParseOr level, so long || chains count against kMaxFilterDepth, while && chains do not,
    // because ParseAnd loops.
    std::shared_ptr<TFilterExpression> ParseOr()
    {
        TDepth depth(*this);
        auto left = ParseAnd();
        SkipBlanks();
        if (StartsWith("||")) {
            R.Skip(2);
            auto right = ParseOr();
            return MakeLogical(flOr, left, right);
        }
        return left;
    }

    // && binds tighter than || and associates to the left: "a && b && c" becomes And(And(a, b),
    // c).
    std::shared_ptr<TFilterExpression> ParseAnd()
    {
        auto left = ParseUnary();
        for (;;) {
            SkipBlanks();
            if (!StartsWith("&&"))
                return left;
            R.Skip(2);
            auto right = ParseUnary();
            left = MakeLogical(flAnd, left, right);
        }
    }

    std::shared_ptr<TFilterExpression> ParseUnary()
    {
        TDepth depth(*this);
        SkipBlanks();
        // A "!" directly followed by "=" is not negation; only a lone "!" wraps the next unary
        // term in a flNot node.
        if (!End() && Cur() == '!' && At(1) != '=') {
            Adv();
            auto inner = ParseUnary();
            return MakeLogical(flNot, inner, nullptr);
        }
        if (!End() && Cur() == '(') {
            Adv();
            auto inner = ParseOr();
            SkipBlanks();
            if (End() || Cur() != ')')
                PathError(kParenthesis);
            Adv();
            return inner;
        }
        return ParseComparison();
    }

    // Moves the contents of l and r into new owned children, leaving the passed shared nodes
    // empty; callers drop them right after. For flNot, r is null and Right stays empty.
    static std::shared_ptr<TFilterExpression> MakeLogical(TFilterLogical op, const std::shared_ptr<TFilterExpression>& l,
                                                          const std::shared_ptr<TFilterExpression>& r)
    {
        auto e = std::make_shared<TFilterExpression>();
        e->IsComparison = false;
        e->LogicalExpr = std::make_unique<TFilterLogicalExpression>();
        e->LogicalExpr->LogicalOp = op;
        e->LogicalExpr->Left = std::make_unique<TFilterExpression>(std::move(*l));
        if (r)
            e->LogicalExpr->Right = std::make_unique<TFilterExpression>(std::move(*r));
        return e;
    }

    // An operand followed only by ")", "&&", "||" or the end is a truthiness test, as in
    // [?(@.active)].
    bool AtComparisonEnd()
    {
        return End() || Cur() == ')' || StartsWith("&&") || StartsWith("||");
    }

    std::shared_ptr<TFilterExpression> ParseComparison()
    {
        auto e = std::make_shared<TFilterExpression>();
        e->IsComparison = true;
        e->Comparison = std::make_unique<TFilterComparison>();
        TFilterComparison& cmp = *e->Comparison;
        cmp.LeftOperand = ParseOperand();
        SkipBlanks();
        if (AtComparisonEnd()) {
            cmp.LeftOperand.IsTruthinessCheck = true;
            return e;
        }
        cmp.Operator = ParseOperator();
        SkipBlanks();
        // "empty" may stand without a right operand: "@.tags empty" means empty is true, while
        // "@.tags empty false" reads false as its right operand.
        if (cmp.Operator == foEmpty) {
            if (AtComparisonEnd() || Cur() == ']') {
                cmp.RightOperand.OperandType = fotLiteral;
                cmp.RightOperand.BoolValue = true;
                return e;
            }
        }
        cmp.RightOperand = ParseOperand();
        return e;
    }

    // Two-character symbols are tried before one-character ones, so ">=" is never read as ">"
    // followed by "=". Otherwise a word up to a blank, ")" or "]" is lowercased and matched, so
    // "IN" and "Size" are accepted but "size3" is not.
    TFilterOperator ParseOperator()
    {
        static const std::pair<const char*, TFilterOperator> symbols[] = {
            {"==", foEquals}, {"!=", foNotEquals}, {">=", foGreaterEq}, {"<=", foLessEq},
            {"=~", foRegexMatch}, {">", foGreater}, {"<", foLess},
        };
        for (const auto& [text, op] : symbols) {
            if (StartsWith(text)) {
                R.Skip(static_cast<int>(std::char_traits<char>::length(text)));
                return op;
            }
        }
        std::string word;
        while (!End() && Cur() != ' ' && Cur() != '\t' && Cur() != ')' && Cur() != ']') {
            char c = Cur();
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            word += c;
            Adv();
        }
        if (word == "in")
            return foIn;
        if (word == "nin")
            return foNotIn;
        if (word == "contains")
            return foContains;
        if (word == "size")
            return foSize;
        if (word == "empty")
            return foEmpty;
        PathError(kFilterOperator);
    }

    // Reads a path operand up to a space, ")" or the first character of an operator (&, |, =, !,
    // <, >). Brackets stay in the text, so "@.a[0] == 1" yields ".a[0]". A tab does not end it.
    std::string ReadOperandPath()
    {
        std::string text;
        while (!End()) {
            const char c = Cur();
            if (c == ' ' || c == ')' || c == '&' || c == '|' || c == '=' || c == '!' || c == '<' || c == '>')
                break;
            text += c;
            Adv();
        }
        return text;
    }

    TFilterOperand ParseOperand()
    {
        SkipBlanks();
        if (End())
            PathError(kOperand);
        TFilterOperand o;
        const char c = Cur();
        // "@.x" stores ".x", later run as a query from the current item; a bare "@" is the item
        // itself.
        if (c == '@') {
            Adv();
            if (!End() && Cur() == '.') {
                o.OperandType = fotPath;
                o.Path = ReadOperandPath();
            } else {
                o.OperandType = fotCurrentItem;
            }
        } else if (c == '$') {
            if (At(1) == '.') {
                Adv();
                o.OperandType = fotPath;
                o.Path = "$" + ReadOperandPath();
            } else {
                Adv();
                o.OperandType = fotRootItem;
            }
        } else if (c == '\'' || c == '"') {
            Adv();
            while (!End() && Cur() != '\'' && Cur() != '"') {
                o.StringValue += Cur();
                Adv();
            }
            if (End())
                PathError(kEndQuote);
            Adv();
            o.OperandType = fotLiteral;
            o.IsStringLiteral = true;
        } else if (IsDigit(c) || c == '-') {
            std::string text;
            while (!End() && (IsDigit(Cur()) || Cur() == '.' || Cur() == 'e' || Cur() == 'E' || Cur() == '+' || Cur() == '-')) {
                text += Cur();
                Adv();
            }
            o.OperandType = fotLiteral;
            o.IsNumericLiteral = true;
            o.StringValue = text;
            if (text.find('.') != std::string::npos) {
                // from_chars reads a point whatever the C locale says
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), o.NumericValue);
                if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(o.NumericValue))
                    PathError(kOperand);
                o.IsFloat = true;
            } else {
                // An integer outside the int64 range makes from_chars report an error, which
                // throws kOperand.
                std::int64_t v = 0;
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                if (ec != std::errc() || p != text.data() + text.size())
                    PathError(kOperand);
                o.IntegerValue = v;
                o.NumericValue = static_cast<double>(v);
            }
        } else if (c == 't' || c == 'f' || c == 'T' || c == 'F') {
            std::string word;
            while (!End() && Cur() != ' ' && Cur() != '\t' && Cur() != ')' && Cur() != ']') {
                char d = Cur();
                if (d >= 'A' && d <= 'Z')
                    d = static_cast<char>(d - 'A' + 'a');
                word += d;
                Adv();
            }
            if (word != "true" && word != "false")
                PathError(kOperand);
            o.OperandType = fotLiteral;
            o.BoolValue = word == "true";
        } else if (IsLetter(c) || c == '_') {
            while (!End() && (IsLetter(Cur()) || IsDigit(Cur()) || Cur() == '_')) {
                o.StringValue += Cur();
                Adv();
            }
            o.OperandType = fotLiteral;
            o.IsStringLiteral = true;
        } else {
            PathError(kOperand);
        }
        return o;
    }
};

// ---------------------------------------------------------------------------

TYAMLPathProcessor::TYAMLPathProcessor(const std::string& expression)
{
    // An empty expression fails with kRoot; the static Query and QuerySingle test for it first and
    // return no match instead.
    if (expression.empty())
        PathError(kRoot);
    TCompiler compiler(expression);
    FOperators = compiler.Compile();
}

// Resets the per-query state before walking, which lets one processor serve several queries. With
// no operators ("$" alone) the root is the only match, and Emit gets op = size_t(-1) so it records
// the root instead of applying an operator. A null root yields no matches.
void TYAMLPathProcessor::Collect(const IYAMLValuePtr& root, bool single)
{
    FSingleMatch = single;
    FMatchList.clear();
    FMatchCount = 0;
    FRootDocument = root;
    FDepth = 0;
    if (root) {
        if (FOperators.empty())
            Emit(static_cast<std::size_t>(-1), root);
        else
            Apply(0, root);
    }
}

// Collects every match into a new sequence, then empties the match list and drops the root
// reference, so the processor keeps nothing of the queried tree.
IYAMLSequencePtr TYAMLPathProcessor::Query(const IYAMLValuePtr& root)
{
    Collect(root, false);
    auto result = TYAMLSequence::Create(root, std::string());
    for (const auto& m : FMatchList)
        result->AddValue(m);
    FMatchList.clear();
    FRootDocument.reset();
    return result;
}

// Runs in single-match mode and returns the first match found; with none, match is set to a null
// value and the result is false.
bool TYAMLPathProcessor::QuerySingle(const IYAMLValuePtr& root, IYAMLValuePtr& match)
{
    Collect(root, true);
    FRootDocument.reset();
    FSingleMatch = false;
    if (!FMatchList.empty()) {
        match = FMatchList.front();
        FMatchList.clear();
        return true;
    }
    match = TYAMLValue::CreateNull();
    return false;
}

// An empty expression returns an empty result sequence rather than throwing as the constructor
// would.
IYAMLSequencePtr TYAMLPathProcessor::Query(const IYAMLValuePtr& root, const std::string& expression)
{
    if (expression.empty())
        return TYAMLSequence::Create(root, std::string());
    TYAMLPathProcessor p(expression);
    return p.Query(root);
}

bool TYAMLPathProcessor::QuerySingle(const IYAMLValuePtr& root, const std::string& expression, IYAMLValuePtr& match)
{
    if (expression.empty()) {
        match = TYAMLValue::CreateNull();
        return false;
    }
    TYAMLPathProcessor p(expression);
    return p.QuerySingle(root, match);
}

// Passes a node to the operator after op, or records it as a match.
void TYAMLPathProcessor::Emit(std::size_t op, const IYAMLValuePtr& node)
{
    if (Done() || !node)
        return;
    // size_t(-1) + 1 wraps to 0, so the second test keeps the root sentinel from Collect from
    // being run through operator 0.
    const std::size_t next = op + 1;
    if (next < FOperators.size() && op != static_cast<std::size_t>(-1)) {
        Apply(next, node);
        return;
    }
    FMatchList.push_back(node);
    ++FMatchCount;
}

// Past kMaxEvalDepth levels of recursion a branch is dropped silently: matches below it are not
// reported and no error is raised. TGuard restores FDepth on every exit, exceptions included.
void TYAMLPathProcessor::Apply(std::size_t op, const IYAMLValuePtr& node)
{
    if (Done() || !node || FDepth > kMaxEvalDepth)
        return;
    struct TGuard {
        int& D;
        explicit TGuard(int& d) : D(d) { ++D; }
        ~TGuard() { --D; }
    } guard(FDepth);
    const TOperator& o = FOperators[op];
    const bool isSeq = node->IsSequence();
    const bool isMap = node->IsMapping();
    switch (o.OperatorType) {
    case TOperatorType::ChildName:
        if (isMap) {
            IYAMLValuePtr v;
            // Only mappings have named children; a key whose value is null is treated as absent.
            if (node->TryGetValue(o.Name, v) && v)
                Emit(op, v);
        }
        break;
    case TOperatorType::ChildIndex:
        // The compiler refuses negative indexes, so only the upper bound is checked here; an index
        // past the end matches nothing.
        if (isSeq && o.Index < node->GetCount())
            Emit(op, node->AsSequence()->GetItem(o.Index));
        break;
    case TOperatorType::Wildcard:
        // Sequence items are visited in order and mapping values in key order by position; scalars
        // have no children and give nothing.
        if (isSeq) {
            auto seq = node->AsSequence();
            for (int i = 0; i < seq->GetCount() && !Done(); ++i)
                Emit(op, seq->GetItem(i));
        } else if (isMap) {
            auto map = node->AsMapping();
            for (int i = 0; i < map->GetCount() && !Done(); ++i)
                Emit(op, map->GetValue(map->GetKey(i)));
        }
        break;
    case TOperatorType::IndexList:
        if (isSeq) {
            auto seq = node->AsSequence();
            for (int i : o.Indices) {
                if (Done())
                    break;
                if (i < seq->GetCount())
                    Emit(op, seq->GetItem(i));
            }
        }
        break;
    // With 5 items, [1:3] gives items 1 and 2, and [1:4:2] gives 1 and 3. A negative start counts
    // from the end, so -2 becomes 3. A stop past the count is cut to the count, and a step of 0 or
    // less is read as 1.
    case TOperatorType::Slice:
        if (isSeq) {
            auto seq = node->AsSequence();
            const long long n = seq->GetCount();
            long long start = o.Index, end;
            if (start < 0) {
                start = n + start;
                end = o.Stop == -1 ? n : n + o.Stop;
            } else {
                end = (o.Stop == -1 || o.Stop <= o.Index) ? n : o.Stop;
            }
            if (end > n)
                end = n;
            if (start < 0)
                start = 0;
            const long long step = o.Step > 0 ? o.Step : 1;
            for (long long i = start; i < end && !Done(); i += step)
                Emit(op, seq->GetItem(static_cast<int>(i)));
        }
        break;
    // Walks the node's descendants depth first, carrying the descent operator to every child. A
    // child goes to the next operator only when that operator is a ChildIndex equal to its
    // position or a ChildName equal to its key. The next operator is then applied to the parent,
    // which emits that child, and the child is not searched further. For {a: {a: 1}}, "$..a" thus
    // matches the outer value only.
    case TOperatorType::RecursiveDescent: {
        if (op + 1 >= FOperators.size())
            break;
        const TOperator& n = FOperators[op + 1];
        if (isSeq) {
            auto seq = node->AsSequence();
            for (int i = 0; i < seq->GetCount() && !Done(); ++i) {
                if (n.OperatorType == TOperatorType::ChildIndex && n.Index == i)
                    Apply(op + 1, node);
                else
                    Apply(op, seq->GetItem(i));
            }
        } else if (isMap) {
            auto map = node->AsMapping();
            for (int i = 0; i < map->GetCount() && !Done(); ++i) {
                const std::string& key = map->GetKey(i);
                if (n.OperatorType == TOperatorType::ChildName && n.Name == key)
                    Apply(op + 1, node);
                else
                    Apply(op, map->GetValue(key));
            }
        }
        break;
    }
    // Each sequence item or mapping value is tested with itself as @ and the query root as $;
    // those that pass go on through Emit.
    case TOperatorType::Filter:
        if (isSeq) {
            auto seq = node->AsSequence();
            for (int i = 0; i < seq->GetCount() && !Done(); ++i) {
                IYAMLValuePtr item = seq->GetItem(i);
                if (EvalFilter(*o.FilterExpression, TFilterContext{item, FRootDocument}))
                    Emit(op, item);
            }
        } else if (isMap) {
            auto map = node->AsMapping();
            for (int i = 0; i < map->GetCount() && !Done(); ++i) {
                IYAMLValuePtr item = map->GetValue(map->GetKey(i));
                if (EvalFilter(*o.FilterExpression, TFilterContext{item, FRootDocument}))
                    Emit(op, item);
            }
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Filters

namespace {

// Null and absent values are false, numbers are true when non-zero, strings when non-empty and
// collections when they have items; other kinds are always true. If a conversion throws, the value
// is true when its raw text is non-empty.
bool Truthy(const IYAMLValuePtr& v)
{
    if (!v)
        return false;
    try {
        switch (v->GetValueType()) {
        case vtNull: return false;
        case vtBoolean: return v->AsBoolean();
        case vtInteger: return v->AsInteger() != 0;
        case vtFloat: return v->AsFloat() != 0.0;
        case vtString: return !v->AsString().empty();
        case vtSequence:
        case vtMapping:
        case vtSet: return v->GetCount() > 0;
        default: return true;
        }
    } catch (const std::exception&) {
        return !v->GetRawValue().empty();
    }
}

// Used for every text comparison; it runs inside EvalFilter's try block, so an exception from
// AsString makes that comparison false.
const std::string& TextOf(const IYAMLValuePtr& v)
{
    return v->AsString();
}

// Same-typed scalars compare by value, with floats equal within an absolute 1e-10. An integer and
// a float compare as doubles, so 2 == 2.0 holds. Two nulls are equal, but two collections of the
// same type never are. Any other mix falls back to comparing text.
bool ValuesEqual(const IYAMLValuePtr& a, const IYAMLValuePtr& b)
{
    const TYAMLValueType ta = a->GetValueType(), tb = b->GetValueType();
    if (ta == vtNull && tb == vtNull)
        return true;
    if (ta == tb) {
        switch (ta) {
        case vtBoolean: return a->AsBoolean() == b->AsBoolean();
        case vtInteger: return a->AsInteger() == b->AsInteger();
        case vtString: return a->AsString() == b->AsString();
        case vtFloat: return std::fabs(a->AsFloat() - b->AsFloat()) < 1e-10;
        default: return false;
        }
    }
    if ((ta == vtInteger && tb == vtFloat) || (ta == vtFloat && tb == vtInteger)) {
        const double x = ta == vtInteger ? static_cast<double>(a->AsInteger()) : a->AsFloat();
        const double y = tb == vtInteger ? static_cast<double>(b->AsInteger()) : b->AsFloat();
        return std::fabs(x - y) < 1e-10;
    }
    return TextOf(a) == TextOf(b);
}

// -1, 0 or 1.
int CompareValues(const IYAMLValuePtr& a, const IYAMLValuePtr& b)
{
    // Two integers compare exactly, and a mix of integer and float compares as doubles. Anything
    // else compares text byte by byte, so "10" < "9" and "B" < "a".
    if (a->IsNumeric() && b->IsNumeric()) {
        if (a->IsInteger() && b->IsInteger()) {
            const auto x = a->AsInteger(), y = b->AsInteger();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a->IsInteger() ? static_cast<double>(a->AsInteger()) : a->AsFloat();
        const double y = b->IsInteger() ? static_cast<double>(b->AsInteger()) : b->AsFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = TextOf(a).compare(TextOf(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Floats truncate toward zero, so 2.9 gives 2. Text is parsed from its leading digits, so "12px"
// gives 12 and "abc" gives 0.
std::int64_t AsIntegerLoose(const IYAMLValuePtr& v)
{
    if (v->IsInteger())
        return v->AsInteger();
    if (v->IsFloat())
        return static_cast<std::int64_t>(v->AsFloat());
    std::int64_t out = 0;
    const std::string& t = v->AsString();
    std::from_chars(t.data(), t.data() + t.size(), out);
    return out;
}

} // namespace

// Literals become fresh values on each call, built from their stored text. A path operand runs as
// a sub-query, compiled again for every item tested, and yields its first match. "$..." starts at
// the root, ".x" becomes "$.x" from the current item, and other text is prefixed with "$.". A bad
// path, a throw or no match all give null.
IYAMLValuePtr TYAMLPathProcessor::OperandValue(const TFilterOperand& o, const TFilterContext& ctx)
{
    switch (o.OperandType) {
    case fotCurrentItem: return ctx.CurrentItem;
    case fotRootItem: return ctx.RootDocument;
    case fotLiteral:
        if (o.IsStringLiteral)
            return TYAMLValue::Create(nullptr, vtString, o.StringValue, std::string());
        if (!o.IsNumericLiteral)
            return TYAMLValue::Create(nullptr, vtBoolean, o.BoolValue ? "true" : "false", std::string());
        if (o.IsFloat)
            return TYAMLValue::Create(nullptr, vtFloat, o.StringValue, std::string());
        return TYAMLValue::Create(nullptr, vtInteger, std::to_string(o.IntegerValue), std::string());
    case fotPath: {
        std::string path;
        IYAMLValuePtr start;
        if (!o.Path.empty() && o.Path[0] == '$') {
            path = o.Path;
            start = ctx.RootDocument;
        } else if (!o.Path.empty() && o.Path[0] == '.') {
            path = "$" + o.Path;
            start = ctx.CurrentItem;
        } else {
            path = "$." + o.Path;
            start = ctx.CurrentItem;
        }
        try {
            TYAMLPathProcessor sub(path);
            sub.FDepth = FDepth;
            IYAMLValuePtr match;
            if (sub.QuerySingle(start, match))
                return match;
        } catch (const std::exception&) {
        }
        return TYAMLValue::CreateNull();
    }
    }
    return TYAMLValue::CreateNull();
}

bool TYAMLPathProcessor::EvalFilter(const TFilterExpression& e, const TFilterContext& ctx)
{
    // && and || short-circuit, so the right side is not evaluated once the left decides.
    if (!e.IsComparison) {
        const TFilterLogicalExpression& l = *e.LogicalExpr;
        switch (l.LogicalOp) {
        case flAnd: return EvalFilter(*l.Left, ctx) && EvalFilter(*l.Right, ctx);
        case flOr: return EvalFilter(*l.Left, ctx) || EvalFilter(*l.Right, ctx);
        case flNot: return !EvalFilter(*l.Left, ctx);
        }
        return false;
    }
    const TFilterComparison& c = *e.Comparison;
    IYAMLValuePtr left = OperandValue(c.LeftOperand, ctx);
    if (!left)
        left = TYAMLValue::CreateNull();
    // A lone operand is only tested for truthiness; it has no operator or right operand.
    if (c.LeftOperand.IsTruthinessCheck)
        return Truthy(left);
    try {
        switch (c.Operator) {
        case foRegexMatch:
        case foIn:
        case foNotIn:
            return false;
        default:
            break;
        }
        IYAMLValuePtr right = OperandValue(c.RightOperand, ctx);
        if (!right)
            right = TYAMLValue::CreateNull();
        switch (c.Operator) {
        case foEquals: return ValuesEqual(left, right);
        case foNotEquals: return !ValuesEqual(left, right);
        case foGreater: return CompareValues(left, right) > 0;
        case foGreaterEq: return CompareValues(left, right) >= 0;
        case foLess: return CompareValues(left, right) < 0;
        case foLessEq: return CompareValues(left, right) <= 0;
        // contains tests substrings of the two texts, so "@.name contains ell" holds for "hello".
        case foContains: return TextOf(left).find(TextOf(right)) != std::string::npos;
        // Collections give their item count and anything else the UTF-16 length of its text, so
        // "héllo" has size 5 though it takes 6 bytes. The right side is read through
        // AsIntegerLoose.
        case foSize: {
            const std::int64_t n = (left->IsSequence() || left->IsMapping() || left->IsSet())
                ? left->GetCount()
                : static_cast<std::int64_t>(Utf16Length(TextOf(left)));
            return n == AsIntegerLoose(right);
        }
        // want comes from the right operand and is true for a bare "empty", so "@.tags empty"
        // holds for [] or an empty string, while "empty false" asks for a non-empty value.
        case foEmpty: {
            const bool empty = (left->IsSequence() || left->IsMapping() || left->IsSet()) ? left->GetCount() == 0
                                                                                          : TextOf(left).empty();
            const bool want = right->IsBoolean() ? right->AsBoolean() : Truthy(right);
            return want ? empty : !empty;
        }
        default: return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Orvane::YAML
