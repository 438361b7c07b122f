#include "platform/encoding/chaptered_file_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/base64.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/encoding/codec_encoder.h"
#include "platform/encoding/parallel_encoder.h"
#include "platform/encoding/vorbis_encoder.h"

namespace {

// The bit rate per channel below 16 kHz, where MPEG's rates carry no more.
constexpr std::int64_t kLowRateBitRatePerChannel = 32000;
// How much of the spool is gathered in memory before it is written out.
constexpr std::size_t kSpoolBuffer = 1 << 20;
// The bytes FFmpeg's writer gathers before each write of the finished file.
constexpr int kOutputBuffer = 1 << 16;

// What each kind is made of: its encoder (none: libvorbis itself, see VorbisEncoder) and its container, as FFmpeg
// names them, and how much it keeps: a variable bit rate's quality in the scale of FFmpeg's encoder (for Vorbis,
// oggenc's), else a bit rate per channel. MP3 and Vorbis as
// libsndfile writes them (into pipes still): LAME's -V 4 and Vorbis's quality 0.4, about 80 and 57 kbit/s for
// speech; AAC at 64 kbit/s; Opus at 64, where libopus codes speech three times as fast as below 60 or so.
struct KindOfFile {
    const char* encoder;
    const char* container;
    int quality;  // -1: a constant bit rate
    std::int64_t bitRatePerChannel;
};
constexpr KindOfFile kKinds[] = {
    {"libmp3lame", "mp3", 4, 0},    // TESSAVO_CHAPTERED_MP3
    {"aac", "ipod", -1, 64000},     // TESSAVO_CHAPTERED_M4B
    {nullptr, "ogg", 4, 0},         // TESSAVO_CHAPTERED_VORBIS
    {"libopus", "opus", -1, 64000}  // TESSAVO_CHAPTERED_OPUS
};

int LastErrno() { return errno ? errno : EIO; }

// A packet as the spool keeps it: its fields, the sizes of its data and side data, then the bytes.
struct SpooledPacket {
    std::int64_t pts, dts, duration;
    std::int32_t size, flags, sideData;
};
struct SpooledSideData {
    std::int32_t type, size;
};

bool WriteAll(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t written = 0; written < size;) {
        const ssize_t done = write(descriptor, bytes + written, size - written);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// The spool read back in large reads: each packet is two or three small pieces of it, and with a read for each,
// writing out 70 minutes of Ogg Vorbis took 1.15 s rather than 0.17.
class SpoolReader {
public:
    explicit SpoolReader(int descriptor) : descriptor_(descriptor) {}

    // Reads all of @p size bytes; false at the end of the spool or on an error.
    bool Take(void* data, std::size_t size) {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            if (at_ == filled_ && !Fill()) return false;
            const std::size_t taken = std::min(size, filled_ - at_);
            std::memcpy(bytes, buffer_.data() + at_, taken);
            at_ += taken;
            bytes += taken;
            size -= taken;
        }
        return true;
    }

private:
    bool Fill() {
        for (;;) {
            const ssize_t got = read(descriptor_, buffer_.data(), buffer_.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            at_ = 0;
            filled_ = static_cast<std::size_t>(got);
            return true;
        }
    }

    const int descriptor_;
    std::vector<char> buffer_ = std::vector<char>(kSpoolBuffer);
    std::size_t at_ = 0, filled_ = 0;
};

// FFmpeg's writer on a descriptor of ours: written through, and sought back for the index.
int WriteOut(void* opaque, std::uint8_t* data, int size) {
    return WriteAll(*static_cast<int*>(opaque), data, static_cast<std::size_t>(size)) ? size : AVERROR(LastErrno());
}

std::int64_t SeekOut(void* opaque, std::int64_t offset, int whence) {
    const int descriptor = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat status;
        return fstat(descriptor, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    const off_t at = lseek(descriptor, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

// The width, height and bits per pixel of a picture, found by decoding it (the MP4 writer and Ogg's picture block
// want them); false when it is no picture.
bool MeasurePicture(AVCodecID codecId, const void* data, std::size_t size, int& width, int& height, int& depth) {
    const AVCodec* decoder = avcodec_find_decoder(codecId);
    AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool measured = context && packet && frame && avcodec_open2(context, decoder, nullptr) >= 0 &&
                    av_new_packet(packet, static_cast<int>(size)) >= 0;
    if (measured) {
        std::memcpy(packet->data, data, size);
        measured = avcodec_send_packet(context, packet) >= 0 && avcodec_receive_frame(context, frame) >= 0;
        width = frame->width;
        height = frame->height;
        const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
        depth = pixels ? av_get_bits_per_pixel(pixels) : 24;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return measured && width > 0 && height > 0;
}

void SetTag(AVDictionary** into, const char* key, const char* value) {
    if (value && *value) av_dict_set(into, key, value, 0);
}

// Chapter @p number's start (@p start frames at @p rate) and @p title as the Vorbis comments of the chapter
// extension, numbered from 001 as its examples are.
void AddChapterComments(AVDictionary** into, std::size_t number, std::int64_t start, int rate, const char* title) {
    const std::int64_t milliseconds = av_rescale(start, 1000, rate);
    char key[32], begins[32];
    std::snprintf(key, sizeof key, "CHAPTER%03zu", number);
    std::snprintf(begins, sizeof begins, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(milliseconds / 3600000),
                  static_cast<long long>(milliseconds / 60000 % 60), static_cast<long long>(milliseconds / 1000 % 60),
                  static_cast<long long>(milliseconds % 1000));
    av_dict_set(into, key, begins, 0);
    std::snprintf(key, sizeof key, "CHAPTER%03zuNAME", number);
    av_dict_set(into, key, title ? title : "", 0);
}

// The picture @p data as Ogg files carry a cover: a FLAC picture block, the front cover, in base64, under
// METADATA_BLOCK_PICTURE among the comments.
bool AddCoverComment(AVDictionary** into, const char* type, const void* data, std::size_t size, int width, int height,
                     int depth) {
    const std::size_t typeLength = std::strlen(type);
    const std::size_t blockSize = 8 * 4 + typeLength + size;
    // Too large for the base64 encoder (and for a comment's length field): refused before anything is built.
    if (AV_BASE64_SIZE(blockSize) > INT32_MAX) return false;
    std::vector<std::uint8_t> block(blockSize);
    std::uint8_t* at = block.data();
    const auto put = [&at](std::uint32_t value) {
        AV_WB32(at, value);
        at += 4;
    };
    put(3);  // the front cover
    put(static_cast<std::uint32_t>(typeLength));
    at = std::copy_n(type, typeLength, at);
    put(0);  // no description
    put(static_cast<std::uint32_t>(width));
    put(static_cast<std::uint32_t>(height));
    put(static_cast<std::uint32_t>(depth));
    put(0);  // not indexed
    put(static_cast<std::uint32_t>(size));
    std::copy_n(static_cast<const std::uint8_t*>(data), size, at);
    std::vector<char> text(AV_BASE64_SIZE(block.size()));
    if (!av_base64_encode(text.data(), static_cast<int>(text.size()), block.data(), static_cast<int>(block.size())))
        return false;
    return av_dict_set(into, "METADATA_BLOCK_PICTURE", text.data(), 0) >= 0;
}

}  // namespace

// The encoders and the spool of their packets.
struct TessavoChapteredFile {
    int kind = TESSAVO_CHAPTERED_MP3;
    int rate = 0;
    int spool = -1;
    std::unique_ptr<FrameEncoder> encoder;      // the file's encoder, never fed: its set-up, for the container
    std::unique_ptr<ParallelEncoder> parallel;  // the encoders of the sound, on every core
    std::vector<char> spoolBuffer;
    std::int64_t frames = 0;  // written so far
    int error = 0;            // the first failure's errno value

    bool Fail(int why) {
        if (!error) error = why;
        return false;
    }

    void Spool(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const char*>(data);
        spoolBuffer.insert(spoolBuffer.end(), bytes, bytes + size);
    }

    bool FlushSpool() {
        if (!WriteAll(spool, spoolBuffer.data(), spoolBuffer.size())) return Fail(LastErrno());
        spoolBuffer.clear();
        return true;
    }

    // Spools @p packet. 0, or an errno value.
    int SpoolPacket(const AVPacket* packet) {
        const SpooledPacket header{packet->pts,  packet->dts,   packet->duration,
                                   packet->size, packet->flags, packet->side_data_elems};
        Spool(&header, sizeof header);
        Spool(packet->data, static_cast<std::size_t>(packet->size));
        // The encoder's padding at the end rides on the last packet as side data; the containers record it.
        for (int i = 0; i < packet->side_data_elems; ++i) {
            const AVPacketSideData& side = packet->side_data[i];
            const SpooledSideData sideHeader{side.type, static_cast<std::int32_t>(side.size)};
            Spool(&sideHeader, sizeof sideHeader);
            Spool(side.data, side.size);
        }
        if (spoolBuffer.size() >= kSpoolBuffer && !FlushSpool()) return error;
        return 0;
    }

    FrameEncoder::Sink Spooler() {
        return [this](AVPacket* packet) { return SpoolPacket(packet); };
    }

    // Encodes what waits and spools the last packets.
    bool EncodeRest() {
        const int failed = parallel->Finish();
        return failed ? Fail(failed) : FlushSpool();
    }
};

namespace {

// An encoder of @p kind for @p rate and @p channels, opened; nullptr, with a positive errno value in @p error,
// when there is none.
std::unique_ptr<FrameEncoder> OpenEncoder(int kind, int rate, int channels, int* error) {
    const KindOfFile& made = kKinds[kind];
    if (!made.encoder) return VorbisEncoder::Open(rate, channels, static_cast<float>(made.quality) / 10.0f, error);
    const AVCodec* codec = avcodec_find_encoder_by_name(made.encoder);
    if (!codec) {
        *error = ENOSYS;
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) {
        *error = ENOMEM;
        return nullptr;
    }
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, channels);
    // The speech's own 16-bit samples where the encoder takes them, else floats.
    context->sample_fmt = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT})
        for (const AVSampleFormat* offered = codec->sample_fmts; offered && *offered != AV_SAMPLE_FMT_NONE; ++offered)
            if (*offered == wanted && context->sample_fmt == AV_SAMPLE_FMT_NONE) context->sample_fmt = wanted;
    if (made.quality >= 0) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = made.quality * FF_QP2LAMBDA;
    } else {
        context->bit_rate = channels * (rate < 16000 ? std::min(kLowRateBitRatePerChannel, made.bitRatePerChannel)
                                                     : made.bitRatePerChannel);
    }
    context->time_base = {1, rate};
    // MP4 and Ogg keep the decoder's set-up in their headers, not in the stream.
    const AVOutputFormat* container = av_guess_format(kKinds[kind].container, nullptr, nullptr);
    if (container && (container->flags & AVFMT_GLOBALHEADER)) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // FFmpeg's AAC encoder searches its quantisers in two loops by default, which takes seven times as long for
    // speech at this bit rate as its fast search.
    AVDictionary* options = nullptr;
    if (kind == TESSAVO_CHAPTERED_M4B) av_dict_set(&options, "aac_coder", "fast", 0);
    const int opened =
        context->sample_fmt == AV_SAMPLE_FMT_NONE ? AVERROR(ENOSYS) : avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
        *error = ErrnoOf(opened);
        avcodec_free_context(&context);
        return nullptr;
    }
    return std::make_unique<CodecEncoder>(context, channels);
}

// How @p kind's sound is encoded on every core, in codec frames of @p frameSize; none for a frame size that
// does not fit the plan.
std::optional<ParallelEncoder::Plan> ParallelPlan(int kind, int frameSize) {
    using Joining = ParallelEncoder::Joining;
    // Vorbis's segments (about 48 s at 22050 Hz) and lead-ins lie on the whole's long-block grid (see SamePacket).
    constexpr int kVorbisSegment = 1 << 20, kVorbisLead = 1 << 14;
    switch (kind) {
    case TESSAVO_CHAPTERED_MP3: return ParallelEncoder::Plan{1024, 32, 12, Joining::Mp3Reservoir};
    case TESSAVO_CHAPTERED_M4B: return ParallelEncoder::Plan{1024, 32, 12, Joining::AsTheyAre};
    case TESSAVO_CHAPTERED_VORBIS:
        if (frameSize <= 0 || kVorbisLead % frameSize) return std::nullopt;
        return ParallelEncoder::Plan{kVorbisSegment / frameSize, kVorbisLead / frameSize, kVorbisLead / frameSize,
                                     Joining::SamePacket};
    // Opus's 20 ms frames: segments of about 20 s, their encoders under way for 0.64 s before.
    case TESSAVO_CHAPTERED_OPUS: return ParallelEncoder::Plan{1024, 32, 32, Joining::SamePacket};
    default: return std::nullopt;
    }
}

TessavoChapteredFile* Start(int kind, int rate, int channels, int spool, int* error) {
    // FFmpeg's own notes go to standard error only for whoever looks into the program's behaviour.
    av_log_set_level(std::getenv("TESSAVO_DEBUG") ? AV_LOG_INFO : AV_LOG_QUIET);
    if (kind < 0 || kind >= static_cast<int>(std::size(kKinds)) || channels < 1 || channels > 2) {
        *error = EINVAL;
        return nullptr;
    }
    auto file = std::make_unique<TessavoChapteredFile>();
    file->kind = kind;
    file->rate = rate;
    file->spool = spool;
    file->encoder = OpenEncoder(kind, rate, channels, error);
    if (!file->encoder) return nullptr;
    const int frameSize = file->encoder->FrameSize();
    const auto plan = ParallelPlan(kind, frameSize);
    if (!plan) {
        *error = ENOSYS;
        return nullptr;
    }
    file->parallel = std::make_unique<ParallelEncoder>(
        [=](int* failed) { return OpenEncoder(kind, rate, channels, failed); }, channels, frameSize,
        static_cast<int>(std::thread::hardware_concurrency()), *plan, file->Spooler());
    return file.release();
}

int Write(TessavoChapteredFile* file, const std::int16_t* frames, std::size_t count) {
    if (file->error) return file->error;
    file->frames += static_cast<std::int64_t>(count);
    const int failed = file->parallel->Write(frames, count);
    return failed ? (file->Fail(failed), failed) : 0;
}

// The container's writer, on @p out, and what it owns.
struct Output {
    AVFormatContext* context = nullptr;
    AVIOContext* io = nullptr;
    AVPacket* packet = av_packet_alloc();
    int descriptor;

