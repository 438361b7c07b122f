#include "worker/flite/flite_engine.h"

#include <flite/flite.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <deque>

#include "platform/synthesis/flite_voice_list.h"
#include "worker/flite/flite_phones.h"
#include "worker/flite/flite_text.h"
#include "worker/flite/flite_voices.h"

namespace {

constexpr int kNormalWordsPerMinute = 175;

// What one piece's synthesis needs in flite's streaming callback, which gets it back as the user data.
struct PieceContext {
    PieceContext(worker::SpeechOutput& out, float g, std::int64_t first) : output(out), gain(g), firstSample(first) {}
    PieceContext(const PieceContext&) = delete;
    PieceContext& operator=(const PieceContext&) = delete;

    worker::SpeechOutput& output;
    float gain;
    std::int64_t firstSample;  // the job's samples before this piece
    std::deque<synthesis::WordMark> words;
    bool wordsKnown = false;
    double leadingSilence = 0;  // seconds of flite's opening pause left out
    soxr_t resampler = nullptr;
    std::vector<float> resampled;
    std::vector<std::int16_t> block;
    std::int64_t emitted = 0;  // this piece's samples handed on
    bool stopped = false;

    ~PieceContext() {
        if (resampler) soxr_delete(resampler);
    }
};

// How much of flite's opening pause is left out: all but a little, so that speech starts at once (the
// pause at the end of the piece before stays, between the two).
double LeadingSilence(const cst_utterance* utterance) {
    constexpr double kKept = 0.02;
    const cst_item* first = relation_head(utt_relation(utterance, "Segment"));
    if (!first || std::strcmp(item_feat_string(first, "name"), "pau") != 0) return 0;
    return std::max(0.0, static_cast<double>(item_feat_float(first, "end")) - kKept);
}

// The start of each token's first sounding word, once flite has timed the segments, in the order of
// the text.
void FindWordMarks(const cst_utterance* utterance, PieceContext& piece, const FlitePiece& text) {
    piece.leadingSilence = LeadingSilence(utterance);
    std::int64_t lastToken = -1;
    for (const cst_item* word = relation_head(utt_relation(utterance, "Word")); word; word = item_next(word)) {
        const cst_item* token = item_parent(item_as(word, "Token"));
        if (!token || !item_feat_present(token, "tessavo_from")) continue;
        // A word without syllables makes no sound (flite gives some symbols none), and has no time.
        const cst_item* syllables = item_as(word, "SylStructure");
        if (!syllables || !item_daughter(syllables)) continue;
        const int from = item_feat_int(token, "tessavo_from");
        if (from == lastToken) continue;
        lastToken = from;
        const int to = item_feat_int(token, "tessavo_to");
        const float start = ffeature_float(word, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
        const std::int32_t position = text.offsets[static_cast<std::size_t>(from)];
        const double heard = std::max(0.0, start - piece.leadingSilence);
        piece.words.push_back({piece.firstSample + std::llround(heard * synthesis::kSampleRate), position,
                               text.offsets[static_cast<std::size_t>(to)] - position});
    }
    piece.wordsKnown = true;
}

// Hands on what the resampler gave, louder or softer, and the words that begin in it (all at the end).
bool HandOn(PieceContext& piece, std::size_t count, bool last) {
    piece.block.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        piece.block[i] = static_cast<std::int16_t>(
            std::clamp(std::lround(piece.resampled[i] * piece.gain * 32767.0f), -32768L, 32767L));
    piece.emitted += static_cast<std::int64_t>(count);
    std::vector<synthesis::WordMark> words;
    while (!piece.words.empty() && (last || piece.words.front().sample < piece.firstSample + piece.emitted)) {
        words.push_back(piece.words.front());
        piece.words.pop_front();
    }
    return piece.output.Emit(piece.block, words);
}

struct StreamContext {
    PieceContext* piece;
    const FlitePiece* text;
};

int OnStreamed(const cst_wave* wave, int start, int size, int last, cst_audio_streaming_info* info) {
    auto& stream = *static_cast<StreamContext*>(info->userdata);
    PieceContext& piece = *stream.piece;
    if (piece.stopped) return CST_AUDIO_STREAM_STOP;
    if (!piece.wordsKnown) FindWordMarks(info->utt, piece, *stream.text);
    if (!piece.resampler) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        piece.resampler = soxr_create(wave->sample_rate, synthesis::kSampleRate, 1, &error, &io, &quality, nullptr);
        if (error) return CST_AUDIO_STREAM_STOP;
    }
    // The opening pause is dropped before resampling, in flite's own samples.
    const int skipped = static_cast<int>(std::lround(piece.leadingSilence * wave->sample_rate));
    const int from = std::max(start, std::min(skipped, start + size));
    const short* in = wave->samples + from;
    std::size_t left = static_cast<std::size_t>(std::max(start + size - from, 0));
    const double ratio = static_cast<double>(synthesis::kSampleRate) / wave->sample_rate;
    piece.resampled.resize(static_cast<std::size_t>(left * ratio) + 256);
    // soxr's output is aligned with its input: its delay is made up by the flush at the end.
    for (bool flushing = false;;) {
        std::size_t used = 0, produced = 0;
        soxr_process(piece.resampler, flushing ? nullptr : in, left, &used, piece.resampled.data(),
                     piece.resampled.size(), &produced);
        in += used;
        left -= used;
        const bool lastBlock = flushing && produced < piece.resampled.size();
        if (!HandOn(piece, produced, lastBlock)) {
            piece.stopped = true;
            return CST_AUDIO_STREAM_STOP;
        }
        if (lastBlock) break;
        if (left == 0 && !flushing) {
            if (!last) break;
            flushing = true;
        }
    }
    return CST_AUDIO_STREAM_CONT;
}

// Runs flite on @p utterance; false when flite reported an error (which would otherwise exit the process).
// Nothing here has a destructor: flite's errors jump back over these frames.
bool Synthesize(cst_utterance* utterance) {
    std::jmp_buf jump;
    cst_errjmp = &jump;
    if (setjmp(jump) != 0) {
        cst_errjmp = nullptr;
        return false;
    }
    const bool done = utt_synth_tokens(utterance) != nullptr;
    cst_errjmp = nullptr;
    return done;
}

// Whether @p token has anything flite can say: letters outside ASCII are silent to it.
std::string AsciiOnly(const char* token) {
    std::string kept;
    for (const char* c = token; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x80) kept += *c;
    return kept;
}

// The utterance of @p text's tokens, each marked with where it stands in the piece.
void AddTokens(cst_utterance* utterance, const FlitePiece& text, cst_voice* voice) {
    cst_relation* tokens = utt_relation_create(utterance, "Token");
    cst_tokenstream* stream =
        ts_open_string(text.utf8.c_str(), get_param_string(voice->features, "text_whitespace", nullptr),
                       get_param_string(voice->features, "text_singlecharsymbols", nullptr),
                       get_param_string(voice->features, "text_prepunctuation", nullptr),
                       get_param_string(voice->features, "text_postpunctuation", nullptr));
    if (!stream) return;
    while (!ts_eof(stream)) {
        const char* name = ts_get(stream);
        const std::string kept = AsciiOnly(name);
        if (kept.empty()) continue;
        const int from = stream->token_pos + static_cast<int>(std::strlen(stream->prepunctuation));
        const int to = std::min<int>(from + static_cast<int>(std::strlen(name)), static_cast<int>(text.utf8.size()));
        cst_item* token = relation_append(tokens, nullptr);
        item_set_string(token, "name", kept.c_str());
        item_set_string(token, "whitespace", stream->whitespace);
        item_set_string(token, "prepunctuation", stream->prepunctuation);
        item_set_string(token, "punc", stream->postpunctuation);
        item_set_int(token, "tessavo_from", std::clamp(from, 0, static_cast<int>(text.utf8.size())));
        item_set_int(token, "tessavo_to", std::max(to, 0));
    }
    ts_close(stream);
}

}  // namespace

