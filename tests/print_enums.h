// Failure messages name the game's enums by their text ("victory", not a
// byte dump): any enum of wb with a to_string prints through it.
#pragma once

#include <concepts>
#include <ostream>
#include <type_traits>

namespace wb {

template <class E>
  requires std::is_enum_v<E> && requires(E e) {
    { to_string(e) } -> std::convertible_to<const char*>;
  }
void PrintTo(const E& e, std::ostream* os) {
  *os << to_string(e);
}

}  // namespace wb
