#pragma once

#include "framework/zunode.h"

#include <memory>

namespace orvanta::test {

// Nodes do not release their children when deleted: empties the tree (which
// releases every child) and releases the node.
struct NodeDeleter
{
    void operator()(ZuNode* node) const
    {
        node->removeChildren();
        node->release();
    }
};

template <typename T>
using NodePtr = std::unique_ptr<T, NodeDeleter>;

} // namespace orvanta::test
