/*
 * Plays the part of the speech service for tests: answers calls on "SAPI.SpVoice" from the
 * settings in a RecordingVoiceService and writes them to its log. Register installs a factory that
 * makes FakeVoice objects. A voice hands out a FakeCollection or a FakeStatus, and the collection
 * hands out FakeTokens. These objects hold a reference to the one service, which keeps the script,
 * the log and the counters, so it must outlive them.
 */
#include "tests/support/recording_voice.h"

#include "platform/automation/registry.h"
#include "platform/automation/utf.h"

using automation::InvokeKind;
using automation::MemberId;
using automation::Status;
using automation::Variant;
using automation::VarType;

namespace {

// Common ground of the fake objects: a live count and a log line per call.
class FakeObject : public automation::Object {
public:
    // Counts the object in for its whole life. The destructor counts it out through the same
    // reference, so a count of 0 means that the objects made so far are gone.
    FakeObject(RecordingVoiceService& service, std::string name) : service_(service), name_(std::move(name)) {
        ++service_.liveObjects;
    }
    ~FakeObject() override { --service_.liveObjects; }
    const std::string& Name() const { return name_; }

protected:
    // Logs before it decides on failure, so a call that fails still leaves its line. The Invoke
    // methods return at once on failure and leave the result untouched.
    Status Record(const std::string& call) {
        service_.log.push_back(name_ + "." + call);
        return service_.everyCallFails ? Status::MemberFailed : Status::Ok;
    }

    RecordingVoiceService& service_;
    std::string name_;
};

class FakeToken final : public FakeObject {
public:
    // The base is built before the member, so the description is read for the name before it is
    // moved away. Without a description the name is "Token(?)".
    FakeToken(RecordingVoiceService& service, std::optional<std::string> description)
        : FakeObject(service, "Token(" + description.value_or("?") + ")"), description_(std::move(description)) {}

    const automation::TypeInfo& Type() const override {
        static const automation::TypeInfo type(
            {{u"GetDescription", 1, InvokeKind::Method, {{VarType::Int32}}, VarType::String}});
        return type;
    }
    // An unreadable description fails only after the call is logged, so the log shows the attempt.
    Status Invoke(MemberId, InvokeKind, automation::DispatchParameters&, Variant* result) override {
        if (Status s = Record("GetDescription"); !automation::Succeeded(s)) return s;
        if (!description_) return Status::MemberFailed;
        *result = Variant::String(automation::Utf8ToUtf16(*description_));
        return Status::Ok;
    }

private:
    std::optional<std::string> description_;
};

class FakeCollection final : public FakeObject {
public:
    explicit FakeCollection(RecordingVoiceService& service) : FakeObject(service, "Voices") {}

    const automation::TypeInfo& Type() const override {
        static const automation::TypeInfo type({
            {u"Count", 1, InvokeKind::PropertyGet, {}, VarType::Int32},
            {u"Item", 2, InvokeKind::Method, {{VarType::Int32}}, VarType::Object},
        });
        return type;
    }
    // Id 1 is the count; any other id is taken as Item, as the type lists just these two.
    Status Invoke(MemberId id, InvokeKind, automation::DispatchParameters& parameters, Variant* result) override {
        if (id == 1) {
            if (Status s = Record("Count"); !automation::Succeeded(s)) return s;
            *result = Variant::Int32(static_cast<std::int32_t>(service_.voices.size()));
            return Status::Ok;
        }
        const std::int32_t index = parameters.reversedArguments[0].AsInt32();
        if (Status s = Record("Item(" + std::to_string(index) + ")"); !automation::Succeeded(s)) return s;
        // The index is 0-based and is logged even when out of range: with three voices, Item(3)
        // leaves its line and then fails. The negative test comes first because the cast would
        // turn -1 into a huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= service_.voices.size()) return Status::MemberFailed;
        *result = Variant::Object(automation::MakeRef<FakeToken>(service_, service_.voices[index]));
        return Status::Ok;
    }
};

// Made anew each time a voice's Status is read, so it keeps no progress itself; the read count
// lives in the service under the voice's number.
class FakeStatus final : public FakeObject {
public:
    FakeStatus(RecordingVoiceService& service, int voice) : FakeObject(service, "Status"), voice_(voice) {}

    const automation::TypeInfo& Type() const override {
        static const automation::TypeInfo type({
            {u"RunningState", 1, InvokeKind::PropertyGet, {}, VarType::Double},
            {u"InputWordPosition", 2, InvokeKind::PropertyGet, {}, VarType::Double},
            {u"InputWordLength", 3, InvokeKind::PropertyGet, {}, VarType::Double},
        });
        return type;
    }
    // The id serves as index into both the names and the values, so the two arrays must keep the
    // order of the ids in Type, with place 0 unused.
    Status Invoke(MemberId id, InvokeKind, automation::DispatchParameters&, Variant* result) override {
        static const char* const names[] = {"", "RunningState", "InputWordPosition", "InputWordLength"};
        if (Status s = Record(names[id]); !automation::Succeeded(s)) return s;
        // Looking up a voice without a script adds an empty one, which leaves the defaults: done,
        // with no word.
        const std::vector<RecordingVoiceService::StatusStep>& script = service_.statusScripts[voice_];
        std::size_t& reads = service_.statusReads[voice_];
        // Only reading RunningState moves the script on. The word members repeat the current step,
        // so a poll must read the state first to get the word that belongs to it.
        if (id == 1) ++reads;
        double values[] = {0, 1.0, 0, 0};  // unused, running state, word position, word length
        if (!script.empty() && reads > 0) {
            // With two steps, read 1 takes index 0 and read 2 index 1. Read 3 stays at index 1 for
            // the word, but reports the state 1.0 because the reads have passed the end.
            const auto& step = script[std::min(reads, script.size()) - 1];
            values[1] = reads <= script.size() ? step.runningState : 1.0;
            values[2] = step.wordPosition;
            values[3] = step.wordLength;
        }
        *result = Variant::Double(values[id]);
        return Status::Ok;
    }

private:
    int voice_;
};

class FakeVoice final : public FakeObject {
public:
    FakeVoice(RecordingVoiceService& service, int number)
        : FakeObject(service, "SpVoice#" + std::to_string(number)), number_(number) {}

