// The mode on the demo data, without a screen: entry reads the demo scenario, the prompt and
// Enter end the battle through the program's hook with every soldier lost; a scenario damaged
// in one line (put in front through an extension bank) refuses the assault with its file and
// line, and the transfer list is left so that nothing is lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/clock.h"
#include "defs/texts.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "engine/sprites.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/res.h"
#include "tactical/tac_draw.h"
#include "tactical/tac_rules.h"
#include "tactical/tactical.h"
#include "tools/databuild.h"
#include "world/planetswitch.h"
#include "world/session.h"

namespace {

int gFinished;
std::string gRefusal;
int Finish() { gFinished++; gGameState = GS_GAME; return 1; }
void Refused(const char* m) { gRefusal = m; }
uint32_t gTick;
uint32_t Tick() { return gTick; }

void PushKey(int scan) {
    InputRing& r = gKeyEventRing;
    for (int flags : {KEV_DOWN, KEV_UP}) {
        InputEvent& e = r.ev[r.head];
        memset(&e, 0, sizeof e);
        e.w[0] = scan;
        e.w[1] = flags;
        r.head = (r.head + 1) % INPUT_RING;
    }
}

class TacMode : public ::testing::Test {
protected:
    void SetUp() override {
        gTacLoadFile = [](const char* n, uint32_t* s) { return ResLoad(n, s); };
        gTacFinishHook = Finish;
        gTacRefusedHook = Refused;
        gFinished = 0;
        gRefusal.clear();
        gTick = 500000;
        ClockSetTickSource(Tick);
        TimerStart(100);
        TimerNow();
        gCurrentSystem = 0;
        gAssaultDefender = 1;
        gPlayers[1].race = 2;
        memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
        for (int k = 0; k < 5; k++) gTransferSlots[k] = TransferSlot{1, 90, k + 1, 0};
        gAssaultBuildingStrength = 100;
        gKeyEventRing.head = gKeyEventRing.tail = 0;
    }
    void TearDown() override {
        ResBankCloseAll();
        ClockSetTickSource(nullptr);
        gTacFinishHook = nullptr;
        gTacRefusedHook = nullptr;
    }
};

TEST_F(TacMode, EnterPromptEnterEndsWithEveryoneLost) {
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    gGameState = GS_TACTICAL;
    TacEnter();
    ASSERT_EQ(gFinished, 0) << gRefusal;
    int players = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) players += gTacSoldiers[s].character && gTacSoldiers[s].side == 0;
    EXPECT_EQ(players, 5);
    EXPECT_EQ(gTac.playerLines, 8);
    // The interior as drawn: floor and walls in the view, the soldiers' rows in the HUD.
    static uint16_t screen[480][640];
    gBackBuffer = &screen[0][0];
    gBackBufferPitch = 640 * 2;
    LoadCommonBanks();
    TacLoadBanks();
    TacTablesInit();
    for (int s = 1; s < TAC_SOLDIERS; s++) if (gTacSoldiers[s].side == 0) TacVisionAdd(s);
    TacDrawView();
    TacPanelRedraw();
    int lit = 0, dark = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 480; x++) (screen[y][x] ? lit : dark)++;
    EXPECT_GT(lit, 20000);
    EXPECT_GT(dark, 1000);   // the unexplored rooms
    if (const char* out = getenv("VM_TAC_SHOT")) {
        FILE* f = fopen(out, "wb");
        fprintf(f, "P6 640 480 255\n");
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                uint16_t p = screen[y][x];
                uint8_t rgb[3] = {uint8_t((p >> 11) << 3), uint8_t(((p >> 5) & 63) << 2), uint8_t((p & 31) << 3)};
                fwrite(rgb, 1, 3, f);
            }
        fclose(f);
    }
    gBackBuffer = nullptr;
    BankFreeAll();
    PushKey(0x1C);   // Enter without the prompt does nothing
    for (int i = 0; i < 3; i++) { gTick += 2; TacFrame(); }
    EXPECT_EQ(gFinished, 0);
    PushKey(0x01);
    PushKey(0x1C);
    for (int i = 0; i < 6 && !gFinished; i++) { gTick += 2; TacFrame(); }
    ASSERT_EQ(gFinished, 1);
    TacLeave();
    for (int k = 0; k < 5; k++) EXPECT_EQ(gTransferSlots[k].strength, 0) << k;
    EXPECT_EQ(gAssaultBuildingStrength, 100);
}

