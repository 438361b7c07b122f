#pragma once

#include <memory>
#include <string>

#include "platform/automation/object.h"
#include "sound_file_writer.h"

/**
 * "SAPI.SpAudioFormat" and "SAPI.SpFileStream": where a voice's speech goes
 * when it is spoken into a file.
 *
 * SpAudioFormat: "Type" get / put, an audio format type (see wave_format.h);
 * a type that is no known format is refused.
 *
 * SpFileStream: "Format" get / put by reference (an SpAudioFormat),
 * "Open" (file name, mode 3 = create for writing, a Boolean that is ignored):
 * true once the file is being written, "Close": true only when the file was
 * opened, fully written and put in place; a stream that is not open gives false.
 * "SkippedStretches" get, an integer: how many stretches of the text could
 * not be spoken into the file (they broke the speech engine every time).
 * "Error" get, an integer: why the file could not be opened or completed
 * (after Open or Close returned false): the system's error number (errno),
 * or -1 when there was no voice to speak with, -2 when the speech could not
 * be finished; 0 while all is well.
 */
namespace speech {

class SpAudioFormat final : public automation::Object {
public:
    int type = 0;

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;
};

class SpFileStream final : public automation::Object {
public:
    /** The file being written, shared with the voice speaking into it; empty until Open. */
    std::shared_ptr<SoundFileWriter> Writer() const { return writer_; }

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;

private:
    automation::Ref<automation::Object> format_;
    std::shared_ptr<SoundFileWriter> writer_;
    std::error_code openError_;
};

}  // namespace speech
