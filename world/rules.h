// Small rules of the world that other parts call: path slots for units, the step conflict of
// walking ground units, the dock list re-link, alliances, and the actions behind several
// side-level orders.
#pragma once
#include <cstdint>

// The first slot 0..99 of the side not in use, assigned to the unit; -1 when all are used.
int PathSlotTake(int side, int unit);
// A ground unit on (x1, y1) wants to step into (x2, y2): 1 blocked, 0 free or worth waiting.
int UnitStepResolveBlock(int x1, int y1, int x2, int y2);

// Relation of side towards other (1 ally, 2 enemy); the computer player is told, and the
// chat recipients are rebuilt by the view from the event.
void AllianceSet(int side, int other, int state);
// 1 when the first unit type the building type produces forms squads.
int  BuildingTypeTrainsSquad(int buildingType);

// Side-level order actions.
void ProjectsCompleteAll(int side);
void ProjectsMakeAvailable(int side);
void BuildingsMakeAvailable(int side);
void DestroyOpponentForces(int side);
void UnitRestoreFull(int ownerWord, int slot);
void ObjectDamageHeavy(int ownerWord, int slot);
void ObjectDestroy(int ownerWord, int slot);
void RevealMap(int side);
