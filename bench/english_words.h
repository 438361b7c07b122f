#pragma once

#include <string>

/**
 * @p count English words, varied enough to read like text, in sentences of
 * twelve: the text the export benchmarks speak.
 */
std::string EnglishWords(int count);