TEST_F(TacMode, DamagedScenarioRefusesTheAssault) {
    std::string dir = ::testing::TempDir() + "tacmode_ex";
    std::filesystem::create_directories(dir);
    std::string text = DbTacScenario(0, true);
    size_t at = text.find("  ENERGY 100");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "  ENERGY 999");
    int line = 1;
    for (size_t i = 0; i < at; i++) line += text[i] == '\r';
    DbReset();
    gDbOutDir = dir;
    DbBankAdd("poz0l.dat", text.data(), text.size(), false, "vl_ex");
    ASSERT_EQ(DbFlushBanks(), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl_ex"), 0);
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    gGameState = GS_TACTICAL;
    TacEnter();
    EXPECT_EQ(gFinished, 1);
    EXPECT_NE(gRefusal.find("poz0l.dat, line " + std::to_string(line)), std::string::npos) << gRefusal;
    EXPECT_NE(gRefusal.find("maximum"), std::string::npos) << gRefusal;
    // Nothing goes back as a loss: the list holds no unit any more.
    for (int k = 0; k < TRANSFER_SLOTS; k++) EXPECT_EQ(gTransferSlots[k].unitSlot, 0);
    TacLeave();
}

// The way in and out are announced over the screen as it is: the menu's box picture centred
// (on the game's 800 x 600 too, before the mode switches), its text inside it; the mode's
// banks keep the menu bank's numbers, so the way out shows the same box.
TEST_F(TacMode, EnterAndLeaveScreensShowTheMenuBoxAndTheirText) {
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    int32_t keepBanks[BANK_COUNT];
    memcpy(keepBanks, gBankFirstSprite, sizeof keepBanks);
    LoadCommonBanks();
    FontSelect(3);
    if (FontHeight() == 0) FontsLoadAll();
    if (!GameText(775)[0]) TextPoolAdd(775, u"Entering the tactical mode...");
    if (!GameText(776)[0]) TextPoolAdd(776, u"Leaving the tactical mode...");
    int keepW = gScreenWidth, keepH = gScreenHeight;
    static uint16_t screen[600][800], box[600][800];
    gBackBuffer = &screen[0][0];
    gBackBufferPitch = 800 * 2;
    int n = gBankFirstSprite[47] + 39;
    RleSpriteHeader h;
    memcpy(&h, SpriteData(n), sizeof h);
    ASSERT_GT(h.frameWidth, 60);
    ASSERT_GT(h.frameHeight, 60);
    uint16_t text = PixFromRgb(128, 255, 0);
    auto Check = [&](int sw, int sh, const char* what) {
        SCOPED_TRACE(what);
        int x = (sw - h.frameWidth) / 2, y = (sh - h.frameHeight) / 2;
        for (auto& row : box) for (uint16_t& p : row) p = 0x1234;
        BlitClip c{sw, sh, 0, sh};
        SpriteBlit(SpriteData(n), SpritePoolEnd(), SpritePalette(n), x, y, &box[0][0], 800 * 2, &c);
        int outside = 0, frame = 0, frameSame = 0, inked = 0;
        for (int j = 0; j < 600; j++)
            for (int i = 0; i < 800; i++) {
                bool in = i >= x && i < x + h.frameWidth && j >= y && j < y + h.frameHeight;
                if (!in) { outside += screen[j][i] != 0x1234; continue; }
                if (i < x + 30 || j < y + 50 - 2) { frame++; frameSame += screen[j][i] == box[j][i]; }
                inked += screen[j][i] == text && box[j][i] != text;
            }
        EXPECT_EQ(outside, 0) << "only the box is drawn";
        EXPECT_EQ(frameSame, frame) << "the box is the menu picture, centred";
        EXPECT_GT(inked, 100) << "the text is in it";
    };
    for (auto& row : screen) for (uint16_t& p : row) p = 0x1234;
    gBackBuffer = &screen[0][0];
    gBackBufferPitch = 800 * 2;
    gScreenWidth = 800;
    gScreenHeight = 600;
    TacShowEnterScreen();
    Check(800, 600, "the way in, on the game's screen");
    TacSetBankBases();
    TacLoadBanks();
    for (auto& row : screen) for (uint16_t& p : row) p = 0x1234;
    gBackBuffer = &screen[0][0];   // the present may have taken a display's buffer
    gBackBufferPitch = 800 * 2;
    gScreenWidth = 640;
    gScreenHeight = 480;
    TacShowLeaveScreen();
    Check(640, 480, "the way out, with the mode's banks");
    gBackBuffer = nullptr;
    gScreenWidth = keepW;
    gScreenHeight = keepH;
    memcpy(gBankFirstSprite, keepBanks, sizeof keepBanks);
    BankFreeAll();
}

}  // namespace

TEST(TacDraw, CountdownText) {
    char t[16];
    TacCountdownText(75, t, sizeof t);
    EXPECT_STREQ(t, "1:15");
    TacCountdownText(9, t, sizeof t);
    EXPECT_STREQ(t, "0:09");
}
