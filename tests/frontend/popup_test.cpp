// The pop-ups over the battle: what the battle end pop-up offers for each outcome, and the
// building actions box following its building's activity.
#include "frontend/popup.h"
#include "frontend/results.h"
#include "frontend/strat_screen.h"
#include "defs/planets.h"
#include "engine/display.h"
#include "objects/research.h"
#include "view/panel.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/texts.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/text.h"
#include "objects/transits.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include <string>
#include <gtest/gtest.h>

static std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; s++) out += *s < 128 ? char(*s) : '?';
    return out;
}

TEST(BattleEndPopup, OfferByGameTypeEndTypeAndRace) {
    enum { WONH = 3, LOSH = 4, WONA = 5, LOSA = 6 };
    struct Case { int gameType, t, race, message, picture; MenuStepFn cont; int whole, second; };
    const Case kCases[] = {
        {GAME_CAMPAIGN, 0, 1, 727, LOSH, ResultsToMainMenu, 0, 0},
        {GAME_CAMPAIGN, 1, 1, 726, WONH, ResultsContinue,   0, 0},
        {GAME_CAMPAIGN, 3, 2, 728, WONA, ResultsNextBattle, 1, 0},   // the whole system, the next battle
        {GAME_CAMPAIGN, 4, 2, 731, LOSA, ResultsToMainMenu, 1, 0},
        {GAME_CAMPAIGN, 5, 1, 730, WONH, ResultsToMainMenu, 1, 0},
        {GAME_CAMPAIGN, 7, 1, -1,  -1,   nullptr,           -1, 0},  // not a campaign end: left as it was
        {GAME_NET,      0, 2, 727, LOSA, ResultsToMainMenu, 0, 0},
        {GAME_NET,      4, 1, 727, LOSH, ResultsToMainMenu, 0, 0},
        {GAME_NET,      1, 1, 726, WONH, ResultsToMainMenu, 0, 1},
        {GAME_NET,      5, 1, 726, WONH, ResultsToMainMenu, 0, 0},
        {GAME_NET,      6, 1, 732, WONH, ResultsToMainMenu, 0, 1},
        {GAME_NET,      7, 2, 781, WONA, ResultsToMainMenu, 0, 1},   // the connection failed
        {GAME_NET,      8, 1, 732, WONH, ResultsToMainMenu, 0, 1},
    };
    for (const Case& c : kCases) {
        BattleEndChoice got;
        BattleEndChoose(c.gameType, c.t, c.race, &got);
        SCOPED_TRACE(testing::Message() << "game type " << c.gameType << " end " << c.t << " race " << c.race);
        EXPECT_EQ(got.message, c.message);
        EXPECT_EQ(got.picture, c.picture);
        EXPECT_EQ(got.cont, c.cont);
        EXPECT_EQ(got.whole, c.whole);
        EXPECT_EQ(got.second, c.second);
    }
}

class PopupSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SessionRunnerInit(), 0);
        SessionRunConfig cfg;
        ASSERT_EQ(SessionRunnerStart(cfg), 0);
        gTutorialStep = 0;
    }
    void TearDown() override {
        gTutorialStep = 0;
        gActionBuilding = 0;
        gMenuPopup = nullptr;
        gMenuScreenHook = nullptr;
        gGameState = GS_GAME;
    }
    // A finished building of the local side on cleared ground.
    int Place(const char* name, int x, int y) {
        int type = DefsFindBuilding(name);
        EXPECT_GT(type, 0) << name;
        for (int dx = -1; dx <= 5; dx++)
            for (int dy = -1; dy <= 5; dy++) {
                gPassability[MapIndex(x + dx, y + dy)] = 1;
                MapCellAt(x + dx, y + dy) = MapCell{};
            }
        int slot = PlaceBuilding(x, y, type, 0, 0, CREATE_LIMIT_SETUP);
        EXPECT_GT(slot, 0) << name;
        if (slot > 0) {
            gBuildings[0][slot].flags = 3;
            gBuildings[0][slot].hitPoints = gBuildingTypes[type].maxHitPoints;
        }
        return slot;
    }
};

