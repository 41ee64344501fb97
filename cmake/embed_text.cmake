# Writes INPUT into OUTPUT, a C++ file that defines the string_view NAME in NAMESPACE.
# Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -DNAMESPACE=... -P embed_text.cmake
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Made from ${INPUT} when that changes.
#include <string_view>

namespace ${NAMESPACE} {
namespace {
constexpr char bytes[] = {${bytes}};
}  // namespace
extern const std::string_view ${NAME};
const std::string_view ${NAME}(bytes, sizeof bytes);
}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
