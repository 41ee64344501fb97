#include "pathfs/name_columns.h"

#include "korvex/console.h"
#include "korvex/io.h"
#include "korvex/kpath.h"

#include "frame/handler.h"

namespace {

void dropMarker(std::string& name) {
    if (name.starts_with(KPathConstants::classMarker) ||
        name.starts_with(KPathConstants::packageMarker)) {
        name.erase(0, 1);
    }
}

}  // namespace

void printNameColumns(std::string_view heading, std::vector<std::string> names, NameForm form) {
    std::size_t longest = 0;
    for (std::string& name : names) {
        if (form == NameForm::Bare) dropMarker(name);
        longest = std::max(longest, name.size());  // An extension counts even if it is not shown.
        if (form == NameForm::Bare) name = kpChangeFileExtension(name, "");
    }
    std::ranges::sort(names);

    const std::size_t width = longest + 2;
    const auto room = static_cast<std::size_t>(std::max(ioGetNumWindowColumns() - 1, 0));
    utPuts(heading);
    ioColumnPrint(names, width, std::max<std::size_t>(room / width, 1));
    utPuts("\n");
}

kaArray* nameListToCell(std::vector<std::string> names) {
    std::ranges::for_each(names, dropMarker);
    return createCellOfStrings(names, Orientation::Column);
}
