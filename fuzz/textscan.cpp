// The input is a format, the values of the text options, a byte of switches, and then the data.
#include "target.h"

namespace korvex::fuzz {

void fuzzOne(std::string_view input) {
    std::vector<ArrayPtr> arguments;
    const auto addOption = [&](const char* name, ArrayPtr value) {
        arguments.push_back(textArray(name));
        arguments.push_back(std::move(value));
    };
    arguments.push_back(textArray(takeField(input)));
    // An empty field leaves its option out altogether, so the word "none" stands for passing an
    // empty text.
    for (const char* name : {"delimiter", "whitespace", "endofline", "expchars", "treatAsEmpty"}) {
        const std::string_view value = takeField(input);
        if (!value.empty()) addOption(name, textArray(value == "none" ? "" : value));
    }
    ArrayPtr comment(kaCreateCellMatrix(1, 2));
    for (std::size_t i = 0; i < 2; ++i)
        kaSetCell(comment.get(), i, kaCreateString(takeField(input)));
    addOption("commentstyle", std::move(comment));

    // One byte of switches and at least one of data are needed.
    if (input.size() < 2) return;
    int switches = input[0];
    // The lowest bit goes to the first name and each shift brings down the next. A byte of 5,
    // binary 00101, turns on CollectOutput and returnonerror and passes 0 for the rest.
    for (const char* name : {"CollectOutput", "MultipleDelimsAsOne", "returnonerror", "headerlines",
                             "headercolumns"}) {
        addOption(name, numberArray(switches & 1));
        switches >>= 1;
    }

    const ArrayPtr data = textArray(input.substr(1));
    // These are bare pointers, so `data` and `arguments` must outlive both calls.
    std::vector<const kaArray*> call{data};
    call.insert(call.end(), arguments.begin(), arguments.end());
    Builtin("textscan").call(2, call);

    writeBytes("data.txt", input.substr(1));
    Builtin("fclose")({textArray("all")});
    const ArrayPtr file = Builtin("fopen")({textArray("data.txt")});
    // Only the source changes, from the text to a file with the same bytes; the format and options
    // stay.
    call[0] = file;
    Builtin("textscan").call(2, call);
}

}  // namespace korvex::fuzz