FliteEngine::FliteEngine() { flite_init(); }

std::vector<synthesis::VoiceInfo> FliteEngine::Voices() { return synthesis::FliteVoiceList(); }

cst_voice* FliteEngine::Voice(const std::string& identifier) {
    const FliteVoice* info = FindFliteVoice(identifier);
    if (!info) return nullptr;
    auto found = registered_.find(identifier);
    if (found == registered_.end()) found = registered_.emplace(identifier, info->registerVoice(nullptr)).first;
    return found->second;
}

bool FliteEngine::Speak(const synthesis::Synthesize& request, worker::SpeechOutput& output) {
    cst_voice* voice = Voice(request.voice);
    if (!voice) return false;
    const FliteVoice* info = FindFliteVoice(request.voice);

    const double stretch = info->tempo * kNormalWordsPerMinute / std::max(request.wordsPerMinute, 1);
    const float gain = static_cast<float>(std::clamp(request.amplitude, 0, 100) / 100.0 *
                                          std::pow(10.0, (kEspeakLoudness - info->loudness) / 20));
    std::int64_t samples = 0;
    for (const FlitePiece& text : PrepareForFlite(request.text)) {
        PieceContext piece(output, gain, samples);
        StreamContext stream{&piece, &text};
        cst_utterance* utterance = new_utterance();
        AddTokens(utterance, text, voice);
        utt_init(utterance, voice);
        feat_set_float(utterance->features, "duration_stretch", static_cast<float>(stretch));
        cst_audio_streaming_info* streaming = new_audio_streaming_info();
        streaming->asc = OnStreamed;
        streaming->userdata = &stream;
        feat_set(utterance->features, "streaming_info", audio_streaming_info_val(streaming));  // the utterance owns it
        const bool spoken = Synthesize(utterance);
        delete_utterance(utterance);
        if (piece.stopped) return true;
        if (!spoken) return false;
        samples += piece.emitted;
    }
    return true;
}

bool FliteEngine::Transcribe(const synthesis::Synthesize& request, std::vector<std::string>& lines) {
    cst_voice* voice = Voice(request.voice);
    if (!voice) return false;
    for (const FlitePiece& text : PrepareForFlite(request.text)) {
        cst_utterance* utterance = new_utterance();
        AddTokens(utterance, text, voice);
        utt_init(utterance, voice);
        const bool spoken = Synthesize(utterance);
        if (spoken) {
            std::string phones = PhonesOf(utterance, request.transcription == synthesis::Transcription::Ipa);
            if (!phones.empty()) lines.push_back(std::move(phones));
        }
        delete_utterance(utterance);
        if (!spoken) return false;
    }
    return true;
}
