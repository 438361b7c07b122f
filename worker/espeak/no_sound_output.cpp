// The worker only synthesises: its samples go to the program over the
// socket. libespeak-ng 1.51 (Debian 12) is linked with pcaudiolib, which
// brings ALSA, PulseAudio and some thirty more libraries into every worker
// (loading them was a third of a worker's start), and asks it for a sound
// device while it initialises, whatever the output mode: pcaudiolib then
// opens and closes a test stream on the sound server. Later espeak-ng
// versions ask only when they are to play.
//
// This library stands in for pcaudiolib in the workers. It carries its
// soname, libpcaudio.so.0, and the workers name it among their own
// libraries, so the dynamic linker has it loaded before it comes to
// espeak-ng's and takes it for the one espeak-ng needs. It offers no
// device; in synchronous mode espeak-ng never uses one, so it takes that as
// it takes a machine without sound.
#include <cstddef>

extern "C" {
struct audio_object;

struct audio_object* create_audio_device_object(const char* /*device*/, const char* /*application_name*/,
                                                const char* /*description*/) {
    return nullptr;
}

// The rest of pcaudiolib's interface, which espeak-ng links against but never calls without a device.
int audio_object_open(struct audio_object*, int /*format*/, unsigned int /*rate*/, unsigned char /*channels*/) {
    return -1;
}
void audio_object_close(struct audio_object*) {}
void audio_object_destroy(struct audio_object*) {}
int audio_object_write(struct audio_object*, const void* /*data*/, std::size_t /*bytes*/) { return -1; }
int audio_object_drain(struct audio_object*) { return -1; }
int audio_object_flush(struct audio_object*) { return -1; }
const char* audio_object_strerror(struct audio_object*, int /*error*/) { return "no sound output in a worker"; }
}
