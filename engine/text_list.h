#pragma once

#include <string>
#include <vector>

/** An ordered, growable list of owned UTF-8 texts; an absent text is the empty one. */
using TextList = std::vector<std::string>;
