// What K cannot reach of the host's arrays.
#include <algorithm>
#include <bit>

#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Arrays = KTest;
using Vantrel::System::IUserException;

TEST_F(Arrays, CopiesShareDataUntilOneIsWritten) {
    const ArrayPtr original = valueOf("{1:100, struct('a', 1i * (1:9))}");
    const ArrayPtr copy(kaCreateSharedDataCopy(original));
    kaArray* numbers = kaGetWritableCell(copy.get(), 0);
    EXPECT_EQ(kaElements<double>(numbers).data(),
              kaElements<double>(kaGetCell(original, 0)).data());

    kaWritableElements<double>(numbers)[0] = -1;
    kaArray* record = kaGetWritableCell(copy.get(), 1);
    kaWritableElements<double>(kaGetWritableField(record, 0, 0), ComplexPart::Imaginary)[0] = 0;
    kaAddFieldToStruct(record, "b");
    EXPECT_TRUE(sameValue(original, valueOf("{1:100, struct('a', 1i * (1:9))}")));
    EXPECT_TRUE(sameValue(copy, valueOf("{[-1 2:100], struct('a', 1i * [0 2:9], 'b', [])}")));
}

TEST_F(Arrays, ResizingKeepsElementsAndAddsZeros) {
    const ArrayPtr numbers = valueOf("(1:3) * 1i");
    kaSetDimensions(numbers.get(), {1, 1});
    kaSetDimensions(numbers.get(), {1, 2, 4, 1});
    EXPECT_TRUE(sameValue(numbers, valueOf("reshape([1i 0 0 0 0 0 0 0], 1, 2, 4)")));

    const ArrayPtr records = valueOf("struct('a', {1, 2, 3})");
    kaSetField(records.get(), 1, "b", kaCreateString("x"));
    kaSetDimensions(records.get(), {2, 1});
    EXPECT_TRUE(sameValue(records, valueOf("struct('a', {1; 2}, 'b', {[]; 'x'})")));
}

TEST_F(Arrays, QueriesWithoutAnAnswerRaise) {
    EXPECT_THROW(kaGetScalar(valueOf("[]")), IUserException);
    EXPECT_THROW(kaGetScalar(valueOf("{1}")), IUserException);
    EXPECT_THROW(kaGetFunctionHandle(valueOf("1")), IUserException);
    EXPECT_THROW(kaElements<double>(valueOf("'a'")), IUserException);
    EXPECT_THROW(kaGetCell(valueOf("{1}"), 1), IUserException);
    EXPECT_THROW(kaCreateDoubleMatrix(std::size_t{1} << 32, std::size_t{1} << 32), IUserException);
    EXPECT_EQ(kaGetScalar(valueOf("sparse([0; 5])")), 0);
}

// The one-call forms answer as the general calls do.
TEST_F(Arrays, ShortcutsAgreeWithTheGeneralCalls) {
    for (const char* value :
         {"7", "NaN", "sparse(0)", "sparse(3)", "int8(7)", "[1 2]", "'a'", "{1}"}) {
        const ArrayPtr array = valueOf(value);
        const bool doubleScalar = kaIsDouble(array) && kaGetNumberOfElements(array) == 1;
        const double fallback = -2;
        const double expected = doubleScalar ? kaGetScalar(array) : fallback;
        EXPECT_TRUE(std::bit_cast<std::uint64_t>(kaGetDoubleScalarOr(array, fallback)) ==
                    std::bit_cast<std::uint64_t>(expected))
            << value;
    }
    const LiveBlocks blocks;
    for (const std::size_t length : {0, 1, 16, 256, 257, 5000}) {
        const auto [row, units] = kaCreateUninitCharRow(length);
        const ArrayPtr made(row);
        std::fill_n(units, length, u'k');
        const ArrayPtr general(kaCreateUninitNumericArray({1, length}, ClassId::Char));
        std::ranges::fill(kaWritableElements<char16_t>(general.get()), u'k');
        EXPECT_TRUE(kaGetM(made) == 1 && sameValue(made, general)) << length;
    }
    EXPECT_EQ(blocks.count(), 0);
}

TEST_F(Arrays, DeepNestingNeedsNoDeepStack) {
    const LiveBlocks blocks;
    {
        ArrayPtr nest(kaCreateDoubleScalar(1));
        for (int depth = 0; depth < 200000; ++depth) {
            ArrayPtr outer(kaCreateCellMatrix(1, 2));
            kaSetCell(outer.get(), 0, kaCreateSharedDataCopy(nest));
            kaSetCell(outer.get(), 1, nest.release());
            nest = std::move(outer);
        }
        EXPECT_EQ(kaGetNumberOfBytes(nest), std::numeric_limits<std::size_t>::max());
    }
    EXPECT_EQ(blocks.count(), 0);
}

