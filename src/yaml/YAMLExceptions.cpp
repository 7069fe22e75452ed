/*
 * Builds the parse error, whose what() text appends line and column while Text() keeps the bare
 * message.
 */
#include "YAMLExceptions.h"

namespace Orvane::YAML {

EYAMLParseException::EYAMLParseException(const std::string& message, int line, int column)
    : std::runtime_error(message + " at line " + std::to_string(line) + ", column " + std::to_string(column)),
      FText(message), FLine(line), FColumn(column)
{
}

} // namespace Orvane::YAML