    explicit Output(int out) : descriptor(out) {}
    ~Output() {
        av_packet_free(&packet);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        avformat_free_context(context);
    }

    bool Open(int kind) {
        avformat_alloc_output_context2(&context, nullptr, kKinds[kind].container, nullptr);
        auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBuffer));
        io = buffer ? avio_alloc_context(buffer, kOutputBuffer, 1, &descriptor, nullptr, WriteOut, SeekOut) : nullptr;
        if (!io) av_free(buffer);
        if (!context || !io || !packet) return false;
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
        return true;
    }

    // Writes @p size bytes of @p data as a packet of @p stream.
    int WritePicture(const AVStream* stream, const void* data, std::size_t size) {
        int status = av_new_packet(packet, static_cast<int>(size));
        if (status < 0) return status;
        std::memcpy(packet->data, data, size);
        packet->stream_index = stream->index;
        packet->flags = AV_PKT_FLAG_KEY;
        status = av_write_frame(context, packet);
        av_packet_unref(packet);
        return status;
    }

    // Reads the next packet from @p spool into packet: 1, or 0 at the end, or a negative error.
    int ReadSpooled(SpoolReader& spool) {
        SpooledPacket header;
        if (!spool.Take(&header, sizeof header)) return 0;
        if (const int made = av_new_packet(packet, header.size); made < 0) return made;
        if (!spool.Take(packet->data, static_cast<std::size_t>(header.size))) return AVERROR(EIO);
        for (int i = 0; i < header.sideData; ++i) {
            SpooledSideData side;
            if (!spool.Take(&side, sizeof side)) return AVERROR(EIO);
            std::uint8_t* data = av_packet_new_side_data(packet, static_cast<AVPacketSideDataType>(side.type),
                                                         static_cast<std::size_t>(side.size));
            if (!data || !spool.Take(data, static_cast<std::size_t>(side.size))) return AVERROR(EIO);
        }
        packet->pts = header.pts;
        packet->dts = header.dts;
        packet->duration = header.duration;
        packet->flags = header.flags;
        return 1;
    }
};

