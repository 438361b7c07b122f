#include "platform/documents/subtitle_text.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/documents/text_writer.h"

namespace documents {

namespace {

// The lines of @p text, without their line ends (LF or CRLF) and without a byte-order mark.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsTiming(std::string_view line) { return line.find("-->") != std::string_view::npos; }

bool IsBlank(std::string_view line) {
    for (const char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// A cue's line as it is read: without markup, its character references replaced.
std::string Spoken(std::string_view line) {
    static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}, {"&lrm;", ""}, {"&rlm;", ""}, {"&quot;", "\""}};
    std::string spoken;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        const std::size_t close = c == '<'                                  ? line.find('>', at)
                                  : c == '{' && line.substr(at, 2) == "{\\" ? line.find('}', at)
                                                                            : std::string_view::npos;
        if (close != std::string_view::npos) {
            at = close;
            continue;
        }
        bool replaced = false;
        for (const auto& [reference, character] : kReferences) {
            if (line.substr(at, reference.size()) != reference) continue;
            spoken += character;
            at += reference.size() - 1;
            replaced = true;
            break;
        }
        if (!replaced) spoken += c;
    }
    return spoken;
}

}  // namespace

bool LooksLikeSubtitles(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text.substr(0, 512));
    if (!lines.empty() && lines.front().starts_with("WEBVTT")) return true;
    std::size_t first = 0;
    while (first < lines.size() && IsBlank(lines[first])) ++first;
    if (first + 1 >= lines.size() || lines[first].empty()) return false;
    for (const char c : lines[first])
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return IsTiming(lines[first + 1]);
}

DocumentText SubtitleText(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    TextWriter out;
    // Blocks apart by blank lines: a cue is the block's lines after its timing; other blocks (WebVTT's
    // header, NOTE, STYLE and REGION blocks) have no timing and are not read.
    bool inCue = false;
    for (const std::string_view line : lines) {
        if (IsBlank(line)) {
            inCue = false;
        } else if (IsTiming(line)) {
            inCue = true;
        } else if (inCue) {
            out.Text(Spoken(line));
            out.Break(1);
        }
    }
    DocumentText document;
    document.text = out.Take();
    return document;
}

}  // namespace documents
