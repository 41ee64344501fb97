// How the inner layers give up. The public calls turn each of these into a result.
#pragma once

#include <exception>

namespace korvex::wkd {

/// The file cannot be read, or breaks a rule of the format.
struct Damaged : std::exception {};

/// The format has no room for a value.
struct Refused : std::exception {};

struct WriteFailed : std::exception {};

/// States a rule of the format.
inline void require(bool holds) {
    if (!holds) throw Damaged();
}

}  // namespace korvex::wkd
