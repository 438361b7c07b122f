#!/usr/bin/env python3
"""Builds data/mandarin/words.txt and data/mandarin/characters.txt, the Mandarin
front end's dictionary, from three public sources (data/mandarin/README.md):

  - CC-CEDICT: words and their pinyin with tones, neutral tones and erhua;
  - Unihan (Debian's unicode-data): each character's readings, with how often
    each is heard (kHanyuPinlu) where that is known;
  - jieba's word list (Debian's python3-jieba): how often each word is written,
    for choosing between segmentations.

with our own choices in data/mandarin/preferred_readings.txt and
data/mandarin/neutral_particles.txt. Standard library only:

  python3 tools/chinese/build_mandarin_lexicon.py --cedict cedict_1_0_ts_utf-8_mdbg.txt.gz
"""

import argparse
import bz2
import collections
import gzip
import math
import os
import re
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, '..', '..', 'data', 'mandarin'))
UNIHAN = '/usr/share/unicode/Unihan_Readings.txt.bz2'
JIEBA = '/usr/lib/python3/dist-packages/jieba/dict.txt'

# A word the segmentation should know though no text counted it: as often as the rarest counted words.
UNCOUNTED_WORD = 3
# A reading of a character that its dictionaries list but no count has: this share of one count.
UNCOUNTED_READING = 0.5
# A neutral tone a word's dictionary entry gives as an alternative is kept when the character is heard
# neutral at least this often.
NEUTRAL_SHARE = 0.2
# A character has a clear usual reading where this share of its uses have it.
CLEAR_READING = 0.9

TONE_MARKS = {
    'ā': 'a1', 'á': 'a2', 'ǎ': 'a3', 'à': 'a4', 'ē': 'e1', 'é': 'e2', 'ě': 'e3', 'è': 'e4',
    'ī': 'i1', 'í': 'i2', 'ǐ': 'i3', 'ì': 'i4', 'ō': 'o1', 'ó': 'o2', 'ǒ': 'o3', 'ò': 'o4',
    'ū': 'u1', 'ú': 'u2', 'ǔ': 'u3', 'ù': 'u4', 'ǖ': 'v1', 'ǘ': 'v2', 'ǚ': 'v3', 'ǜ': 'v4', 'ü': 'v',
    'ń': 'n2', 'ň': 'n3', 'ǹ': 'n4', 'ḿ': 'm2', 'ê': 'e',
}
SYLLABLE = re.compile(r'[a-z]+[1-5]')


def numbered(marked):
    """A syllable with a tone mark (hǎo) as letters and tone number (hao3); no mark is the neutral tone."""
    letters, tone = '', '5'
    for c in unicodedata.normalize('NFC', marked):
        mapped = TONE_MARKS.get(c, c)
        letters += mapped[0]
        if len(mapped) > 1:
            tone = mapped[1]
    letters = unicodedata.normalize('NFD', letters)
    return ''.join(c for c in letters if not unicodedata.combining(c)) + tone


def is_han(c):
    o = ord(c)
    return 0x3400 <= o <= 0x9FFF or 0x20000 <= o <= 0x3134F or 0xF900 <= o <= 0xFAFF or c == '〇'


def base(syllable):
    return syllable[:-1]


