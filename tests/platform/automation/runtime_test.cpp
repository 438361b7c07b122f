/*
 * Checks the automation runtime from a caller's side: names resolved to member ids, arguments
 * checked and converted against a declared table, objects created by programmatic identifier and
 * destroyed with their last reference. Tests call members through Call, which looks the name up in
 * the object's type table and passes the id to the runtime's Invoke; a call that fits the table
 * ends in Gadget::Invoke. Gadget keeps what reached it, so a test can look at the converted
 * values. The fixture brackets each of its tests with Initialize and Uninitialize, and the shared
 * count liveGadgets must be back at zero afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/registry.h"

using namespace automation;

namespace {

// Counts Gadget and Stubborn objects together. It lives as long as the process, so an object
// leaked in one test would also upset the exact counts of later ones.
int liveGadgets = 0;

// A small class with one member of every invocation kind.
class Gadget final : public Object {
public:
    // Value and Partner each have two rows in the type table under one id; Invoke tells reading
    // from writing by the kind.
    enum : MemberId { kAdd = 1, kValue, kPartner, kSwap, kFail };

    Gadget() { ++liveGadgets; }
    ~Gadget() override { --liveGadgets; }

    const TypeInfo& Type() const override {
        // Built on the first call and shared by all Gadgets. A row gives name, id, kind,
        // parameters and result type; the true beside an Object parameter demands that it arrive
        // by reference.
        static const TypeInfo type({
            {u"Add", kAdd, InvokeKind::Method, {{VarType::Int32}, {VarType::Int32}}, VarType::Int32},
            {u"Value", kValue, InvokeKind::PropertyGet, {}, VarType::Double},
            {u"Value", kValue, InvokeKind::PropertyPut, {{VarType::Double}}, VarType::Empty},
            {u"Partner", kPartner, InvokeKind::PropertyGet, {}, VarType::Object},
            {u"Partner", kPartner, InvokeKind::PropertyPutRef, {{VarType::Object, true}}, VarType::Empty},
            {u"Swap", kSwap, InvokeKind::Method, {{VarType::Object, true}}, VarType::Empty},
            {u"Fail", kFail, InvokeKind::Method, {}, VarType::Empty},
        });
        return type;
    }

    Status Invoke(MemberId id, InvokeKind kind, DispatchParameters& parameters, Variant* result) override {
        // No test depends on the order of the arguments: Add is a sum, and the other members take
        // one at most.
        auto& args = parameters.reversedArguments;
        lastKind = kind;
        switch (id) {
        case kAdd: {
            std::int32_t sum = 0;
            // The factor makes the number of arguments visible in the result: 2 and 40 give 42,
            // while a lone 5 gives 500.
            for (const Variant& arg : args) sum += arg.AsInt32();
            *result = Variant::Int32(sum * (args.size() == 2 ? 1 : 100));
            return Status::Ok;
        }
        case kValue:
            if (kind == InvokeKind::PropertyPut)
                value = args[0].AsDouble();
            else
                *result = Variant::Double(value);
            return Status::Ok;
        case kPartner:
            if (kind == InvokeKind::PropertyPutRef)
                partner = args[0].AsObject();
            else
                *result = Variant::Object(partner);
            return Status::Ok;
        case kSwap: {
            // Writes through the reference: the caller's variant now holds this object.
            Ref<Object> given = args[0].AsObject();
            // This must come after given is taken: the write replaces the object in the caller's
            // variant, and reading args[0] afterwards would make this gadget its own partner.
            args[0].Value() = Variant::Object(Ref<Object>::Share(this));
            partner = given;
            return Status::Ok;
        }
        // Fail has no case of its own and ends here: a member that is declared, and so is reached,
        // but does not succeed.
        default: return Status::MemberFailed;
        }
    }

    double value = 0;
    // An owning reference: it keeps the partner alive until it is reset or this gadget is
    // destroyed. Gadgets that held each other would never be freed and would fail the count in
    // TearDown.
    Ref<Object> partner;
    InvokeKind lastKind = InvokeKind::Method;
};

// Looks the name up, then invokes by id. A failed lookup returns at once, so UnknownName can come
// from either step. The Invoke called here is the runtime's free function, not the object's
// method, which is what puts the checks of kind, count and type in between. Tests pass a null
// result only for calls that yield no value, since Gadget writes its results straight through the
// pointer.
Status Call(Object& object, const char16_t* name, InvokeKind kind, std::vector<Variant> reversed, Variant* result) {
    MemberId id = 0;
    if (Status s = object.Type().IdOfName(name, &id); !Succeeded(s)) return s;
    DispatchParameters parameters{reversed};
    return Invoke(object, id, kind, parameters, result);
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, which would otherwise run without
        // the class it needs.
        ASSERT_EQ(Initialize(), Status::Ok);
        RegisterClass(u"Test.Gadget", [](Ref<Object>* created) {
            *created = MakeRef<Gadget>();
            return Status::Ok;
        });
    }
    void TearDown() override {
        // The test's local references are gone by now, so a gadget still counted after the
        // shutdown is held by a reference nobody released.
        Uninitialize();
        EXPECT_EQ(liveGadgets, 0) << "an object outlived its last reference";
    }
    // Asks for the class in another letter case than it was registered in, so each use also checks
    // that lookup ignores case. The cast relies on the factory from SetUp making Gadgets; the
    // returned reference is a share of its own, because object gives up its hold on return.
    Ref<Gadget> NewGadget() {
        Ref<Object> object;
        EXPECT_EQ(CreateObject(u"test.GADGET", &object), Status::Ok);
        return Ref<Gadget>::Share(static_cast<Gadget*>(object.get()));
    }
};

TEST_F(RuntimeTest, MembersAreFoundByNameWithoutRegardToCase) {
    Ref<Gadget> gadget = NewGadget();
    MemberId id = 0;
    EXPECT_EQ(gadget->Type().IdOfName(u"vAlUe", &id), Status::Ok);
    EXPECT_EQ(id, Gadget::kValue);
    // Whole names are compared: neither a prefix of a member's name nor an empty name may match.
    EXPECT_EQ(gadget->Type().IdOfName(u"Valu", &id), Status::UnknownName);
    EXPECT_EQ(gadget->Type().IdOfName(u"", &id), Status::UnknownName);
}

TEST_F(RuntimeTest, EachInvocationKindReachesItsEntry) {
    Ref<Gadget> gadget = NewGadget();
    Variant result;
    EXPECT_EQ(Call(*gadget, u"Value", InvokeKind::PropertyPut, {Variant::Int32(7)}, nullptr), Status::Ok);
    EXPECT_EQ(gadget->lastKind, InvokeKind::PropertyPut);
    EXPECT_DOUBLE_EQ(gadget->value, 7.0) << "the integer argument is converted to the declared double";
    EXPECT_EQ(Call(*gadget, u"Value", InvokeKind::PropertyGet, {}, &result), Status::Ok);
    EXPECT_DOUBLE_EQ(result.AsDouble(), 7.0);

    Ref<Gadget> other = NewGadget();
    Variant slot = Variant::Object(other);
    EXPECT_EQ(Call(*gadget, u"Partner", InvokeKind::PropertyPutRef, {Variant::Reference(&slot)}, nullptr), Status::Ok);
    EXPECT_EQ(gadget->partner.get(), other.get());

    EXPECT_EQ(Call(*gadget, u"Add", InvokeKind::Method, {Variant::Int32(2), Variant::Int32(40)}, &result), Status::Ok);
    EXPECT_EQ(result.AsInt32(), 42);
    gadget->partner.reset();
}

TEST_F(RuntimeTest, AKindTheMemberDoesNotDeclareIsAnUnknownName) {
    Ref<Gadget> gadget = NewGadget();
    Variant result;
    // Both names exist, so the refusal comes from the invoke step: Add has no PropertyGet row and
    // Value no PropertyPutRef row.
    EXPECT_EQ(Call(*gadget, u"Add", InvokeKind::PropertyGet, {}, &result), Status::UnknownName);
    EXPECT_EQ(Call(*gadget, u"Value", InvokeKind::PropertyPutRef, {Variant::Int32(1)}, nullptr), Status::UnknownName);
}

TEST_F(RuntimeTest, ArgumentCountsAreCheckedAgainstTheDeclaration) {
    Ref<Gadget> gadget = NewGadget();
    Variant result;
    EXPECT_EQ(Call(*gadget, u"Add", InvokeKind::Method, {Variant::Int32(5)}, &result), Status::Ok)
        << "omitted trailing arguments are allowed";
    // 5 * 100 shows that the member saw one argument. Had the runtime filled the gap with a zero,
    // the result would be 5.
    EXPECT_EQ(result.AsInt32(), 500);
    EXPECT_EQ(
        Call(*gadget, u"Add", InvokeKind::Method, {Variant::Int32(1), Variant::Int32(2), Variant::Int32(3)}, &result),
        Status::BadArgumentCount);
    // Fail declares no parameters. Getting BadArgumentCount and not MemberFailed shows that the
    // count is checked before the member runs.
    EXPECT_EQ(Call(*gadget, u"Fail", InvokeKind::Method, {Variant::Int32(1)}, &result), Status::BadArgumentCount);
}

TEST_F(RuntimeTest, ArgumentsThatCannotTakeTheDeclaredTypeAreATypeMismatch) {
    Ref<Gadget> gadget = NewGadget();
    Variant result;
    EXPECT_EQ(Call(*gadget, u"Add", InvokeKind::Method, {Variant::String(u"two"), Variant::Int32(1)}, &result),
              Status::TypeMismatch);
    EXPECT_EQ(Call(*gadget, u"Add", InvokeKind::Method, {Variant::String(u" 2 "), Variant::Bool(true)}, &result),
              Status::Ok);
    EXPECT_EQ(result.AsInt32(), 1) << "true counts as -1, the text \" 2 \" as 2";
}

TEST_F(RuntimeTest, ObjectParametersDeclaredAsPointersMustArriveByReference) {
    Ref<Gadget> gadget = NewGadget();
    Ref<Gadget> other = NewGadget();
    // An object of the right kind is still refused when passed by value, as Swap would have no
    // caller's variant to write to.
    EXPECT_EQ(Call(*gadget, u"Swap", InvokeKind::Method, {Variant::Object(other)}, nullptr), Status::TypeMismatch);
    Variant slot = Variant::Int32(3);
    EXPECT_EQ(Call(*gadget, u"Swap", InvokeKind::Method, {Variant::Reference(&slot)}, nullptr), Status::TypeMismatch)
        << "a reference to a number is no object";

    slot = Variant::Object(other);
    EXPECT_EQ(Call(*gadget, u"Swap", InvokeKind::Method, {Variant::Reference(&slot)}, nullptr), Status::Ok);
    EXPECT_EQ(slot.AsObject().get(), gadget.get()) << "the callee wrote through the caller's reference";
    EXPECT_EQ(gadget->partner.get(), other.get());
    gadget->partner.reset();
}

TEST_F(RuntimeTest, AFailingMemberReportsItsFailure) {
    Ref<Gadget> gadget = NewGadget();
    EXPECT_EQ(Call(*gadget, u"Fail", InvokeKind::Method, {}, nullptr), Status::MemberFailed);
}

TEST_F(RuntimeTest, ReleasingTheLastReferenceDestroysTheObject) {
    Ref<Gadget> first = NewGadget();
    ASSERT_EQ(liveGadgets, 1);
    Ref<Gadget> second = first;
    first.reset();
    EXPECT_EQ(liveGadgets, 1) << "one reference is still held";
    second.reset();
    EXPECT_EQ(liveGadgets, 0);
}

TEST_F(RuntimeTest, ClassesAreFoundByProgrammaticIdentifier) {
    Ref<Object> object;
    EXPECT_EQ(CreateObject(u"Test.Nothing", &object), Status::ClassNotRegistered);
    EXPECT_FALSE(object);
    // A third spelling must remove the class that SetUp registered as Test.Gadget.
    UnregisterClass(u"TEST.gadget");
    EXPECT_EQ(CreateObject(u"Test.Gadget", &object), Status::ClassNotRegistered);
}

// A class whose objects cannot be put into their running state.
class Stubborn final : public Object {
public:
    Stubborn() { ++liveGadgets; }
    ~Stubborn() override { --liveGadgets; }
    const TypeInfo& Type() const override {
        static const TypeInfo type({});
        return type;
    }
    Status Invoke(MemberId, InvokeKind, DispatchParameters&, Variant*) override { return Status::UnknownName; }
    // Fails only after the factory has made the object, so the runtime has to let go of an object
    // it already holds.
    Status Run() override { return Status::CreationFailed; }
};

TEST_F(RuntimeTest, AFailedCreationLeavesNoObjectBehind) {
    RegisterClass(u"Test.Stubborn", [](Ref<Object>* created) {
        *created = MakeRef<Stubborn>();
        return Status::Ok;
    });
    RegisterClass(u"Test.Broken", [](Ref<Object>*) { return Status::CreationFailed; });
    RegisterClass(u"Test.Empty", [](Ref<Object>*) { return Status::Ok; });
    // Three ways to fail end in the same status: the object refuses to run, the factory reports a
    // failure, or the factory reports Ok but hands over nothing.
    for (const char16_t* name : {u"Test.Stubborn", u"Test.Broken", u"Test.Empty"}) {
        Ref<Object> object;
        EXPECT_EQ(CreateObject(name, &object), Status::CreationFailed);
        EXPECT_FALSE(object);
        EXPECT_EQ(liveGadgets, 0);
    }
}

// Stands outside the fixture because it must begin with the runtime down; earlier tests have to
// balance their Initialize calls for that.
TEST(RuntimeLifeTest, NothingIsCreatedWhileTheRuntimeIsDown) {
    Ref<Object> object;
    EXPECT_FALSE(IsInitialized());
    EXPECT_EQ(RegisterClass(u"Test.Gadget", [](Ref<Object>*) { return Status::Ok; }), Status::NotInitialized);
    EXPECT_EQ(CreateObject(u"Test.Gadget", &object), Status::NotInitialized);

    // Two initialisations need two shutdowns: after the first Uninitialize the class can still be
    // created, after the second the runtime is down.
    Initialize();
    Initialize();
    RegisterClass(u"Test.Gadget", [](Ref<Object>* created) {
        *created = MakeRef<Gadget>();
        return Status::Ok;
    });
    Uninitialize();
    EXPECT_EQ(CreateObject(u"Test.Gadget", &object), Status::Ok) << "initialisations nest";
    // Released before the last shutdown, so no object is alive when the runtime goes down.
    object.reset();
    Uninitialize();
    EXPECT_FALSE(IsInitialized());
    Initialize();
    EXPECT_EQ(CreateObject(u"Test.Gadget", &object), Status::ClassNotRegistered) << "classes go with the runtime";
    Uninitialize();
}

}  // namespace
