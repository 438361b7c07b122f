/*
 * Translates messages to and from length-prefixed frames on a byte stream. Encode appends one
 * frame: a four-byte length, a type byte and the fields, integers being little-endian. On the
 * receiving side the caller fills the room given by FrameReader::Space, reports the bytes with
 * Received, then calls Next until it wants more. Next cuts out a frame and has DecodeBody read it
 * through a BodyReader, which remembers the first failed read. Fields carry no tags, so EncodeBody
 * and DecodeBody must agree on their order and widths.
 */
#include "platform/synthesis/protocol.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

namespace synthesis {

namespace {

// The type byte of each message: fixed for good, whatever the order of the variant's alternatives.
enum class Type : std::uint8_t {
    // Numbering starts at 1, which leaves Type{}, the value 0, to mean that no number was given.
    Hello = 1,
    ListVoices = 2,
    Voices = 3,
    Synthesize = 4,
    Stop = 5,
    Speech = 6,
    Finished = 7,
    Phonemes = 8,
};
// The upper bound for type bytes that FrameReader::Next accepts; it has to move along when a
// message is added.
constexpr Type kLastType = Type::Phonemes;

// The type number of each message, by the message's type alone (no message is made to learn it).
template <class M>
constexpr Type kTypeOf = Type{};
template <>
constexpr Type kTypeOf<Hello> = Type::Hello;
template <>
constexpr Type kTypeOf<ListVoices> = Type::ListVoices;
template <>
constexpr Type kTypeOf<Voices> = Type::Voices;
template <>
constexpr Type kTypeOf<Synthesize> = Type::Synthesize;
template <>
constexpr Type kTypeOf<Stop> = Type::Stop;
template <>
constexpr Type kTypeOf<Speech> = Type::Speech;
template <>
constexpr Type kTypeOf<Finished> = Type::Finished;
template <>
constexpr Type kTypeOf<Phonemes> = Type::Phonemes;

// A message without its own kTypeOf specialisation falls back to 0 and stops the build here, at
// the first attempt to encode it.
template <class M>
constexpr Type TypeOf(const M&) {
    static_assert(kTypeOf<M> != Type{}, "every message has a type number");
    return kTypeOf<M>;
}

// Every alternative of Message has a type of its own, and every type is one of them.
template <std::size_t... I>
constexpr bool TypesAreDistinct(std::index_sequence<I...>) {
    constexpr Type types[] = {kTypeOf<std::variant_alternative_t<I, Message>>...};
    for (std::size_t i = 0; i < sizeof...(I); ++i)
        for (std::size_t j = i + 1; j < sizeof...(I); ++j)
            if (types[i] == types[j]) return false;
    return true;
}
static_assert(TypesAreDistinct(std::make_index_sequence<std::variant_size_v<Message>>{}));
// A new alternative in Message changes the variant's size, so the build fails until kLastType
// follows.
static_assert(static_cast<std::size_t>(kLastType) == std::variant_size_v<Message>);

constexpr std::size_t kLengthBytes = 4;

// Writes fields after a frame's length, which is filled in at the end.
class BodyWriter {
public:
    // The buffer may already hold earlier frames. The start is kept as an index because growing
    // the vector can move its storage.
    explicit BodyWriter(std::vector<std::uint8_t>& out) : out_(out), start_(out.size()) {
        out_.resize(start_ + kLengthBytes);
    }
    // The length leaves out its own four bytes but includes the type byte. ListVoices, which has
    // no fields, becomes 1, 0, 0, 0, 2.
    ~BodyWriter() {
        const auto length = static_cast<std::uint32_t>(out_.size() - start_ - kLengthBytes);
        for (std::size_t i = 0; i < kLengthBytes; ++i) out_[start_ + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }

    // The argument's type decides how many bytes are written, and an enum takes one, so changing a
    // field's type changes the format. Going through the unsigned type gives negative numbers
    // their two's complement bytes: -2 as a 32-bit integer is FE FF FF FF.
    template <class Integer>
    void Put(Integer value) {
        static_assert(std::is_integral_v<Integer> || std::is_enum_v<Integer>);
        using Unsigned = std::make_unsigned_t<std::conditional_t<std::is_enum_v<Integer>, std::uint8_t, Integer>>;
        const auto bits = static_cast<Unsigned>(value);
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i) out_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // The count is in units, not bytes: a UTF-16 text of two units is written as the number 2
    // followed by four bytes.
    template <class Unit>
    void PutUnits(const Unit* units, std::size_t count) {
        Put(static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) Put(units[i]);
    }
    void Put(const std::string& text) { PutUnits(text.data(), text.size()); }
    void Put(const std::u16string& text) { PutUnits(text.data(), text.size()); }
    // Audio is most of what crosses: copied whole where the machine is little-endian already.
    void PutSamples(const std::vector<std::int16_t>& samples) {
        // The slower path produces the same bytes, so the two ends need not share a byte order.
        if constexpr (std::endian::native != std::endian::little) return PutUnits(samples.data(), samples.size());
        Put(static_cast<std::uint32_t>(samples.size()));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
        out_.insert(out_.end(), bytes, bytes + samples.size() * sizeof(std::int16_t));
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t start_;
};

// Reads fields of one frame's body; any read past its end makes it bad.
class BodyReader {
public:
    explicit BodyReader(std::span<const std::uint8_t> body) : body_(body) {}

    bool Good() const { return good_; }
    // True only if the fields used up the body exactly; leftover bytes count as an error just as
    // missing ones do.
    bool AtEnd() const { return good_ && at_ == body_.size(); }

    // After a failed read this and later calls return 0, so a decoder can read field after field
    // and leave the check to the end. Take has already moved at_ on, hence the subtraction when
    // indexing. The bytes 34 12 give 0x1234.
    template <class Integer>
    Integer Get() {
        std::make_unsigned_t<Integer> bits = 0;
        if (!Take(sizeof(Integer))) return 0;
        for (std::size_t i = 0; i < sizeof(Integer); ++i)
            bits |=
                static_cast<decltype(bits)>(static_cast<decltype(bits)>(body_[at_ - sizeof(Integer) + i]) << (8 * i));
        return static_cast<Integer>(bits);
    }
    std::vector<std::int16_t> GetSamples() {
        const auto count = Get<std::uint32_t>();
        std::vector<std::int16_t> samples;
        // The size is checked before the resize, so a false count cannot cause a huge allocation.
        if (count == 0 || !Fits(count, sizeof(std::int16_t))) return samples;
        samples.resize(count);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(samples.data(), body_.data() + at_, count * sizeof(std::int16_t));
            at_ += count * sizeof(std::int16_t);
        } else {
            for (std::int16_t& sample : samples) sample = Get<std::int16_t>();
        }
        return samples;
    }
    template <class Text>
    Text GetText() {
        using Unit = typename Text::value_type;
        const auto count = Get<std::uint32_t>();
        Text text;
        if (!Fits(count, sizeof(Unit))) return text;
        text.resize(count);
        for (auto& unit : text) unit = static_cast<Unit>(Get<std::make_unsigned_t<Unit>>());
        return text;
    }
    /** Whether @p count items of @p size bytes are still there (so no huge count is believed). */
    bool Fits(std::uint64_t count, std::size_t size) {
        // The 64-bit count keeps the product from overflowing, and at_ stays within the body, so
        // the subtraction cannot wrap.
        if (good_ && count * size <= body_.size() - at_) return true;
        good_ = false;
        return false;
    }

private:
    bool Take(std::size_t bytes) {
        if (!good_ || body_.size() - at_ < bytes) return good_ = false;
        at_ += bytes;
        return true;
    }

    std::span<const std::uint8_t> body_;
    std::size_t at_ = 0;
    bool good_ = true;
};

// There is one overload per message, chosen by std::visit in Encode. Each writes its fields in the
// order in which DecodeBody reads them.
void EncodeBody(const Hello& m, BodyWriter& w) {
    w.Put(m.version);
    w.Put(m.problem);
    w.Put(m.voicesKey);
}
void EncodeBody(const ListVoices&, BodyWriter&) {}
void EncodeBody(const Voices& m, BodyWriter& w) {
    // Each list is preceded by its number of items, here and again for the languages within each
    // voice.
    w.Put(static_cast<std::uint32_t>(m.voices.size()));
    for (const VoiceInfo& voice : m.voices) {
        w.Put(voice.name);
        w.Put(voice.identifier);
        w.Put(static_cast<std::uint32_t>(voice.languages.size()));
        for (const VoiceLanguage& language : voice.languages) {
            w.Put(static_cast<std::int32_t>(language.priority));
            w.Put(language.tag);
        }
    }
}
void EncodeBody(const Synthesize& m, BodyWriter& w) {
    w.Put(m.job);
    w.Put(m.voice);
    w.Put(m.wordsPerMinute);
    w.Put(m.amplitude);
    w.Put(m.text);
    w.Put(m.transcription);
}
void EncodeBody(const Stop& m, BodyWriter& w) { w.Put(m.job); }
void EncodeBody(const Speech& m, BodyWriter& w) {
    w.Put(m.job);
    w.Put(static_cast<std::uint32_t>(m.words.size()));
    for (const WordMark& word : m.words) {
        w.Put(word.sample);
        w.Put(word.position.At());
        w.Put(word.length);
    }
    w.PutSamples(m.samples);
    w.Put(static_cast<std::uint8_t>(m.wordsWhole));
}
void EncodeBody(const Finished& m, BodyWriter& w) {
    w.Put(m.job);
    w.Put(m.outcome);
}
void EncodeBody(const Phonemes& m, BodyWriter& w) {
    w.Put(m.job);
    w.Put(static_cast<std::uint32_t>(m.lines.size()));
    for (const std::string& line : m.lines) w.Put(line);
}

// The fewest bytes one item of a list can take, used to reject impossible counts before reading. A
// voice needs at least 12: two empty texts with a length each, and a language count. With 100
// bytes left, a claim of 9 voices would need 108 and is refused.
constexpr std::size_t kWordMarkBytes = 8 + 4 + 4;
constexpr std::size_t kLanguageBytes = 4 + 4;
constexpr std::size_t kVoiceBytes = 4 + 4 + 4;
constexpr std::size_t kTextBytes = 4;

// Returns nothing for an impossible count or an out-of-range value. A body that ends too soon may
// still yield a message filled with zeros and empty texts, so the caller must check the reader as
// well.
std::optional<Message> DecodeBody(Type type, BodyReader& r) {
    switch (type) {
    case Type::Hello: {
        Hello m;
        m.version = r.Get<std::uint32_t>();
        m.problem = r.GetText<std::string>();
        m.voicesKey = r.GetText<std::string>();
        return m;
    }
    case Type::ListVoices: return ListVoices{};
    case Type::Voices: {
        Voices m;
        const auto count = r.Get<std::uint32_t>();
        if (!r.Fits(count, kVoiceBytes)) return std::nullopt;
        // Checking Good in the loop stops at the first failed read instead of adding empty voices
        // up to the count.
        for (std::uint32_t i = 0; i < count && r.Good(); ++i) {
            VoiceInfo voice;
            voice.name = r.GetText<std::string>();
            voice.identifier = r.GetText<std::string>();
            const auto languages = r.Get<std::uint32_t>();
            if (!r.Fits(languages, kLanguageBytes)) return std::nullopt;
            for (std::uint32_t j = 0; j < languages && r.Good(); ++j) {
                const auto priority = r.Get<std::int32_t>();
                voice.languages.push_back({priority, r.GetText<std::string>()});
            }
            m.voices.push_back(std::move(voice));
        }
        return m;
    }
    case Type::Synthesize: {
        Synthesize m;
        m.job = r.Get<std::uint32_t>();
        m.voice = r.GetText<std::string>();
        m.wordsPerMinute = r.Get<std::int32_t>();
        m.amplitude = r.Get<std::int32_t>();
        m.text = r.GetText<std::u16string>();
        const auto transcription = r.Get<std::uint8_t>();
        // Checked before the cast, which would otherwise let through a value beyond the last one
        // accepted.
        if (transcription > static_cast<std::uint8_t>(Transcription::Ipa)) return std::nullopt;
        m.transcription = static_cast<Transcription>(transcription);
        return m;
    }
    case Type::Stop: return Stop{r.Get<std::uint32_t>()};
    case Type::Speech: {
        Speech m;
        m.job = r.Get<std::uint32_t>();
        const auto words = r.Get<std::uint32_t>();
        if (!r.Fits(words, kWordMarkBytes)) return std::nullopt;
        m.words.resize(words);
        for (WordMark& word : m.words) {
            // Sample and position are read in statements of their own because the order in which a
            // call's arguments are evaluated is not fixed; only the length is read inside the
            // call.
            const auto sample = r.Get<std::int64_t>();
            const auto position = r.Get<std::int32_t>();
            word = WordMark(sample, position, r.Get<std::int32_t>());
        }
        m.samples = r.GetSamples();
        const auto whole = r.Get<std::uint8_t>();
        // The flag is one byte and must be exactly 0 or 1.
        if (whole > 1) return std::nullopt;
        m.wordsWhole = whole == 1;
        return m;
    }
    case Type::Finished: {
        Finished m;
        m.job = r.Get<std::uint32_t>();
        const auto outcome = r.Get<std::uint8_t>();
        if (outcome > static_cast<std::uint8_t>(Finished::Outcome::Failed)) return std::nullopt;
        m.outcome = static_cast<Finished::Outcome>(outcome);
        return m;
    }
    case Type::Phonemes: {
        Phonemes m;
        m.job = r.Get<std::uint32_t>();
        const auto lines = r.Get<std::uint32_t>();
        if (!r.Fits(lines, kTextBytes)) return std::nullopt;
        for (std::uint32_t i = 0; i < lines && r.Good(); ++i) m.lines.push_back(r.GetText<std::string>());
        return m;
    }
    }
    return std::nullopt;
}

}  // namespace

// The type byte goes in ahead of the fields, and the length is filled in when the writer is
// destroyed on return. Since the frame is appended, several messages can be gathered in one
// buffer.
void Encode(const Message& message, std::vector<std::uint8_t>& out) {
    BodyWriter writer(out);
    std::visit(
        [&writer](const auto& m) {
            writer.Put(static_cast<std::uint8_t>(TypeOf(m)));
            EncodeBody(m, writer);
        },
        message);
}

// The span returned may be larger than asked for, and the next call may move or replace the memory
// behind it. With capacity 100 and unread bytes from 80 to 90, asking for 50 moves those 10 to the
// front and returns 90; asking for 200 allocates 210.
std::span<std::uint8_t> FrameReader::Space(std::size_t bytes) {
    if (capacity_ - end_ < bytes) {
        // What is left of the stream goes to the front, of a larger buffer where the room is still short.
        const std::size_t unread = end_ - begin_;
        if (capacity_ - unread < bytes) {
            capacity_ = std::max(unread + bytes, 2 * capacity_);
            auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity_);
            if (unread > 0) std::memcpy(larger.get(), buffer_.get() + begin_, unread);
            buffer_ = std::move(larger);
        } else if (unread > 0) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, unread);
        }
        begin_ = 0;
        end_ = unread;
    }
    return {buffer_.get() + end_, capacity_ - end_};
}

