// A data file is outside input: damaged by accident, or made to do harm.

#include <gmock/gmock.h>

#include "support/k_test.h"
#include "workspace/forgery.h"

namespace korvex::test {
namespace {

using namespace forgery;

class BadFiles : public KTest {
protected:
    // Gives "none" if the load succeeds, so the same call serves for the good file that a test
    // tries first. Exceptions of other types pass through and fail the test.
    std::string loadErrorOf(std::string_view bytes) {
        writeFile("bad.wkd", bytes);
        try {
            run("s = load('bad.wkd');");
            return "none";
        } catch (const Vantrel::System::IUserException& error) {
            return error.identifier();
        }
    }
};

constexpr std::uint64_t cellClass = 1, structClass = 2, logicalClass = 3, charClass = 4,
                        doubleClass = 6, handleClass = 16, objectClass = 18;
constexpr std::uint64_t complexFlag = 1, sparseFlag = 2;
constexpr std::uint64_t valueTag = 1, repeatTag = 2, sharedTag = 3;

// The 2 is the number of dimensions, and the sizes follow it. Heads with another number of
// dimensions are written out with counts.
std::string shape(std::uint64_t id, std::uint64_t rows, std::uint64_t columns,
                  std::uint64_t flags = 0) {
    return counts({id, flags, 2, rows, columns});
}

// The 0 after the name stands for no flags; the test of identities writes identifiedFlag there.
std::string variable(std::string_view name, const std::string& shape, const std::string& contents) {
    return record(text(name) + counts({0}) + shape, contents);
}

// A text as it stands inside a container: tag, shape, then two bytes for each character. Only
// ASCII fits, since each byte becomes one UTF-16 unit.
std::string textMember(std::string_view ascii) {
    std::string member = counts({valueTag}) + shape(charClass, 1, ascii.size());
    for (const char c : ascii) member += raw(static_cast<char16_t>(c));
    return member;
}

// The number of fields and their names come first, then the values in the same order. The last
// one, the workspace, is a struct without fields.
std::string handleState(std::string_view function) {
    return counts({4}) + text("function") + text("file") + text("scope") + text("workspace") +
           textMember(function) + textMember("/dev/zero") + textMember("") + counts({valueTag}) +
           shape(structClass, 1, 1) + counts({0});
}

const std::string one = variable("a", shape(doubleClass, 1, 1), raw(1.0));

TEST_F(BadFiles, EveryCutAndEveryChangedByteIsAnError) {
    // Dense, sparse, cell, text, struct and handle data all occur, so the sweep below reaches the
    // bytes of each kind.
    run("a = zeros(9); b = {sparse([0 2]), 'text', struct('f', @(x) x)}; save f");
    const std::string good = readFile("f.wkd");
    const auto isLoadError = testing::AnyOf("KORVEX:load:notBinaryFile", "KORVEX:load:cantReadFile",
                                            "KORVEX:load:unableToReadWkdFile");
    // Without this check, a load that always failed would pass everything below.
    ASSERT_EQ(loadErrorOf(good), "none");
    for (std::size_t i = 0; i < good.size(); ++i) {
        EXPECT_THAT(loadErrorOf(good.substr(0, i)), isLoadError) << "cut at " << i;
        // Flips the lowest and then the highest bit. An exclusive or always alters the byte, so no
        // round tests the file unchanged.
        for (const char bit : {'\x01', '\x80'}) {
            std::string changed = good;
            changed[i] ^= bit;
            EXPECT_THAT(loadErrorOf(changed), isLoadError) << "changed at " << i;
        }
    }
}

TEST_F(BadFiles, ACutFileIsListedAsFarAsItGoesAndNeverAppendedTo) {
    run("a = 1; b = 2; save f");
    const std::string good = readFile("f.wkd");
    // The missing byte belongs to b, the last record, so a can still be listed.
    writeFile("f.wkd", good.substr(0, good.size() - 1));
    expectCases({
        {"who('-file', 'f')", warns("KORVEX:whos:UnableToRead", "{'a'}")},
        {"save f a -append", raises("KORVEX:save:unableToWriteToWkdFile")},
    });
}

TEST_F(BadFiles, RightChecksumsDoNotExcuseABadHead) {
    ASSERT_EQ(loadErrorOf(file(one)), "none");
    // The checksums are right, so only the check of the head can refuse these. In turn: two wrong
    // kinds for the file, a name with a semicolon, one of 64 characters, an unknown class, flags
    // that the class does not allow, two handles in one array, and a class name with a control
    // character. The last two claim 1 and 2^60 dimensions.
    const std::vector<std::string> files{
        file(one, 4),
        file(variable("x", shape(cellClass, 0, 0), ""), 1),
        file(variable("x;y", shape(doubleClass, 0, 0), "")),
        file(variable(std::string(64, 'x'), shape(doubleClass, 0, 0), "")),
        file(variable("x", shape(5, 0, 0), "")),
        file(variable("x", shape(charClass, 0, 0, complexFlag), "")),
        file(variable("x", shape(cellClass, 0, 0, sparseFlag), "")),
        file(variable("x", shape(handleClass, 2, 1), "")),
        file(variable("x", shape(objectClass, 1, 1) + text("\x1b[2J"), counts({0}))),
        file(variable("x", counts({doubleClass, 0, 1, 1}), raw(1.0))),
        file(variable("x", counts({doubleClass, 0, 1ull << 60, 1, 1}), raw(1.0))),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(loadErrorOf(files[i]), "KORVEX:load:unableToReadWkdFile") << i;
    }
}

TEST_F(BadFiles, RightChecksumsDoNotExcuseBadContents) {
    // A 3-by-1 matrix with two entries: the column bounds 0 and end, the row numbers counted from
    // 0, then the values. The good one is (2, 0, 2). Below, an end of 3 exceeds the two entries,
    // row 3 lies outside the matrix, and row 1 comes twice.
    const auto sparse = [](std::uint64_t end, std::uint64_t firstRow, std::uint64_t secondRow) {
        return variable("x", shape(doubleClass, 3, 1, sparseFlag),
                        counts({2}) + raw(0ull, end, firstRow, secondRow, 1.0, 2.0));
    };
    const auto handle = [](std::string_view function) {
        return variable("x", shape(handleClass, 1, 1), handleState(function));
    };
    ASSERT_EQ(loadErrorOf(file(handle("@() 1"))), "none");
    ASSERT_EQ(loadErrorOf(file(sparse(2, 0, 2))), "none");

    // As doubles this is 2^47 bytes, claimed by records that store only a few.
    constexpr std::uint64_t huge = 1ull << 44;
    std::string deep;
    // Each cell holds the next one, so a reader that recursed without a limit would run out of
    // stack.
    for (int i = 0; i < 100'000; ++i) deep += counts({valueTag}) + shape(cellClass, 1, 1);
    // The one built from block has a head that agrees with itself: 8 * huge bytes of contents fit
    // its shape, and the 24 stored bytes are a block header of 16 and one double. Only the
    // contents reveal the claim. Others hold too many values, a logical 2, or the field f twice.
    const std::vector<std::string> records{
        variable("x", shape(doubleClass, huge, 1), raw(1.0)),
        variable("x", shape(cellClass, huge, 1), counts({0})),
        variable("x", shape(structClass, huge, 1), counts({1}) + text("f") + counts({0})),
        variable("x", shape(doubleClass, 1, huge, sparseFlag), counts({0})),
        block(raw(24ull, 8 * huge) + text("x") + counts({0}) + shape(doubleClass, huge, 1)) +
            block(raw(1.0)),
        variable("x", shape(doubleClass, 1, 1), raw(1.0, 2.0)),
        variable("x", shape(logicalClass, 1, 1), counts({2})),
        variable("x", shape(structClass, 0, 0), counts({2}) + text("f") + text("f")),
        variable("x", shape(cellClass, 1, 1), counts({repeatTag, 0})),
        variable("x", shape(cellClass, 1, 1), deep + counts({0})),
        sparse(3, 0, 2),
        sparse(2, 0, 3),
        sparse(2, 1, 1),
        variable("x", shape(handleClass, 1, 1), counts({0})),
        handle("@() 1; ran = 1"),
        handle("error('ran')"),
    };
    // The last two handles hold more than an anonymous function or none at all. If their text were
    // run, error('ran') would not come back with this identifier.
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(loadErrorOf(file(records[i])), "KORVEX:load:cantReadFile") << i;
    }
}

// Another variable of the save may have brought the object already, with this identity.
TEST_F(BadFiles, AnIdentityStandsForOneObjectOfOneClass) {
    constexpr std::uint64_t identifiedFlag = 4, save = 32;
    const auto identified = [&](const std::string& shape, const std::string& state) {
        return record(text("x") + counts({identifiedFlag}) + shape, counts({save, 0}) + state);
    };
    // The member names the same save and number as x, so it claims to be the same object.
    const auto holder = [&](const std::string& member) {
        return variable("y", shape(cellClass, 1, 1), counts({sharedTag, save, 0}) + member);
    };
    const std::string x = identified(shape(handleClass, 1, 1), handleState("@() 1"));

    writeFile("f.wkd", file(x + holder(shape(handleClass, 1, 1) + handleState("@() 2"))));
    // The result is 1 and not 2: x was read first, and the state that y brings for the same
    // identity is not used.
    expectCases({{"load f; h = y{1}; h()", "1"}});
    // The same identity with another class is refused, and so is an identity on a double.
    const auto unknown = shape(objectClass, 1, 1) + text("gone.Thing") + counts({0});
    EXPECT_EQ(loadErrorOf(file(x + holder(unknown))), "KORVEX:load:cantReadFile");
    EXPECT_EQ(loadErrorOf(file(identified(shape(doubleClass, 1, 1), raw(1.0)))),
              "KORVEX:load:unableToReadWkdFile");
}

TEST_F(BadFiles, SkipsAVariableThatNoArrayCanHold) {
    // 2^80 elements come out as 0 in 64-bit arithmetic, which would agree with the empty contents.
    // The good record after it shows that reading goes on.
    writeFile("f.wkd", file(variable("big", shape(doubleClass, 1ull << 40, 1ull << 40), "") + one));
    expectCases({
        {"load('f')", warns("KORVEX:load:save:VariableTooBigForArch", "struct('a', 1)")},
        {"who('-file', 'f')", warns("KORVEX:whos:VariableTooBigForArch", "{'a'}")},
    });
}

TEST_F(BadFiles, AnObjectOfAnUnknownClassLoadsAsItsProperties) {
    const std::string object = shape(objectClass, 1, 1) + text("gone.Thing");
    const std::string state = counts({1}) + text("Label") + textMember("hi");
    writeFile("f.wkd",
              file(variable("x", object, state) +
                   variable("y", shape(cellClass, 1, 1), counts({valueTag}) + object + state)));
    const std::string warning = "KORVEX:load:cannotInstantiateLoadedVariable";
    // The second case compares with the x that the first one loaded, so they must stay in this
    // order. whos still names the stored class.
    expectCases({
        {"load f x; x", warns(warning, "struct('Label', 'hi')")},
        {"load f y; y", warns(warning, "{x}")},
        {"w = whos('-file', 'f', 'x'); w.class", "'gone.Thing'"},
    });
}

}  // namespace
}  // namespace korvex::test
