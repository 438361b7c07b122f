// A synthesis worker that breaks the protocol, the way FAKE_WORKER_MODE says:
//   garbage    bytes that are no frame at all
//   huge       a frame that claims to be 4 GiB long
//   truncated  half a frame, then the end of the stream
//   version    a Hello of a protocol version nobody speaks
//   silent     says nothing, for ever
//   exit       ends at once
//   stall-after-hello  a good hello, then nothing, for ever
//   bad-speech a good start and voice list, then a Speech frame whose word count runs past its end
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/synthesis/protocol.h"

namespace {

constexpr int kSocket = 3;

void Write(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(kSocket, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) _exit(0);
        sent += static_cast<std::size_t>(n);
    }
}

void Send(const synthesis::Message& message) {
    std::vector<std::uint8_t> bytes;
    synthesis::Encode(message, bytes);
    Write(bytes);
}

[[noreturn]] void Idle() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Answers requests until a Synthesize comes, then returns it.
synthesis::Synthesize AwaitJob() {
    synthesis::FrameReader reader;
    for (;;) {
        const auto space = reader.Space(4096);
        const ssize_t got = read(kSocket, space.data(), space.size());
        if (got <= 0) _exit(0);
        reader.Received(static_cast<std::size_t>(got));
        synthesis::Message message;
        while (reader.Next(message) == synthesis::FrameReader::Result::Message) {
            if (std::holds_alternative<synthesis::ListVoices>(message))
                Send(synthesis::Voices{{{"Fake", "fake", {{5, "en"}}}}});
            if (auto* job = std::get_if<synthesis::Synthesize>(&message)) return *job;
        }
    }
}

}  // namespace

int main() {
    const char* chosen = std::getenv("FAKE_WORKER_MODE");
    const std::string mode = chosen ? chosen : "";
    if (mode == "garbage") Write(std::vector<std::uint8_t>(64, 0xA5));
    if (mode == "huge") Write({0xFF, 0xFF, 0xFF, 0xFF, 1});
    if (mode == "truncated") {
        Send(synthesis::Hello{});
        std::vector<std::uint8_t> frame;
        synthesis::Encode(synthesis::Speech{1, {}, std::vector<std::int16_t>(100)}, frame);
        frame.resize(frame.size() / 2);
        Write(frame);
        return 0;
    }
    if (mode == "version") Send(synthesis::Hello{99, "", ""});
    if (mode == "exit") return 3;
    if (mode == "stall-after-hello") {
        Send(synthesis::Hello{});
        Idle();
    }
    if (mode == "bad-speech") {
        Send(synthesis::Hello{});
        for (;;) {
            const synthesis::Synthesize job = AwaitJob();
            std::vector<std::uint8_t> frame;
            synthesis::Encode(synthesis::Speech{job.job, {}, {}}, frame);
            // Body: type, job (4 bytes), word count (4 bytes), ... : claim a million words.
            const std::uint32_t words = 1000000;
            std::memcpy(frame.data() + 4 + 1 + 4, &words, sizeof words);
            Write(frame);
        }
    }
    Idle();
}
