// Invariant walk over the object tables, bounded everywhere: every cell occupant, unit chain,
// path slot, squad chain, dock listing and target link names a live record, the slot headers
// match the records and each unit category's `used` equals the recount of the side's units.
// Used after every step of the battle tests and by the combat fuzzer.
#pragma once
#include <string>

// Empty string when the tables hold together, else the first fault found.
std::string WorldCheck();
