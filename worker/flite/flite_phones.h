#pragma once

#include <string>

struct cst_utterance_struct;

/**
 * What flite says for an utterance it has synthesized, written down: its
 * words' phones in CMU's names with the stress of each vowel ("hh ah0 l
 * ow1"), or in the International Phonetic Alphabet ("həˈloʊ"), words
 * apart by a blank, pauses left out.
 */
std::string PhonesOf(const cst_utterance_struct* utterance, bool ipa);
