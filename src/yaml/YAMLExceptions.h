// Exceptions of the YAML library.
//
// Parse errors and path errors have classes of their own; misuse of the model is reported through
// the standard exceptions under the names the library's callers know them by.
#pragma once

#include <stdexcept>
#include <string>

namespace Orvane::YAML {

// General error of the library (bad state, bad date text, ...).
using Exception = std::runtime_error;
// A bad argument (a nil stream, a negative count, ...).
using EArgumentException = std::invalid_argument;
// A nil argument where a node is required.
using EArgumentNilException = std::invalid_argument;
// An index outside a collection.
using EArgumentOutOfRangeException = std::out_of_range;

// A text that does not convert to the number it should hold.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text the reader refuses: "<text> at line <l>, column <c>".
class EYAMLParseException : public std::runtime_error {
public:
    EYAMLParseException(const std::string& message, int line, int column);
    int Line() const noexcept { return FLine; }
    int Column() const noexcept { return FColumn; }
    // The error text without the position suffix.
    const std::string& Text() const noexcept { return FText; }

private:
    std::string FText;
    int FLine;
    int FColumn;
};

// A path expression that does not compile.
class EYAMLPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Orvane::YAML
