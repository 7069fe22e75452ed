// The match records of a file loaded by Matchdash's YAML library, for the CSV export and the file
// information; no widgets.
#pragma once

#include "MatchRecord.h"
#include "YAML.h"

namespace mdrecords {

// One record per item of the root's `matches` sequence, in file order. A document without
// `matches`, or with `matches` that holds no items, gives no records; an item that is not a
// mapping gives a record with IsMapping false.
TMatchRecords ReadMatchRecords(const Orvane::YAML::IYAMLDocumentPtr &doc);

} // namespace mdrecords