TEST_F(Arrays, TextsFromAFactoryOutliveItAndEachOther) {
    const LiveBlocks blocks;
    std::vector<ArrayPtr> texts;
    {
        kaStringFactory factory;
        for (std::size_t i = 0; i < 50000; ++i) {
            texts.emplace_back(factory.create("é" + std::string(i % 40, 'x')));
        }
    }
    ArrayPtr survivor = std::move(texts[40039]);
    texts.clear();
    EXPECT_EQ(kaArrayToStdString(survivor), "é" + std::string(39, 'x'));
    survivor.reset();
    EXPECT_EQ(blocks.count(), 0);
}

// Each text is widened on its own, with a character beyond ASCII or a stray byte anywhere in it.
TEST_F(Arrays, TextColumnHoldsItsTextsInOrder) {
    const LiveBlocks blocks;
    std::vector<std::string> texts;
    std::vector<std::u16string> expected;
    for (std::size_t i = 0; i < 1200; ++i) {
        const std::size_t length = i == 1199 ? 700 : i % 41;
        const auto letter = static_cast<char>('a' + i % 26);
        std::string text(length, letter);
        std::u16string units(length, static_cast<char16_t>(letter));
        const std::size_t place = i % (length + 1);
        if (i % 3 == 1) {
            text.insert(place, "é");
            units.insert(place, u"é");
        } else if (i % 3 == 2) {
            text.insert(place, "\xFF");
            units.insert(place, 1, u'\xDCFF');
        }
        texts.push_back(text);
        expected.push_back(units);
    }

    ArrayPtr cell;
    {
        kaTextColumn column;
        for (const std::string& text : texts) column.append(text);
        column.append("dropped");
        column.dropLast();
        EXPECT_EQ(column.size(), texts.size());
        cell.reset(column.take());
        column.append("left behind");
    }
    ASSERT_EQ(kaGetM(cell), texts.size());
    ASSERT_EQ(kaGetN(cell), 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const kaArray* text = kaGetCell(cell, i);
        const ArrayPtr single(kaCreateString(texts[i]));
        EXPECT_EQ(kaGetChars(text), expected[i]) << i;
        EXPECT_EQ(kaGetM(text), kaGetM(single)) << i;
        EXPECT_EQ(kaGetN(text), kaGetN(single)) << i;
    }
    cell.reset();
    EXPECT_EQ(blocks.count(), 0);

    kaTextColumn empty;
    const ArrayPtr none(empty.take());
    EXPECT_EQ(kaGetM(none), 0);
    EXPECT_EQ(kaGetN(none), 1);
}

// Short data shares its header's allocation, which stays until the last array that shares the data.
TEST_F(Arrays, DataBehindTheHeaderOutlivesItAndCanGrow) {
    const LiveBlocks blocks;
    {
        ArrayPtr text = textArray(std::string(40, 'x'));
        const ArrayPtr copy(kaCreateSharedDataCopy(text));
        text.reset();
        EXPECT_EQ(kaArrayToStdString(copy), std::string(40, 'x'));

        ArrayPtr shared(kaCreateSharedDataCopy(copy));
        kaWritableElements<char16_t>(shared.get())[0] = u'y';
        EXPECT_EQ(kaArrayToStdString(copy), std::string(40, 'x'));

        kaSetDimensions(shared.get(), {1, 5000});
        kaSetDimensions(shared.get(), {1, 3});
        EXPECT_EQ(kaArrayToStdString(shared), "yxx");
        kaSetDimensions(copy.get(), {1, 2});
        EXPECT_TRUE(sameValue(copy, valueOf("'xx'")));
    }
    EXPECT_EQ(blocks.count(), 0);
    expectCases({
        {"a = ones(1, 20); b = a; b(2) = 5; {a(1:3), b(1:3), numel(b)}", "{[1 1 1], [1 5 1], 20}"},
        {"a = ones(1, 20); a(600) = 2; {a(19:21), a(600)}", "{[1 1 0], 2}"},
    });
}

TEST_F(Arrays, TextIsCutBetweenCharacters) {
    const ArrayPtr text = textArray("a€😀");
    EXPECT_EQ(kaGetString(text, 4).text, "a");
    EXPECT_EQ(kaGetString(text, 8).text, "a€");
    EXPECT_FALSE(kaGetString(text, 8).fits);
    EXPECT_TRUE(kaGetString(text, 9).fits);
    EXPECT_EQ(kaArrayToStdString(textArray("caf\xE9 \xF0\x9F")), "caf\xE9 \xF0\x9F");
}

}  // namespace
}  // namespace korvex::test