TEST_F(PopupSession, TheTutorialOnlyStopsTheGame) {
    gTutorialStep = 1;
    gGameState = GS_GAME;
    gMenuScreenHook = nullptr;
    MenuScreen* head = gMenuHead;
    EXPECT_EQ(BattleEndPopupOpen(1), 1);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gBattleEndTitle.text, GameText(725));
    EXPECT_EQ(gMenuScreenHook, nullptr);   // no pop-up installed
    EXPECT_EQ(gMenuHead, head);
    // Nor does the building actions box open.
    gGameState = GS_GAME;
    int slot = Place("B_H_FACTORY", 40, 40);
    EXPECT_EQ(BuildingActionsOpen(slot), 0);
    EXPECT_EQ(gActionBuilding, 0);
}

TEST_F(PopupSession, ActionsBoxFollowsTheActivity) {
    int factory = Place("B_H_FACTORY", 40, 40);
    int housing = Place("B_H_HOUSING", 50, 40);
    int base = Place("B_H_BASE", 60, 40);
    ASSERT_GT(factory, 0);
    ASSERT_GT(housing, 0);
    ASSERT_GT(base, 0);
    const BuildingType& ft = gBuildingTypes[gBuildings[0][factory].type];
    struct Case { int slot, activity; double hp; const char* starts; const char* question; int buttons; bool cancel; };
    const Case kCases[] = {
        {factory, 119, 1.0, "Dismantle this building?", "", 2, false},   // idle: only the question
        {factory, 106, 0.5, "Repair 50 %\n", "Stop the repair?", 3, true},
        {factory, 109, 1.0, "Production\n", "Stop the work in progress?", 2, false},   // no percent: no cancel
        {housing, 130, 1.0, "Upgrade 0 %\n", "Stop the upgrade?", 3, true},
        {base,    119, 1.0, "The base cannot be dismantled.", "", 1, false},
    };
    for (const Case& c : kCases) {
        Building& b = gBuildings[0][c.slot];
        b.activity = uint16_t(c.activity);
        b.progress = 0;
        b.hitPoints = gBuildingTypes[b.type].maxHitPoints * c.hp;
        ActionsBoxButton buttons[ACTION_BUTTONS_MAX] = {};
        int n = BuildingActionsCompose(c.slot, buttons);
        std::string text = Narrow(gActionText);
        SCOPED_TRACE(testing::Message() << "activity " << c.activity << ": " << text);
        EXPECT_EQ(n, c.buttons);
        EXPECT_EQ(text.rfind(c.starts, 0), 0u);
        EXPECT_NE(text.find(c.question), std::string::npos);
        bool isBase = c.slot == base;
        // A base can be neither dismantled nor priced; its only button is Continue.
        EXPECT_EQ(text.find('\x06') != std::string::npos, !isBase);
        EXPECT_EQ(buttons[0].action == BuildingActionsDismantle, !isBase);
        EXPECT_EQ(buttons[n - 1].action, BuildingActionsClose);
        EXPECT_EQ(buttons[n - 1].label, GameText(isBase ? 609 : 615));
        bool hasCancel = false;
        for (int i = 0; i < n; i++) hasCancel |= buttons[i].action == BuildingActionsCancel;
        EXPECT_EQ(hasCancel, c.cancel);
    }
    // The cost line gives back half of what the building cost, truncated.
    gBuildings[0][factory].activity = 119;
    ActionsBoxButton buttons[ACTION_BUTTONS_MAX] = {};
    BuildingActionsCompose(factory, buttons);
    int ore = 0;
    for (const DefCost& c : ft.cost)
        if (c.kind == 1) ore += c.amount;
    ASSERT_GT(ore, 0);
    char want[32];
    snprintf(want, sizeof want, "$S1%4d", ore / 2);
    EXPECT_NE(Narrow(gActionText).find(want), std::string::npos) << Narrow(gActionText);
}