int Finish(TessavoChapteredFile* file, int out, const TessavoChapteredTags* tags, const TessavoChapter* chapters,
           std::size_t count) {
    if (!file->EncodeRest()) return file->error;
    // The encoding threads' memory goes back to the system before the container's writer builds its index (an
    // entry per packet in MP4: a hundred megabytes for a book of thirty hours).
    malloc_trim(0);
    if (lseek(file->spool, 0, SEEK_SET) != 0) return LastErrno();
    SpoolReader spool(file->spool);
    Output output(out);
    if (!output.Open(file->kind)) return ENOMEM;
    AVFormatContext* context = output.context;

    AVStream* sound = avformat_new_stream(context, nullptr);
    if (!sound) return ENOMEM;
    if (const int failed = file->encoder->Describe(sound->codecpar)) return failed;
    // The encoders count time in samples.
    const AVRational frameTime{1, file->rate};
    sound->time_base = frameTime;
    AVStream* picture = nullptr;
    const bool png = tags->cover_type && std::strcmp(tags->cover_type, "image/png") == 0;
    const bool jpeg = tags->cover_type && std::strcmp(tags->cover_type, "image/jpeg") == 0;
    const AVCodecID pictureCodec = png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
    int width = 0, height = 0, depth = 0;
    // A cover that is no picture after all is left out rather than written as one.
    const bool ogg = file->kind == TESSAVO_CHAPTERED_VORBIS || file->kind == TESSAVO_CHAPTERED_OPUS;
    const bool cover = tags->cover && tags->cover_size > 0 && (png || jpeg) &&
                       MeasurePicture(pictureCodec, tags->cover, tags->cover_size, width, height, depth);
    if (cover && ogg &&
        !AddCoverComment(&sound->metadata, tags->cover_type, tags->cover, tags->cover_size, width, height, depth))
        return ENOMEM;
    if (cover && !ogg) {
        picture = avformat_new_stream(context, nullptr);
        if (!picture) return ENOMEM;
        picture->disposition = AV_DISPOSITION_ATTACHED_PIC;
        picture->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        picture->codecpar->codec_id = pictureCodec;
        picture->codecpar->width = width;
        picture->codecpar->height = height;
        // What ID3v2 calls the picture: the front cover, as players look for it.
        av_dict_set(&picture->metadata, "comment", "Cover (front)", 0);
    }
    SetTag(&context->metadata, "title", tags->title);
    SetTag(&context->metadata, "artist", tags->artist);
    SetTag(&context->metadata, "album_artist", tags->artist);
    SetTag(&context->metadata, "album", tags->album && *tags->album ? tags->album : tags->title);
    SetTag(&context->metadata, "track", tags->track);
    SetTag(&context->metadata, "genre", tags->genre);
    SetTag(&context->metadata, "date", tags->date);

    // Ogg files carry their chapters as comments, written here for Vorbis and Opus alike (FFmpeg's Ogg writer
    // would number an Opus file's from 000).
    for (std::size_t i = 0; ogg && i < count; ++i)
        AddChapterComments(&sound->metadata, i + 1, std::min(chapters[i].start, file->frames), file->rate,
                           chapters[i].title);
    for (std::size_t i = 0; !ogg && i < count; ++i) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        auto* grown =
            chapter ? static_cast<AVChapter**>(av_realloc_array(context->chapters, i + 1, sizeof chapter)) : nullptr;
        if (!grown) {
            av_free(chapter);
            return ENOMEM;
        }
        context->chapters = grown;
        context->chapters[context->nb_chapters++] = chapter;
        chapter->id = static_cast<std::int64_t>(i + 1);
        chapter->time_base = frameTime;
        chapter->start = std::min(chapters[i].start, file->frames);
        chapter->end = i + 1 < count ? std::min(chapters[i + 1].start, file->frames) : file->frames;
        SetTag(&chapter->metadata, "title", chapters[i].title);
    }

    int status = avformat_write_header(context, nullptr);
    // The picture goes first: the MP3 writer holds the sound back until it has every picture.
    if (status >= 0 && picture) status = output.WritePicture(picture, tags->cover, tags->cover_size);
    while (status >= 0) {
        const int read = output.ReadSpooled(spool);
        if (read <= 0) {
            status = read;
            break;
        }
        output.packet->stream_index = sound->index;
        av_packet_rescale_ts(output.packet, frameTime, sound->time_base);
        status = av_write_frame(context, output.packet);
        av_packet_unref(output.packet);
    }
    if (status >= 0) status = av_write_trailer(context);
    avio_flush(output.io);
    if (status >= 0 && output.io->error < 0) status = output.io->error;
    return status < 0 ? ErrnoOf(status) : 0;
}

void Close(TessavoChapteredFile* file) { delete file; }

}  // namespace

extern "C" const TessavoChapteredFunctions* tessavo_chaptered_file_functions(void) {
    static const TessavoChapteredFunctions functions{Start, Write, Finish, Close};
    return &functions;
}
