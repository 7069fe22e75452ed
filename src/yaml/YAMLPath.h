// Path queries over a node tree: "$" followed by child (.name, ['name']),
// index ([0]), wildcard (.*, [*]), recursive descent (..), index list ([0,2]),
// slice ([1:3], [::2]) and filter ([?(@.size > 2)]) operators. A path that does
// not compile raises EYAMLPathError.
#pragma once

#include "YAML.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::YAML {

class TYAMLPathProcessor {
public:
    enum class TOperatorType { ChildName, ChildIndex, RecursiveDescent, Wildcard, IndexList, Slice, Filter };
    enum TFilterOperator {
        foEquals,
        foNotEquals,
        foGreater,
        foGreaterEq,
        foLess,
        foLessEq,
        foRegexMatch,
        foIn,
        foNotIn,
        foContains,
        foSize,
        foEmpty
    };
    enum TFilterLogical { flAnd, flOr, flNot };
    enum TFilterOperandType { fotCurrentItem, fotRootItem, fotLiteral, fotPath };

    struct TFilterOperand {
        TFilterOperandType OperandType = fotLiteral;
        std::string StringValue;
        double NumericValue = 0;
        std::int64_t IntegerValue = 0;
        bool IsFloat = false;
        bool BoolValue = false;
        std::string Path;
        bool IsTruthinessCheck = false;
        bool IsNumericLiteral = false;
        bool IsStringLiteral = false;
    };
    struct TFilterExpression;
    struct TFilterComparison {
        TFilterOperand LeftOperand;
        TFilterOperator Operator = foEquals;
        TFilterOperand RightOperand;
    };
    struct TFilterLogicalExpression {
        TFilterLogical LogicalOp = flAnd;
        std::unique_ptr<TFilterExpression> Left;
        std::unique_ptr<TFilterExpression> Right; // null for flNot
    };
    struct TFilterExpression {
        bool IsComparison = true;
        std::unique_ptr<TFilterComparison> Comparison;
        std::unique_ptr<TFilterLogicalExpression> LogicalExpr;
    };
    struct TOperator {
        TOperatorType OperatorType = TOperatorType::ChildName;
        std::string Name;
        std::vector<int> Indices;
        int Index = 0; // ChildIndex; the start of a Slice
        int Stop = -1;
        int Step = 1;
        std::shared_ptr<TFilterExpression> FilterExpression;
    };
    struct TFilterContext {
        IYAMLValuePtr CurrentItem;
        IYAMLValuePtr RootDocument;
    };

    // Compiles the path; raises EYAMLPathError.
    explicit TYAMLPathProcessor(const std::string& expression);

    // All matches, as a new sequence whose parent is root.
    IYAMLSequencePtr Query(const IYAMLValuePtr& root);
    // The first match; false and a new null value when there is none.
    bool QuerySingle(const IYAMLValuePtr& root, IYAMLValuePtr& match);

    // Compile and evaluate in one call; an empty expression gives no match.
    static IYAMLSequencePtr Query(const IYAMLValuePtr& root, const std::string& expression);
    static bool QuerySingle(const IYAMLValuePtr& root, const std::string& expression, IYAMLValuePtr& match);

    const std::vector<TOperator>& Operators() const { return FOperators; }

private:
    struct TCompiler;
    // Runs the compiled path over root into FMatchList (only the first match when single).
    void Collect(const IYAMLValuePtr& root, bool single);
    void Apply(std::size_t op, const IYAMLValuePtr& node);
    void Emit(std::size_t op, const IYAMLValuePtr& node);
    bool Done() const { return FSingleMatch && FMatchCount > 0; }
    bool EvalFilter(const TFilterExpression& e, const TFilterContext& ctx);
    IYAMLValuePtr OperandValue(const TFilterOperand& o, const TFilterContext& ctx);

    std::vector<TOperator> FOperators;
    std::vector<IYAMLValuePtr> FMatchList;
    int FMatchCount = 0;
    bool FSingleMatch = false;
    IYAMLValuePtr FRootDocument;
    int FDepth = 0;
};

} // namespace Orvane::YAML
