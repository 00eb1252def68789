// The view's own helpers shared between its files.
#pragma once

// Issues the order that sets (52) or clears (53) group bit `bit` of a local-side unit.
void SelectionIssueFlag(int unitSlot, int bit, int set);
