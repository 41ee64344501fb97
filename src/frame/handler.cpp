#include "frame/handler.h"

std::string stringArgument(const kaArray* argument) {
    if (auto text = kaArray2String(argument)) return std::move(*text);
    kaErrMsg(HostMessage::StringExpected);
}

ArrayPtr callHandler(GatewayHandler handler, Arguments arguments) {
    kaArray* result = nullptr;
    handler(1, &result, static_cast<int>(arguments.size()), arguments.data());
    return ArrayPtr(result);
}

kaArray* createStruct(std::initializer_list<std::pair<std::string_view, kaArray*>> fields) {
    kaArray* record = kaCreateStructMatrix(1, 1, {});
    for (const auto& [name, value] : fields) kaSetField(record, 0, name, value);
    return record;
}

kaArray* createCellOfStrings(std::span<const std::string> texts, Orientation orientation) {
    kaArray* cell = orientation == Orientation::Row ? kaCreateCellMatrix(1, texts.size())
                                                    : kaCreateCellMatrix(texts.size(), 1);
    for (std::size_t i = 0; i < texts.size(); ++i) kaSetCell(cell, i, kaCreateString(texts[i]));
    return cell;
}
