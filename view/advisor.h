// The per-frame notices and hints of the local player, and the view's share of the battle
// rules: planet attack notices repeated every 25 s, the advisor's storage and staffing hints,
// the view mark jumps, the building selection sounds, zoom steps, and what the simulation's
// outbox events of battles, alliances, shared sight and squads mean for the local peer.
#pragma once
#include <cstdint>

struct OutEvent;

// View state, saved through the view's save blocks.
extern double  gPlanetNoticeTimes[32];   // -1.0 = no notice
extern double  gAdvisorTime;
extern int32_t gAdvisorPhase;

void TimersReset();
void AdvisorSaveBlocksInstall();   // save blocks 17 and 18
void TimerSet(int planet, double time);
void TimerClear(int planet);
int  PlanetNoticeRepeat(double now);
void AdvisorTick(double now);
// Once per frame after the steps: the planet notice and the advisor.
void ViewRulesFrame(double now);

void ViewCentreOnMark();
void ViewCentreOnGroup(int group);
void BuildingSelectSound(int side, int building);
void ZoomStep(int mode);

// One outbox event of the kinds above, for the local side: 1 handled, 0 not one of them.
// endCode receives the end code the local peer opens the end screen with (0 none).
int  ViewRulesEvent(const OutEvent* e, int localSide, int* endCode);
// The drain's share: the event for the local side, the end screen opened for an end code.
int  DrainOrdersEvent(const OutEvent& e);