// The bytes must already be in the span from the latest Space call, and no more of them than it
// had room for.
void FrameReader::Received(std::size_t bytes) { end_ += bytes; }

FrameReader::Result FrameReader::Next(Message& out) {
    // Once a frame is bad there is no telling where the next one starts, so the reader stays
    // malformed for good.
    if (malformed_) return Result::Malformed;
    const std::size_t available = end_ - begin_;
    if (available < kLengthBytes) return Result::NeedMore;
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) length |= std::uint32_t{buffer_[begin_ + i]} << (8 * i);
    // The type byte makes 1 the smallest length. Testing this before waiting for the body rejects
    // an oversized frame at once instead of buffering it.
    if (length < 1 || length > kMaxFrameBytes) {
        malformed_ = true;
        return Result::Malformed;
    }
    // begin_ has not moved yet, so the next call reads the same length again.
    if (available < kLengthBytes + length) return Result::NeedMore;
    const std::uint8_t* frame = buffer_.get() + begin_ + kLengthBytes;
    begin_ += kLengthBytes + length;
    // With everything consumed, both indexes go back to the start and Space has the whole buffer
    // without copying. The frame's bytes stay where they are, so they can still be decoded below.
    if (begin_ == end_) begin_ = end_ = 0;

    const auto type = static_cast<Type>(frame[0]);
    BodyReader reader({frame + 1, length - 1});
    std::optional<Message> message;
    // The raw byte is tested first; an unknown type leaves message empty and is treated as
    // malformed.
    if (frame[0] >= static_cast<std::uint8_t>(Type::Hello) && frame[0] <= static_cast<std::uint8_t>(kLastType))
        message = DecodeBody(type, reader);
    if (!message || !reader.AtEnd()) {
        malformed_ = true;
        return Result::Malformed;
    }
    // The caller's message is replaced only here, so it is left untouched by the other results.
    out = std::move(*message);
    return Result::Message;
}

}  // namespace synthesis
