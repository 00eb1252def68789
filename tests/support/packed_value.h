#pragma once

// The game's stored records are packed, so their fields may sit at any address. The assertion
// macros take their operands by const reference, which must not be bound to such a field: an
// operand handed through Val() is a copy made by value, compared as the same type.
template <class T>
constexpr T Val(T v) { return v; }