TEST_F(PopupSession, ActionsBoxCancelsByOrderAndClosesWhenItsBuildingGoes) {
    int slot = Place("B_H_FACTORY", 40, 40);
    ASSERT_GT(slot, 0);
    gGameState = GS_GAME;
    ASSERT_EQ(BuildingActionsOpen(slot), 1);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gActionBuilding, slot);
    EXPECT_EQ(BuildingActionsCheck(), 0);
    // Cancel is an order for the side, not a change made here.
    gBuildings[0][slot].activity = 106;
    int queued = gOrderCount;
    BuildingActionsCancel();
    ASSERT_EQ(gOrderCount, queued + 1);
    EXPECT_EQ(gOrderQueue[queued].codeA, 131);
    EXPECT_EQ(gOrderQueue[queued].target, slot);
    EXPECT_EQ(gBuildings[0][slot].activity, 106);
    EXPECT_EQ(gActionBuilding, 0);
    EXPECT_EQ(gGameState, GS_GAME);
    // Destroyed under the open box: it closes.
    ASSERT_EQ(BuildingActionsOpen(slot), 1);
    gBuildings[0][slot].hitPoints = 0;
    EXPECT_EQ(BuildingActionsCheck(), 1);
    EXPECT_EQ(gActionBuilding, 0);
    EXPECT_EQ(gMenuPopup, nullptr);
    EXPECT_EQ(gGameState, GS_GAME);
    // Its slot taken by another type: closes too.
    gBuildings[0][slot].hitPoints = 100;
    ASSERT_EQ(BuildingActionsOpen(slot), 1);
    gBuildings[0][slot].type = uint16_t(DefsFindBuilding("B_H_HOUSING"));
    EXPECT_EQ(BuildingActionsCheck(), 1);
    EXPECT_EQ(gActionBuilding, 0);
}

// A click on a planet of the strategic screen: the item under its middle runs.
static MenuItem* ClickPlanet(const StratPlanetItem& p) {
    MenuItem* it = MenuItemAt(gMenuHead, p.x + 16, p.y + 16);
    if (!it) return nullptr;
    gMenuActivated = it;
    it->action();
    gMenuActivated = nullptr;
    return it;
}

// The strategic screen in pick mode: the planet clicked becomes the launch's target, given as
// the building's order, and the screen closes; outside a campaign it does not open.
TEST_F(PopupSession, PickModeGivesTheLaunchOrderForThePlanetClicked) {
    int home = gCurrentPlanet, kessa = DefsFindPlanet("PL_KESSA");
    ASSERT_NE(kessa, home);
    gStarSystems[1].planets[1] = kessa;
    gResearchStates[0][gPlanets[kessa].node].available = 1;
    int pad = Place("B_H_PAD", 40, 40);
    ASSERT_GT(pad, 0);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gGameState = GS_GAME;
    gGameType = GAME_NET_SOLO;
    gPanelReq.launchPick = pad;
    EXPECT_EQ(StratScreenOpen(1), 0);
    gGameType = GAME_CAMPAIGN;
    ASSERT_EQ(StratScreenOpen(1), 1);
    EXPECT_EQ(gGameState, GS_MENU);
    ASSERT_EQ(gStratPlanetCount, 2);
    const StratPlanetItem& k = gStratPlanets[1];
    ASSERT_EQ(k.planet, kessa);
    // The current planet's item does nothing in pick mode.
    MenuItem* own = MenuItemAt(gMenuHead, gStratPlanets[0].x + 16, gStratPlanets[0].y + 16);
    ASSERT_NE(own, nullptr);
    gMenuActivated = own;
    own->action();
    EXPECT_TRUE(StratScreenIsOpen());
    int queued = gOrderCount;
    ASSERT_NE(ClickPlanet(k), nullptr);
    EXPECT_FALSE(StratScreenIsOpen());
    EXPECT_EQ(gGameState, GS_GAME);
    ASSERT_EQ(gOrderCount, queued + 1);
    EXPECT_EQ(gOrderQueue[queued].target, pad);
    EXPECT_EQ(gPanelReq.launchPick, 0);
}

