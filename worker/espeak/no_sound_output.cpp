// The worker only synthesises: its samples go to the program over the
// socket. libespeak-ng 1.51 (Debian 12) nevertheless asks pcaudiolib for a
// sound device while it initialises, whatever the output mode, and
// pcaudiolib opens and closes a test stream on the sound server to find
// one: a connection to PulseAudio, its threads and some 15 ms at every
// worker's start, for nothing. Later espeak-ng versions ask only when they
// are to play.
//
// This definition, in the worker's executable, comes before pcaudiolib's in
// the dynamic linker's search, so espeak-ng is told there is no device. In
// synchronous mode espeak-ng never uses the device, so it takes that as it
// takes a machine without sound.
extern "C" {
struct audio_object;
struct audio_object* create_audio_device_object(const char* /*device*/, const char* /*application_name*/,
                                                const char* /*description*/) {
    return nullptr;
}
}