    // The numbers given here are the ids that Invoke switches on, so the two must change together.
    const automation::TypeInfo& Type() const override {
        static const automation::TypeInfo type({
            {u"GetVoices", 1, InvokeKind::Method, {}, VarType::Object},
            {u"Voice", 2, InvokeKind::PropertyPutRef, {{VarType::Object, true}}, VarType::Empty},
            {u"Rate", 3, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
            {u"Volume", 4, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
            {u"Status", 5, InvokeKind::PropertyGet, {}, VarType::Object},
            {u"Pause", 6, InvokeKind::Method, {}, VarType::Empty},
            {u"Resume", 7, InvokeKind::Method, {}, VarType::Empty},
            {u"Speak", 8, InvokeKind::Method, {{VarType::String}, {VarType::Int32}}, VarType::Int32},
            {u"Paused", 9, InvokeKind::PropertyGet, {}, VarType::Bool},
        });
        return type;
    }
    Status Invoke(MemberId id, InvokeKind, automation::DispatchParameters& parameters, Variant* result) override {
        // Arguments arrive last first: for Speak(text, flags) the flags are at 0 and the text is
        // at the back.
        auto& arguments = parameters.reversedArguments;
        switch (id) {
        case 1:
            if (Status s = Record("GetVoices"); !automation::Succeeded(s)) return s;
            *result = Variant::Object(automation::MakeRef<FakeCollection>(service_));
            return Status::Ok;
        case 2: {
            // The cast gives null for an object that is not one of the fakes, which is then logged
            // as "?". The log also tells whether the token came by reference or by value.
            const auto* token = dynamic_cast<FakeObject*>(arguments[0].AsObject().get());
            return Record(std::string("Voice=") + (token ? token->Name() : "?") +
                          (arguments[0].IsReference() ? " byref" : " byval"));
        }
        case 3: return Record("Rate=" + std::to_string(arguments[0].AsInt32()));
        case 4: return Record("Volume=" + std::to_string(arguments[0].AsInt32()));
        case 5:
            if (Status s = Record("Status"); !automation::Succeeded(s)) return s;
            *result = Variant::Object(automation::MakeRef<FakeStatus>(service_, number_));
            return Status::Ok;
        // The flag changes before the call is recorded, so it changes even when the call is set to
        // fail.
        case 6: paused_ = true; return Record("Pause");
        case 7: paused_ = false; return Record("Resume");
        case 8: {
            if (arguments.empty()) return Status::BadArgumentCount;
            const std::string text = automation::Utf16ToUtf8(arguments.back().AsString());
            // With the text alone, the back is also place 0, so the flags are read only when there
            // are two arguments. "Hi" with flags 1 is logged as "Speak(Hi,1)", without flags as
            // "Speak(Hi)".
            const std::string flags = arguments.size() > 1 ? "," + std::to_string(arguments[0].AsInt32()) : "";
            if (Status s = Record("Speak(" + text + flags + ")"); !automation::Succeeded(s)) return s;
            if (service_.speakResult == 0) return Status::MemberFailed;
            *result = Variant::Int32(service_.speakResult);
            return Status::Ok;
        }
        case 9:
            if (Status s = Record("Paused"); !automation::Succeeded(s)) return s;
            *result = Variant::Bool(paused_);
            return Status::Ok;
        }
        return Status::UnknownName;
    }

private:
    int number_;
    bool paused_ = false;  // held by Pause, let go by Resume
};

}  // namespace

// The factory keeps a pointer to this service, so the service must stay where it is for as long as
// a voice can still be created.
void RecordingVoiceService::Register() {
    automation::RegisterClass(u"SAPI.SpVoice", [this](automation::Ref<automation::Object>* created) {
        // Failed creations count too. With failCreationsFrom at 2 the first creation gives
        // "SpVoice#1" and later ones fail. The number is also the voice's key in statusScripts.
        ++creations;
        if (failCreationsFrom > 0 && creations >= failCreationsFrom) {
            log.push_back("new SpVoice failed");
            return Status::CreationFailed;
        }
        log.push_back("new SpVoice#" + std::to_string(creations));
        *created = automation::MakeRef<FakeVoice>(*this, creations);
        return Status::Ok;
    });
}

// Searching backwards from position 0 can match only at the start of a line; an empty prefix
// matches each one. "SpVoice#1" also matches "SpVoice#10", so end the prefix with a dot to mean
// one voice.
std::vector<std::string> RecordingVoiceService::Calls(const std::string& prefix) const {
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) calls.push_back(line);
    return calls;
}