// A star dock's carrier lands only at a dock of its own side: a pick of a planet where the side has
// nothing asks before the launch; No keeps the cargo and the screen, Yes launches. A landing pad,
// and a star dock bound where the side stands, launch at once.
TEST_F(PopupSession, PickingAPlanetAStarDockCannotLandOnAsksFirst) {
    int kessa = DefsFindPlanet("PL_KESSA");
    gStarSystems[1].planets[1] = kessa;
    gResearchStates[0][gPlanets[kessa].node].available = 1;
    int dock = Place("B_H_DOCK", 40, 40), pad = Place("B_H_PAD", 60, 40);
    ASSERT_GT(dock, 0);
    ASSERT_GT(pad, 0);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gGameType = GAME_CAMPAIGN;
    struct Row { int building; int standing; bool asks; } rows[] = {
        {dock, 0, true}, {dock, 2, false}, {pad, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.building == dock ? "star dock" : "landing pad");
        gPlayers[0].buildingsOnPlanet[kessa] = r.standing;
        gGameState = GS_GAME;
        gPanelReq.launchPick = r.building;
        ASSERT_EQ(StratScreenOpen(1), 1);
        const StratPlanetItem& k = gStratPlanets[1];
        ASSERT_EQ(k.planet, kessa);
        int queued = gOrderCount;
        ASSERT_NE(ClickPlanet(k), nullptr);
        if (r.asks) {
            char16_t want[256];
            U16Format(want, 256, GameText(710), GameText(gPlanets[kessa].nameText));
            EXPECT_EQ(std::u16string(StratBoxText()), std::u16string(want));
            EXPECT_EQ(gOrderCount, queued);
            EXPECT_TRUE(StratScreenIsOpen());
            ASSERT_NE(gMenuPopup, nullptr);
            gMenuPopup->items[2]->action();   // No
            EXPECT_EQ(gMenuPopup, nullptr);
            EXPECT_EQ(gOrderCount, queued);
            EXPECT_TRUE(StratScreenIsOpen());
            ASSERT_NE(ClickPlanet(k), nullptr);
            ASSERT_NE(gMenuPopup, nullptr);
            gMenuPopup->items[1]->action();   // Yes
        }
        EXPECT_FALSE(StratScreenIsOpen());
        ASSERT_EQ(gOrderCount, queued + 1);
        EXPECT_EQ(gOrderQueue[queued].target, r.building);
    }
    gPlayers[0].buildingsOnPlanet[kessa] = 0;
}

namespace {

// A carrier in orbit of the other planet: the right button lists its cargo by unit type; the
// left button opens its box of moves instead. A freighter's right click is an ordinary click.
TEST_F(PopupSession, RightClickOnACarrierListsItsCargo) {
    int kessa = DefsFindPlanet("PL_KESSA");
    gResearchStates[0][gPlanets[kessa].node].available = 1;
    int tank = DefsFindUnit("U_H_TANK"), marines = DefsFindUnit("U_H_MARINES_1");
    ASSERT_GT(tank, 0);
    ASSERT_GT(marines, 0);
    TransitRecord& t = gTransits[0][1];
    t = {};
    t.carrierType = uint16_t(DefsFindUnit("U_H_FREIGHTER"));
    t.buildingClass = 33;
    t.state = TRANSIT_ARRIVED;
    t.location = t.destination = uint16_t(kessa);
    t.cargo[0].typeGroup = uint16_t(tank);
    t.cargo[3].typeGroup = uint16_t(marines | (2 << 12));   // in control group 2
    t.cargo[7].typeGroup = uint16_t(tank);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gGameState = GS_GAME;
    gGameType = GAME_CAMPAIGN;
    ASSERT_EQ(StratScreenOpen(0), 1);
    ASSERT_EQ(gStratTransitCount, 1);
    MenuItem* it = MenuItemAt(gMenuHead, gStratTransits[0].x + 12, gStratTransits[0].y + 12);
    ASSERT_NE(it, nullptr);
    gMenuActivated = it;
    gMenuEvent = 6;
    it->action();
    std::u16string list = StratBoxText();
    char16_t row[96];
    U16Format(row, 96, u"%s\t2", GameText(gUnitTypes[tank].nameText));
    EXPECT_NE(list.find(row), std::u16string::npos);
    U16Format(row, 96, u"%s\t1", GameText(gUnitTypes[marines].nameText));
    EXPECT_NE(list.find(row), std::u16string::npos);
    gMenuPopup = nullptr;
    gMenuEvent = 4;
    it->action();
    EXPECT_EQ(std::u16string(StratBoxText()), std::u16string(GameText(675)));   // bound to another planet
    gMenuPopup = nullptr;
    t.buildingClass = 32;
    gMenuEvent = 6;
    it->action();
    EXPECT_EQ(std::u16string(StratBoxText()), std::u16string(GameText(675)));
    gMenuActivated = nullptr;
    StratScreenClose();
    t = {};
}

}  // namespace
