/*
 * Exercises AutomationObject, a holder of one reference to an automation object, against a fake
 * speech service that logs each member it runs and counts the objects still alive. Tests create
 * the voice by class name, call members through the holder and compare the returned values with
 * the log. A failure comes back as 0, an empty text or an empty holder, so the log is what tells a
 * rejected call from one that ran. The service must be registered after automation is initialized
 * and before the first Create.
 */
#include <gtest/gtest.h>

#include "engine/automation_object.h"
#include "platform/automation/registry.h"
#include "tests/support/recording_voice.h"

namespace {

class AutomationObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::Initialize();
        service.voices = {"Alpha", "Beta"};
        service.Register();
    }
    // The holder is a fixture member and would still own its object here, so it is cleared before
    // the count is compared with 0 and before automation shuts down.
    void TearDown() override {
        holder.Clear();
        EXPECT_EQ(service.liveObjects, 0) << "a fetched object outlived its holder";
        automation::Uninitialize();
    }
    RecordingVoiceService service;
    AutomationObject holder;
};

TEST_F(AutomationObjectTest, CreateReplacesTheObjectOnlyOnSuccess) {
    EXPECT_EQ(holder.Create("sapi.spvoice"), 1);
    EXPECT_EQ(holder.Create("No.Such.Class"), 0);
    EXPECT_FALSE(holder.IsEmpty()) << "the old object stays";
    EXPECT_EQ(holder.WriteProperty("Rate", 3), 1);
    EXPECT_EQ(holder.Create("SAPI.SpVoice"), 1);
    EXPECT_EQ(holder.WriteProperty("Rate", 4), 1);
    // The number after # counts creations, so Rate=3 landing on #1 shows that the failed Create
    // left the first voice in use. The service's creation lines begin with "new" and are not among
    // those returned.
    EXPECT_EQ(service.Calls("SpVoice"), (std::vector<std::string>{"SpVoice#1.Rate=3", "SpVoice#2.Rate=4"}));
    EXPECT_EQ(service.liveObjects, 1) << "the replaced object was released";
}

TEST_F(AutomationObjectTest, AnEmptyHolderFailsEveryCallWithZeroValues) {
    EXPECT_EQ(holder.ReadNumber("Count"), 0.0);
    EXPECT_TRUE(holder.ReadObject("Status")->IsEmpty());
    EXPECT_EQ(holder.CallText("GetDescription"), "");
    EXPECT_EQ(holder.CallBool("Pause"), 0);
    EXPECT_TRUE(holder.CallObject("GetVoices")->IsEmpty());
    EXPECT_EQ(holder.WriteProperty("Rate", 1), 0);
    EXPECT_TRUE(service.log.empty());
}

TEST_F(AutomationObjectTest, CallsOfAnUnknownMemberOrWithTooManyArgumentsFail) {
    holder.Create("SAPI.SpVoice");
    EXPECT_EQ(holder.CallBool("Shout"), 0);
    EXPECT_EQ(holder.CallBool("Pause", {1}), 0);
    const auto voices = holder.CallObject("GetVoices");
    EXPECT_TRUE(voices->ReadObject("Item", {0, 1})->IsEmpty());
    EXPECT_EQ(holder.WriteProperty("GetVoices", 1), 0) << "a method cannot be written";
    // Only GetVoices is logged: the unknown name, the surplus argument and the write to a method
    // were all refused before any member ran.
    EXPECT_EQ(service.Calls("SpVoice#1."), (std::vector<std::string>{"SpVoice#1.GetVoices"}));
}

TEST_F(AutomationObjectTest, ResultsAreConvertedToTheKindAskedFor) {
    holder.Create("SAPI.SpVoice");
    const auto voices = holder.CallObject("GetVoices");
    EXPECT_EQ(voices->ReadNumber("Count"), 2.0);
    EXPECT_EQ(voices->CallText("Count"), "2") << "a number read as text";
    EXPECT_EQ(voices->CallBool("Count"), 1) << "any nonzero number is 1";
    const auto token = voices->ReadObject("Item", {1});
    EXPECT_EQ(token->CallText("GetDescription"), "Beta");
    EXPECT_EQ(token->ReadNumber("GetDescription"), 0.0) << "a text that is no number";
    EXPECT_TRUE(voices->CallObject("Count")->IsEmpty()) << "a number is no object";
}

TEST_F(AutomationObjectTest, ObjectsArePassedByReferenceWhereTheMemberDeclaresAPointer) {
    holder.Create("SAPI.SpVoice");
    const auto token = holder.CallObject("GetVoices")->ReadObject("Item", {0});
    EXPECT_EQ(holder.WriteProperty("Voice", *token), 1);
    EXPECT_EQ(service.Calls("SpVoice#1.Voice"), (std::vector<std::string>{"SpVoice#1.Voice=Token(Alpha) byref"}));
    EXPECT_EQ(holder.WriteProperty("Voice", 5), 0) << "a number where an object is declared";
}

TEST_F(AutomationObjectTest, CopyHoldsTheSameObjectWithAReferenceOfItsOwn) {
    holder.Create("SAPI.SpVoice");
    AutomationObject second;
    second.Copy(holder);
    holder.Clear();
    EXPECT_EQ(service.liveObjects, 1);
    // A failed call gives 0 as well, so the log line below is the proof that Pause ran on the
    // shared object.
    EXPECT_EQ(second.CallBool("Pause"), 0) << "a method without a result gives 0";
    EXPECT_EQ(service.Calls("SpVoice#1."), (std::vector<std::string>{"SpVoice#1.Pause"}));
    second.Clear();
    EXPECT_EQ(service.liveObjects, 0);
}

TEST_F(AutomationObjectTest, AFailingMemberGivesZeroValues) {
    holder.Create("SAPI.SpVoice");
    // Set after Create, so the holder has a live object and the zero values come from the failing
    // members, not from emptiness.
    service.everyCallFails = true;
    EXPECT_TRUE(holder.CallObject("GetVoices")->IsEmpty());
    EXPECT_EQ(holder.WriteProperty("Rate", 1), 0);
    EXPECT_TRUE(holder.ReadObject("Status")->IsEmpty());
}

}  // namespace