def read_list(name):
    """The non-comment lines of one of our own lists, split at tabs."""
    with open(os.path.join(DATA, name), encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t') for line in f if line.strip() and not line.startswith('#')]


def load_unihan(path):
    """Each character's counted readings and every reading its dictionaries list, most usual first."""
    fields = collections.defaultdict(dict)
    with bz2.open(path, 'rt', encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            code, key, value = line.rstrip('\n').split('\t')
            fields[chr(int(code[2:], 16))][key] = value
    characters = {}
    for c, d in fields.items():
        counts = collections.Counter()
        for item in d.get('kHanyuPinlu', '').split():
            reading, count = re.fullmatch(r'(.+)\((\d+)\)', item).groups()
            counts[numbered(reading)] += int(count)
        listed = []
        for key in ('kMandarin', 'kXHC1983', 'kTGHZ2013', 'kHanyuPinyin'):
            for item in d.get(key, '').split():
                for reading in item.split(':')[-1].split(','):
                    reading = numbered(reading)
                    if SYLLABLE.fullmatch(reading) and reading not in listed:
                        listed.append(reading)
        if counts or listed:
            characters[c] = (counts, listed)
    return characters


# CC-CEDICT entries that give a reading only some other word has, or an obsolete one.
MINOR_SENSE = re.compile(r'^(variant of|old variant|archaic variant|unofficial variant|japanese variant|used in|'
                         r'erhua variant|surname|see |same as|\(archaic\)|\(old\)|\(dialect\)|\(literary\)|taiwan pr\.)')


def load_cedict(path):
    """Simplified words written in Han characters only, each with its readings, the main senses' first."""
    words = collections.defaultdict(list)
    with gzip.open(path, 'rt', encoding='utf-8') as f:
        for line in f:
            match = re.match(r'\S+ (\S+) \[([^\]]*)\] /(.*)/', line)
            if not match or line.startswith('#'):
                continue
            word, pinyin, senses = match.groups()
            syllables = pinyin.lower().replace('u:', 'v').split()
            if (not all(is_han(c) for c in word) or len(syllables) != len(word) or
                    not all(SYLLABLE.fullmatch(s) for s in syllables)):
                continue
            minor = bool(MINOR_SENSE.match(senses.lower()))
            words[word].append((minor, syllables))
    return {w: [s for _, s in sorted(entries, key=lambda e: e[0])] for w, entries in words.items()}


def load_jieba(path):
    """How often each word is written, and the words jieba tags as verbs."""
    counts, verbs = {}, set()
    with open(path, encoding='utf-8') as f:
        for line in f:
            word, count, tag = (line.split() + [''])[:3]
            if all(is_han(c) for c in word):
                counts[word] = int(count)
                if tag.startswith('v'):
                    verbs.add(word)
    return counts, verbs


class Characters:
    """Each character's readings with how often each is heard standing alone: neutral tones, heard within
    words, are counted with their full tone but for the particles that are neutral by nature."""

    def __init__(self, unihan, cedict, particles):
        self.readings = {}
        self.neutral = {}  # how often a character is heard neutral, as a share of its base syllable
        singles = {c: [] for c in cedict if len(c) == 1 and c not in unihan}
        for c, (counts, listed) in list(unihan.items()) + [(c, (collections.Counter(), l)) for c, l in singles.items()]:
            folded = collections.Counter()
            for reading, count in counts.items():
                full = [r for r in counts if base(r) == base(reading) and r[-1] != '5']
                if reading[-1] == '5' and c not in particles and full:
                    target = max(full, key=lambda r: counts[r])
                    folded[target] += count
                    self.neutral[c] = count / sum(n for r, n in counts.items() if base(r) == base(reading))
                else:
                    folded[reading] += count
            for reading in listed + [s[0] for s in cedict.get(c, [])]:
                if reading not in folded:
                    folded[reading] = UNCOUNTED_READING if counts else 1.0 / (1 + len(folded))
            self.readings[c] = folded

    def prior(self, c, reading):
        readings = self.readings.get(c)
        if not readings:
            return 1e-3
        return (readings.get(reading, 0) + 0.01) / (sum(readings.values()) + 0.01)

    def usual(self, c):
        readings = self.readings.get(c)
        return max(readings, key=lambda r: readings[r]) if readings else None

    def citation(self, c, syllable, particles):
        """The full tone a neutral syllable has when said on its own; the syllable itself for a particle."""
        if syllable[-1] != '5' or c in particles or syllable == 'r5':
            return syllable
        full = [r for r in self.readings.get(c, {}) if base(r) == base(syllable) and r[-1] != '5']
        return max(full, key=lambda r: self.readings[c][r]) if full else syllable


def spelled(citation, spoken):
    """A syllable as words.txt writes it: hao3, or you35 where the citation tone 3 is spoken neutral."""
    return citation if citation == spoken else citation + spoken[-1]


def choose_reading(word, readings, characters, particles, preferred):
    """The reading of @p word: ours where we chose one, else the likeliest by its characters' readings."""
    if word in preferred:
        return preferred[word]
    citations = collections.OrderedDict()
    for syllables in readings:
        key = tuple(characters.citation(c, s, particles) for c, s in zip(word, syllables))
        citations.setdefault(key, []).append(syllables)
    best = max(citations, key=lambda key: (sum(math.log(characters.prior(c, s)) for c, s in zip(word, key)),
                                           -list(citations).index(key)))
    # Readings that differ only where one is spoken neutral: the neutral one where the character is often neutral.
    spoken = list(best)
    for syllables in citations[best]:
        for i, s in enumerate(syllables):
            if s[-1] == '5' and (len(citations[best]) == 1 or characters.neutral.get(word[i], 0) >= NEUTRAL_SHARE):
                spoken[i] = s
    return [spelled(c, s) for c, s in zip(best, spoken)]


def compose_reading(word, known, counts, verbs, characters):
    """A reading for a word of jieba's list that CC-CEDICT lacks, from the likeliest cut of it into words CC-CEDICT
    has; a character standing alone gets '?' where no reading is clearly its usual one, for the context to choose. A verb said
    twice (走走, 聊聊) has its second syllable neutral, as 看看 has in CC-CEDICT."""
    n = len(word)
    best = [(0.0, 0)] * (n + 1)
    for i in range(n - 1, -1, -1):
        options = [(math.log(counts.get(word[i:j], UNCOUNTED_WORD)) + best[j][0], j)
                   for j in range(i + 2, n + 1) if word[i:j] in known and (i, j) != (0, n)]
        options.append((math.log(UNCOUNTED_WORD) - 20 + best[i + 1][0], i + 1))
        best[i] = max(options)
    reading, i = [], 0
    while i < n:
        j = best[i][1]
        if j - i > 1:
            reading += known[word[i:j]]
        else:
            readings = characters.readings.get(word[i], {})
            usual = characters.usual(word[i])
            clear = usual and readings[usual] >= CLEAR_READING * sum(readings.values())
            reading.append(usual if clear else '?')
        i = j
    if len(word) == 2 and word[0] == word[1] and word in verbs:
        usual = reading[0] if reading[0] != '?' else characters.usual(word[0])
        reading = [usual, usual if usual.endswith('5') else usual + '5']
    return reading


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--cedict', required=True, help='CC-CEDICT, as cedict_1_0_ts_utf-8_mdbg.txt.gz')
    parser.add_argument('--unihan', default=UNIHAN)
    parser.add_argument('--jieba', default=JIEBA)
    args = parser.parse_args()

    neutral = {line[0]: line[1] for line in read_list('neutral_particles.txt')}
    particles = set(neutral)
    standalone = {c for c, kind in neutral.items() if kind == 'particle'}
    preferred = {line[0]: line[1].split() for line in read_list('preferred_readings.txt')}
    cedict = load_cedict(args.cedict)
    characters = Characters(load_unihan(args.unihan), cedict, standalone)
    counts, verbs = load_jieba(args.jieba)

    known = {w: choose_reading(w, r, characters, particles, preferred) for w, r in cedict.items() if len(w) > 1}
    words = dict(known)
    for word in counts:
        if len(word) > 1 and word not in words:
            words[word] = compose_reading(word, known, counts, verbs, characters)

    with open(os.path.join(DATA, 'words.txt'), 'w', encoding='utf-8') as out:
        out.write('# Generated by tools/chinese/build_mandarin_lexicon.py: see README.md. word, how often it is written, '
                  'its reading\n')
        for word in sorted(words):
            out.write('%s\t%d\t%s\n' % (word, counts.get(word, UNCOUNTED_WORD), ' '.join(words[word])))
    with open(os.path.join(DATA, 'characters.txt'), 'w', encoding='utf-8') as out:
        out.write('# Generated by tools/chinese/build_mandarin_lexicon.py: see README.md. character, how often it is '
                  'written, its readings with how often each is heard\n')
        for c in sorted(characters.readings):
            readings = characters.readings[c]
            listed = ' '.join('%s:%g' % (r, round(n, 2)) for r, n in sorted(readings.items(), key=lambda i: -i[1]))
            out.write('%s\t%d\t%s\n' % (c, counts.get(c, 1), listed))


if __name__ == '__main__':
    main()
