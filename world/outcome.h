// Battle outcome and planet rules: when a side has lost everything on the planet, who has won
// the planet, the star system or the network game; the enemy's attacks on won planets; the
// choice of a side's start unit and headquarters; and a few small world operations.
#pragma once
#include <cstdint>

extern int32_t gAlliedVictory;      // network option: mutual allies left over have won
extern uint8_t gHumanLoser[8];      // noted the same on every peer when a human side lost

void PlayerCheckDefeat(int32_t side, int32_t forced);
void EnemySideRetire();
int  PlayerPickHeadquarters(int32_t side, int32_t x, int32_t y);
int  EnemyHqGone();
int  PlanetAttackRoll(int32_t mode);
int  PlanetAttackStart(int32_t planet, double seconds);
int  PlanetAttackDue();
int  PlanetAttackLand();
void ObjectsRestamp(double time);
void PlayerUnitsPurgeStray(int32_t side);
int  PlayerPresentOnPlanet(int32_t side, int32_t planet);
int  MapCellsAdjacent(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int  SettingMarkersOn(int32_t ownerWord, int32_t slot);
// The campaign's human side: the planet and system rules act for it.
int  CampaignHumanSide();

// What a network defeat means to one peer, decided in its drain from the side records and
// the event: the end code (0 none, 4, 5, 6 or 8), the notice text (167 or 0), whether the
// game becomes type 2 and whether the peer announces that it leaves.
struct NetOutcome { int32_t endCode, text, notice, toSolo, leave; };
NetOutcome NetOutcomeFor(int32_t side, int32_t forced, int32_t humanLoser, int32_t localSide);
