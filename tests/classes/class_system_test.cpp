// What K cannot reach of the class system: saved forms, interrupts and failing allocations.
#include <dlfcn.h>

#include <array>

#include <gmock/gmock.h>

#include "korvex/interpreter.h"
#include "korvex/oxs.h"

#include "support/k_test.h"
#include "ut/hooks.h"

namespace korvex::test {
namespace {

class ClassSystemTest : public KTest {
protected:
    /// The identifier of the error that restoring raises; empty when there is none.
    static std::string errorOfRestoring(const char* className, const kaArray* saved) {
        // Catches user errors only; another kind of exception passes through and fails the test.
        try {
            omRestoreObject(className, saved);
            return {};
        } catch (const Vantrel::System::IUserException& error) {
            return error.identifier();
        }
    }
};

// The keys come out sorted although they were given as 'b', 'a', and the values move with them.
// The doubled braces make each field hold a cell, where single ones would build a struct array.
TEST_F(ClassSystemTest, SavesAMapAsItsEntries) {
    EXPECT_TRUE(sameValue(omSaveObject(valueOf("containers.Map({'b', 'a'}, {2, 1})")),
                          valueOf("struct('serialization', struct('keys', {{'a', 'b'}}, "
                                  "'values', {{1, 2}}, 'uniformity', true))")));
}

// The saved form has keys, values and a uniformity flag but no value type, so restoring has to
// derive it. A Map that was not uniform gives 'any'. One that was uniform but has lost its last
// entry gives 'char', since no value is left to show that it held doubles.
TEST_F(ClassSystemTest, RestoresTheValueTypeOfAMap) {
    const std::pair<const char*, const char*> cases[] = {
        {"containers.Map(1, 2, 'UniformValues', false)", "'any'"},
        {"containers.Map()", "'any'"},
        {"remove(containers.Map(1, 2), 1)", "'char'"},
    };
    for (const auto& [map, valueType] : cases) {
        const ArrayPtr restored = omRestoreObject("containers.Map", omSaveObject(valueOf(map)));
        const ArrayPtr actual(kaGetPropertyShared(restored, "ValueType"));
        EXPECT_TRUE(sameValue(actual, valueOf(valueType))) << map;
    }
}

TEST_F(ClassSystemTest, AMalformedFormLeavesTheMapAsItWas) {
    constexpr char malformed[] = "KORVEX:Containers:Map:InvalidSerialization";
    // The forms fail for a missing field, an empty struct array, unequal counts, contents that are
    // not cells and an empty flag. The last one has a sound shape but a NaN key, and it comes
    // after a good key, so the failure arises partway through the entries.
    const std::pair<const char*, const char*> cases[] = {
        {"struct('k', {{1}}, 'v', {{1}})", malformed},
        {"struct('k', {}, 'v', {}, 'u', {})", malformed},
        {"struct('k', {{1, 2}}, 'v', {{1}}, 'u', true)", malformed},
        {"struct('k', 1, 'v', 1, 'u', true)", malformed},
        {"struct('k', {{1}}, 'v', {{1}}, 'u', logical([]))", malformed},
        {"struct('k', {{1, NaN}}, 'v', {{1, 2}}, 'u', true)", "KORVEX:Containers:TypeMismatch"},
    };
    // The variable m and the C++ pointer refer to the same Map, which lets the K code below
    // observe what the setter did.
    const ArrayPtr map = valueOf("m = containers.Map('old', 1); m");
    const oxs::COSObject& object = *omGetObject(map);
    // Takes the setter of the last property of the class, so the test depends on the order in
    // which the properties are declared.
    const auto setSerialization = object.getClass().properties().back().methods.set;
    for (const auto& entry : cases) {
        EXPECT_THAT([&] { setSerialization(object.data(), valueOf(entry.first)); },
                    testing::Throws<Vantrel::System::IException>(
                        testing::Property(&Vantrel::System::IException::identifier, entry.second)))
            << entry.first;
        // Checked after each form, so that a change cannot be blamed on the wrong one.
        expectCases({{"keys(m)", "{'old'}"}});
    }
}

TEST_F(ClassSystemTest, RefusesWhatNoObjectWasSavedAs) {
    // An unknown class gives a null result, whereas a bad form of a known class raises an error.
    EXPECT_EQ(omRestoreObject("containers.Other", valueOf("1")).get(), nullptr);
    EXPECT_EQ(errorOfRestoring("containers.Map", valueOf("1")), "KORVEX:class:badSavedObject");
    EXPECT_EQ(errorOfRestoring("containers.Map", valueOf("struct('serialization', 1)")),
              "KORVEX:class:wrongPropertyType");

    // The properties differ in the fields they need: a name is enough for Required, as the case
    // with 'a' and 'A' gets as far as the clash of names, while Optional with a name alone has too
    // few. The mnemonic is a std::string because two string literals could not be joined with +
    // below.
    const struct {
        const char* property;
        const char* value;
        std::string mnemonic;
    } cases[] = {
        {"Required", "struct('default', 1)", "TooFewFields"},
        {"Required", "struct('name', 'a', 'x', 1)", "BadFields"},
        {"Required", "struct('name', 'a', 'default', 1, 'x', 1, 'y', 1)", "BadFields"},
        {"Required", "struct('name', 'a', 'default', 1, 'validator', 1, 'x', 1)", "TooManyFields"},
        {"Required", "struct('name', {'a', 'A'})", "ParamAlreadyExists"},
        {"Optional", "struct('name', 'a')", "TooFewFields"},
        {"Optional", "struct('name', 'a', 'default', 1, 'x', 1)", "BadField"},
        {"ParamValue", "struct('name', 'a', 'default', 1, 'x', 1, 'y', 1)", "TooManyFields"},
        {"ParamValue", "struct('name', 1, 'default', 1)", "NameMustBeChar"},
        {"UsingDefaults", "cell(1)", "MustBeChar"},
    };
    for (const auto& [property, value, mnemonic] : cases) {
        // Starts from a sound saved form and replaces one property, so the error must come from
        // that property.
        const ArrayPtr saved = omSaveObject(valueOf("inputParser"));
        kaSetField(saved.get(), 0, property, valueOf(value).release());
        EXPECT_EQ(errorOfRestoring("inputParser", saved), "KORVEX:InputParser:" + mnemonic)
            << value;
    }
}

// Restoring accepts 5 as a validator, unlike the faults of structure in the test above; the error
// appears once parse applies it to an input.
TEST_F(ClassSystemTest, ARestoredValidatorIsCheckedWhenItIsUsed) {
    const ArrayPtr saved = omSaveObject(valueOf("inputParser"));
    kaSetField(saved.get(), 0, "Required",
               valueOf("struct('name', 'a', 'validator', 5)").release());
    inAssignInWS(inGetCurrentWS(), "p", omRestoreObject("inputParser", saved));
    expectCases({{"p.parse(1)", raises("KORVEX:InputParser:BadValidator")}});
}

TEST_F(ClassSystemTest, TheParserClassLastsFromInitializeToTerminate) {
    const auto path = programFolder() / "../lib/libvlbuiltins.so";
    // If the library is already loaded, dlopen returns a handle to that same copy, and the
    // matching dlclose merely drops one reference.
    const std::unique_ptr<void, int (*)(void*)> library(dlopen(path.c_str(), RTLD_NOW), dlclose);
    const auto call = [&](const char* name) {
        reinterpret_cast<void (*)()>(dlsym(library.get(), name))();
    };
    run("old = inputParser; old.FunctionName = 'f';");
    // After this the name inputParser is unknown, yet the object made before it must still answer.
    call("KLTerminate_libvlbuiltins");
    expectCases({
        {"inputParser", raises("KORVEX:undefinedName")},
        {"old.FunctionName", "'f'"},
    });
    // Registers the class again, which later tests in the same process need as well.
    call("KLInitialize_libvlbuiltins");
    expectCases({{"class(inputParser)", "'inputParser'"}});
}

TEST_F(ClassSystemTest, WorkOnManyEntriesCanBeInterrupted) {
    const ArrayPtr map = valueOf("m = containers.Map({1, 2}, {3, 4}); m");
    const ArrayPtr keys = valueOf("keys(m)");
    const struct {
        const char* function;
        std::array<const kaArray*, 2> inputs;
    } calls[] = {
        {"containers.Map", {keys, keys}}, {"values", {map, keys}}, {"vertcat", {map, map}}};

    const utInterruptMode mode(utInterruptMode::Enabled);
    // Copied because calls is const: inputs.data() of a const element would give pointers that are
    // themselves const.
    for (auto call : calls) {
        kaArray* output = nullptr;
        // Set again for each call, so that none depends on whether the call before it left the
        // request pending.
        utInterruptState::SetInterruptPending(true);
        EXPECT_THROW(inCallFcn(1, &output, 2, call.inputs.data(), call.function),
                     Vantrel::System::InterruptException)
            << call.function;
    }
    // A request left pending could interrupt whatever runs next.
    utInterruptState::SetInterruptPending(false);
}

TEST_F(ClassSystemTest, RunningOutOfMemoryLeavesAMapAsItWas) {
    for (const char* change :
         {"m('a rather long new key') = 'and a rather long value';",
          "m('a') = 'a rather long new value';", "remove(m, 'a');", "[m; m]; m('b') = '';"}) {
        // Lets the first allocation fail, then the second, and so on, until the change needs fewer
        // allocations than the number chosen and succeeds. In this way each allocation on the path
        // fails once.
        for (std::size_t failing = 1;; ++failing) {
            // Rebuilds the Map before the failure is armed, so that each round starts from the
            // same entry.
            run("m = containers.Map('a', 'old');");
            ut::failAllocation(failing);
            const bool succeeded = inEvalCmd(change);
            // Disarmed before the checks, which allocate memory too.
            ut::failAllocation(0);
            if (succeeded) break;
            EXPECT_EQ(kaGetLastErrIdAndMsgAndStack().identifier, "KORVEX:outOfMemory");
            expectCases({{"{keys(m), values(m)}", "{{'a'}, {'old'}}"}});
        }
    }
}

}  // namespace
}  // namespace korvex::test
