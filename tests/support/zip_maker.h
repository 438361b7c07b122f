#pragma once

#include <string>
#include <utility>
#include <vector>

/**
 * A zip archive of @p entries (name, content), in order: "mimetype" stored, as EPUB and
 * OpenDocument want it, the rest deflated; names in UTF-8.
 */
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries);
