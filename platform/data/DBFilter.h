#pragma once
// Filter expressions of datasets (internal to the dataset layer).
#include "platform/data/DBFields.h"
#include <functional>
#include <memory>

namespace dbfilter {

struct Node;

// Parses a filter text; raises EDatabaseError on a syntax error.
std::shared_ptr<Node> Parse(const QString &text);

// Reads the value of a field by name for the record being tested; returns
// false when there is no such field.
using FieldReader = std::function<bool(const QString &name, QVariant &value, TField *&field)>;

bool Evaluate(const Node &node, const FieldReader &reader, TFilterOptions options);

} // namespace dbfilter
