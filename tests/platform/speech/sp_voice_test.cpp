/*
 * Drives a SAPI.SpVoice object by member name and checks its voice list, its settings and its
 * state while it has nothing to say; the one Speak made here is expected to be refused. The
 * fixture starts the platform and creates a fresh voice for each test, so a rate, volume or voice
 * set in one test does not reach the next. Calls go through the late_bound helpers, either for a
 * plain value or for another object such as a token, the voice list or the status, which is then
 * asked in the same way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/automation/registry.h"
#include "platform/automation/utf.h"
#include "platform/platform.h"
#include "platform/speech/voice_catalogue.h"
#include "tests/support/late_bound.h"

using namespace automation;

namespace {

using late_bound::Call;
using late_bound::Description;
using late_bound::Number;

// The arguments are given last to first, as automation passes them, which is why the parameter is
// called reversed. A method that returns an object needs its kind stated, because the default
// reads a property.
Ref<Object> Get(Object& object, const char16_t* name, std::vector<Variant> reversed = {},
                InvokeKind kind = InvokeKind::PropertyGet) {
    return late_bound::Object(object, name, std::move(reversed), kind);
}

class SpVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The assertion ends the set-up on failure, so no object is created on a platform that did
        // not start.
        ASSERT_EQ(PlatformInitialize(), Status::Ok);
        ASSERT_EQ(CreateObject(u"SAPI.SpVoice", &voice), Status::Ok);
    }
    void TearDown() override {
        // The voice is released while the platform still runs; the fixture's own member would
        // otherwise hold it until after PlatformUninitialize.
        voice.reset();
        PlatformUninitialize();
    }
    Ref<Object> voice;
};

TEST_F(SpVoiceTest, GetVoicesListsEveryInstalledVoiceInTheServicesOrder) {
    const auto& installed = speech::InstalledVoices();
    Ref<Object> voices = Get(*voice, u"GetVoices", {}, InvokeKind::Method);
    ASSERT_TRUE(voices);
    ASSERT_EQ(Number(*voices, u"Count"), static_cast<std::int32_t>(installed.size()));
    // Both ends and one neighbour are enough to show a zero-based index in the same order as
    // InstalledVoices. At least two voices must be installed for index 1 to exist.
    for (std::int32_t i : {0, 1, static_cast<std::int32_t>(installed.size()) - 1}) {
        Ref<Object> token = Get(*voices, u"Item", {Variant::Int32(i)}, InvokeKind::Method);
        ASSERT_TRUE(token);
        EXPECT_EQ(Description(*token), installed[i].name);
    }
    // The valid range is 0 to Count - 1, so the nearest indexes outside it, -1 and Count, must
    // fail instead of wrapping or being clamped.
    Variant result;
    EXPECT_EQ(Call(*voices, u"Item", InvokeKind::Method, {Variant::Int32(-1)}, &result), Status::MemberFailed);
    EXPECT_EQ(Call(*voices, u"Item", InvokeKind::Method, {Variant::Int32(static_cast<std::int32_t>(installed.size()))},
                   &result),
              Status::MemberFailed);
}

TEST_F(SpVoiceTest, ANewVoiceSpeaksWithTheFirstVoiceAtNormalRateAndFullVolume) {
    Ref<Object> token = Get(*voice, u"Voice");
    ASSERT_TRUE(token);
    EXPECT_EQ(Description(*token), speech::InstalledVoices().front().name);
    EXPECT_EQ(Number(*voice, u"Rate"), 0);
    EXPECT_EQ(Number(*voice, u"Volume"), 100);
}

TEST_F(SpVoiceTest, AVoiceTokenPutByReferenceBecomesTheVoice) {
    Ref<Object> voices = Get(*voice, u"GetVoices", {}, InvokeKind::Method);
    // The token needs a named Variant, since the put below passes a pointer to it, which must stay
    // valid for the whole call. Index 5 differs from the default voice at index 0, so a put that
    // did nothing would show.
    Variant token = Variant::Object(Get(*voices, u"Item", {Variant::Int32(5)}, InvokeKind::Method));
    const std::string chosen = Description(*token.AsObject());
    EXPECT_EQ(Call(*voice, u"Voice", InvokeKind::PropertyPutRef, {Variant::Reference(&token)}), Status::Ok);
    EXPECT_EQ(Description(*Get(*voice, u"Voice")), chosen);

    // The voice list is a valid object but no token, so the put is refused for the kind of object
    // and not for a missing one.
    Variant notAToken = Variant::Object(voices);
    EXPECT_EQ(Call(*voice, u"Voice", InvokeKind::PropertyPutRef, {Variant::Reference(&notAToken)}),
              Status::TypeMismatch);
    EXPECT_EQ(Description(*Get(*voice, u"Voice")), chosen) << "a refused put leaves the voice";
}

TEST_F(SpVoiceTest, RateAndVolumeAreKeptWithinTheirRanges) {
    struct Row {
        const char16_t* member;
        std::int32_t put;
        std::int32_t read;
    } table[] = {{u"Rate", 7, 7},     {u"Rate", -10, -10}, {u"Rate", 25, 10},     {u"Rate", -11, -10},
                 {u"Volume", 40, 40}, {u"Volume", 0, 0},   {u"Volume", 101, 100}, {u"Volume", -5, 0}};
    // A value out of range is accepted with Ok and moved to the nearest limit: Rate 25 reads back
    // as 10, Volume -5 as 0. The limits themselves, such as -10, come back unchanged.
    for (const Row& row : table) {
        EXPECT_EQ(Call(*voice, row.member, InvokeKind::PropertyPut, {Variant::Int32(row.put)}), Status::Ok);
        EXPECT_EQ(Number(*voice, row.member), row.read) << Utf16ToUtf8(row.member) << " " << row.put;
    }
}

TEST_F(SpVoiceTest, AnIdleVoiceReportsItIsDoneAndCanBePausedAndResumed) {
    Ref<Object> status = Get(*voice, u"Status");
    ASSERT_TRUE(status);
    EXPECT_EQ(Number(*status, u"RunningState"), 1);
    EXPECT_EQ(Number(*status, u"InputWordPosition"), 0);
    EXPECT_EQ(Number(*status, u"InputWordLength"), 0);
    // The type is checked along with the value, so a number standing in for a Bool would count as
    // not paused and fail the check after Pause.
    const auto paused = [this] {
        Variant result;
        EXPECT_EQ(Call(*voice, u"Paused", InvokeKind::PropertyGet, {}, &result), Status::Ok);
        return result.Type() == VarType::Bool && result.AsBool();
    };
    EXPECT_FALSE(paused());
    EXPECT_EQ(Call(*voice, u"Pause", InvokeKind::Method), Status::Ok);
    EXPECT_TRUE(paused());
    EXPECT_EQ(Call(*voice, u"Resume", InvokeKind::Method), Status::Ok);
    EXPECT_FALSE(paused());
    // Pausing with nothing to say must leave no trace: the state is 1, done, exactly as before.
    EXPECT_EQ(Number(*Get(*voice, u"Status"), u"RunningState"), 1);
}

TEST_F(SpVoiceTest, AVoiceSpeakingIntoAStreamThatIsNotOpenSpeaksNothingAndIsDoneAtOnce) {
    Ref<Object> stream;
    ASSERT_EQ(CreateObject(u"SAPI.SpFileStream", &stream), Status::Ok);
    Variant opened;
    // The folder does not exist, so Open fails and leaves a stream object that is valid but not
    // open. The voice still accepts it as its output below; the refusal comes only with Speak.
    EXPECT_EQ(Call(*stream, u"Open", InvokeKind::Method,
                   {Variant::Bool(false), Variant::Int32(3), Variant::String(u"/no/such/folder/speech.wav")}, &opened),
              Status::MemberFailed);
    Variant streamArgument = Variant::Object(stream);
    ASSERT_EQ(Call(*voice, u"AudioOutputStream", InvokeKind::PropertyPutRef, {Variant::Reference(&streamArgument)}),
              Status::Ok);
    Variant number;
    EXPECT_EQ(Call(*voice, u"Speak", InvokeKind::Method,
                   {Variant::Int32(1), Variant::String(u"A text that would take a while to be read aloud.")}, &number),
              Status::MemberFailed)
        << "nothing goes to the sound card instead";
    EXPECT_EQ(Number(*Get(*voice, u"Status"), u"RunningState"), 1);
    Variant done;
    // A timeout of 0 asks without waiting, so the answer is true only if the refused text left
    // nothing queued.
    ASSERT_EQ(Call(*voice, u"WaitUntilDone", InvokeKind::Method, {Variant::Int32(0)}, &done), Status::Ok);
    EXPECT_TRUE(done.AsBool());
}

}  // namespace
