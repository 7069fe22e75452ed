// The match records of a loaded document (for the CSV export and the file information), without
// widgets.
#pragma once

#include "MatchRecord.h"

class TYamlDocument;

// One record per item of the root's `matches` sequence, in file order; none when the root is not
// a mapping or `matches` is not a sequence. Aliases are followed.
TMatchRecords ReadMatchRecords(const TYamlDocument &doc);
