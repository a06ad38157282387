#pragma once

// What the container tests share: the short text field, the AA tree shape check, and helpers.

#include "ShortText_fixture.h"

#include "ClientLayer/containers/AATree.h"
#include "ClientLayer/containers/Vector.h"
#include "ClientLayer/containers/Views.h"

#include <functional>
#include <string>
#include <vector>

// Levels, parent links and key order of an AA tree of integer keys; adds a test failure for
// every broken rule.
void CheckTree(TCAATree& Tree);

// The values of an integer view in storage order (or backwards).
std::vector<int32_t> Walk(const TTInteger& View, bool Backwards = false);

// Runs the call; true when it raised a container error whose text starts with Message.
bool RaisesContainerError(const std::function<void()>& Call, const std::string& Message);
